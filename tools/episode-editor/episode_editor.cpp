// The episode editor's commands: missions are stored, deleted and moved, placements are added by
// formation and removed by double click, and the chart follows the working placement list.
#include "tools/episode-editor/episode_editor.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/dialog/application.h"
#include "platform/dialog/dialog_window.h"
#include "platform/dialog/file_dialog.h"
#include "platform/dialog/message_box.h"
#include "platform/system/atomic_file.h"
#include "platform/system/write_access.h"
#include "tools/episode-editor/editor_resources.h"
#include "tools/episode-editor/placement_chart.h"

using platform::dialog::DialogEvent;
using platform::dialog::DialogMessage;
using platform::dialog::MessageAnswer;
using platform::dialog::MessageButtons;
using platform::dialog::MessageIcon;
using platform::dialog::Notification;
using namespace editor;

namespace {

// Form texts are read into buffers of 254 characters.
constexpr std::size_t MaxFieldText = 253;

// Runs the mission form against an episode held in memory and writes that episode to disk. Start
// makes the dialog, loads the file and takes a snapshot of the blank form; from then on Procedure
// turns commands into method calls. Edits pass from the controls through ReadForm and StoreForm
// into episode_, and from there through WriteEpisode to the file. selected_ ties the form to a
// mission index, with -1 for a new mission, and working_ holds the form's own placements until
// they are stored. Deleting or moving a mission ends in FillMissionList and ClearForm, because
// list items and selected_ hold indices that the change makes stale.
std::string Format(const char* format, const std::string& argument) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, format, argument.c_str());
  return buffer;
}

// The format must hold exactly two %s, as DamagedQuestion does. A longer result is cut at 2047
// characters.
std::string Format(const char* format, const std::string& first, const std::string& second) {
  char buffer[2048];
  std::snprintf(buffer, sizeof buffer, format, first.c_str(), second.c_str());
  return buffer;
}

// With "%.2f" the largest float still fits: a sign, 39 digits, ".00" and the terminator take 44 of
// the 64 bytes.
std::string FormatNumber(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string FormatInt(int value) {
  return std::to_string(value);
}

float ParseReal(const std::string& text) {
  return static_cast<float>(std::atof(text.c_str()));
}

// A number field's text: two decimals where they give the value back, else as many digits as it
// takes, so that what the field shows is what the file holds.
std::string FormatReal(float value) {
  std::string text = FormatNumber("%.2f", value);
  if (ParseReal(text) == value) return text;
  for (int digits = 3; digits <= 9; ++digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
    text = buffer;
    if (ParseReal(text) == value) break;
  }
  return text;
}

// Missions compared as the file stores them, bit for bit (a NaN equals itself).
std::string BytesOf(const Mission& mission) {
  Episode one;
  one.missions.push_back(mission);
  std::string bytes;
  SerializeEpisode(one, bytes);
  return bytes;
}

// The yes-or-no callers go ahead on Yes alone, so closing the box without an answer counts as a
// refusal.
MessageAnswer Ask(vyrDialog& dialog, const std::string& text, const char* caption, MessageButtons buttons,
                  int defaultButton = 0) {
  return platform::dialog::ShowMessageBox(dialog.Window(),
                                          {text, caption, MessageIcon::Question, buttons, defaultButton});
}

void ShowError(vyrDialog& dialog, std::string_view text) {
  platform::dialog::ShowMessageBox(dialog.Window(), {std::string(text), std::string(EpisodeMessageCaption),
                                                     MessageIcon::Error, MessageButtons::Ok, 0});
}

UniformSource DefaultUniform() {
  // The engine is shared through a pointer, so copies of the source continue one sequence instead
  // of repeating the same numbers. The pointer also lets the lambda, whose call operator is const,
  // advance the engine.
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  return [engine](float low, float high) {
    return UniformBetween(low, high, static_cast<std::uint32_t>((*engine)()));
  };
}

// The reasons for not reading are kept apart because Load has its own answer to each, while
// WriteEpisode makes a backup on Read alone.
enum class FileRead { Read, Missing, Folder, NotAFile, TooLarge, Failed };

// Reads an episode file whole, refusing folders, devices and files too large to be an episode.
FileRead ReadEpisodeBytes(const std::string& path, std::string& out) {
  namespace fs = std::filesystem;
  std::error_code error;
  // The error_code form does not throw on a file system error, and it follows links, so a link to
  // a file that is gone counts as Missing.
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) return FileRead::Missing;
  if (fs::is_directory(status)) return FileRead::Folder;
  if (!fs::is_regular_file(status)) return FileRead::NotAFile;
  const auto size = fs::file_size(path, error);
  if (error) return FileRead::Failed;
  // Checked before reading, so an oversized file is never loaded into memory. The limit is 64 <<
  // 20 = 67,108,864 bytes, and a file of exactly that size is still accepted.
  if (size > EpisodeEditor::MaxEpisodeFileBytes) return FileRead::TooLarge;
  return platform::ReadWholeFile(path, out) ? FileRead::Read : FileRead::Failed;
}

// A name beside `path` for a copy of the damaged file that no earlier copy holds already.
std::string FreeDamagedName(const std::string& path) {
  // The first copy has no number, so counting starts at 2: with "a.kep.damaged" and
  // "a.kep.damaged2" present the result is "a.kep.damaged3".
  std::string name = path + ".damaged";
  for (int n = 2; std::filesystem::exists(name) && n < 1000; ++n)
    name = path + ".damaged" + std::to_string(n);
  return name;
}

}  // namespace

// An empty uniform source is replaced by a randomly seeded one; a caller that passes its own can
// make placements repeatable.
EpisodeEditor::EpisodeEditor(std::string path, UniformSource uniform)
    : path_(path.empty() ? std::string(DefaultEpisodePath) : std::move(path)),
      uniform_(uniform ? std::move(uniform) : DefaultUniform()) {}

EpisodeEditor::~EpisodeEditor() {
  platform::dialog::HandleTerminationSignals({});
}

std::string EpisodeEditor::CommandLineText(int argc, char** argv) {
  std::string path;
  for (int i = 1; i < argc; ++i) {
    if (!path.empty()) path += ' ';
    path += argv[i];
  }
  return path;
}

std::string EpisodeEditor::PathFromCommandLine(int argc, char** argv) {
  std::string path = CommandLineText(argc, argv);
  return path.empty() ? std::string(DefaultEpisodePath) : path;
}

std::string EpisodeEditor::ResolveEpisodePath(const std::string& commandLine,
                                              const platform::ProgramFolders& folders) {
  namespace fs = std::filesystem;
  if (!folders.installed) return commandLine.empty() ? std::string(DefaultEpisodePath) : commandLine;
  if (commandLine.empty())
    return (fs::path(folders.userData) / fs::path(DefaultEpisodePath).lexically_normal()).string();
  std::error_code error;
  const fs::path absolute = fs::absolute(commandLine, error);
  return error ? commandLine : absolute.string();
}

bool EpisodeEditor::Start() {
  if (!dialog_.Create([this](platform::dialog::DialogWindow*, const DialogEvent& e) { return Procedure(e); },
                      &editor::Resources(), DialogId, nullptr, 0)) {
    return false;
  }
  platform::KeepRunningAtFileSizeLimit();
  SetPath(path_);
  FillLists();
  Load();
  savedBytes_.clear();
  SerializeEpisode(episode_, savedBytes_);
  OfferRecovery();
  FillMissionList();
  ClearForm();
  platform::dialog::HandleTerminationSignals([this] { OnTerminationSignal(); });
  // The form has the focus, so no mission line is marked as current while the form holds a new one.
  if (QWidget* name = dialog_.Control(MissionName)) name->setFocus();
  dialog_.Show(5);
  return true;
}

int EpisodeEditor::Run() {
  if (!Start()) return 1;
  platform::dialog::RunUntilClosed(dialog_.Window());
  return 0;
}

void EpisodeEditor::SetPath(std::string path) {
  path_ = std::move(path);
  // Another path means another file, which gets its own ".bak" before its first write.
  backedUp_ = false;
  dialog_.SetCaption(CaptionPrefix + path_ + "]");
}

// What cannot be read as a whole episode is said at once; a file that is there but was not read is
// replaced only when the user agrees.
void EpisodeEditor::Load() {
  std::string bytes;
  switch (ReadEpisodeBytes(path_, bytes)) {
    case FileRead::Missing:
      // No file is the normal start of a new episode: the mission list stays empty and the first
      // write creates the file.
      return;
    case FileRead::Folder:
      ShowError(dialog_, Format(FolderMessage, path_));
      return;
    case FileRead::NotAFile:
      ShowError(dialog_, Format(NotAFileMessage, path_));
      askBeforeReplacing_ = true;
      return;
    case FileRead::TooLarge:
      ShowError(dialog_, Format(TooLargeMessage, path_));
      askBeforeReplacing_ = true;
      return;
    case FileRead::Failed:
      ShowError(dialog_, Format(UnreadableMessage, path_));
      askBeforeReplacing_ = true;
      return;
    case FileRead::Read:
      break;
  }
  // The span only views the bytes, which stay in place because KeepDamagedFile may still need to
  // write exactly what was read.
  const EpisodeLoadResult loaded =
      ParseEpisode(std::as_bytes(std::span(bytes.data(), bytes.size())), episode_);
  switch (loaded.status) {
    case EpisodeLoadStatus::WrongMagic:
      ShowError(dialog_, EpisodeWrongMagicMessage);
      // The file belongs to something else, so WriteEpisode must ask before it replaces it.
      askBeforeReplacing_ = true;
      break;
    case EpisodeLoadStatus::Truncated:
    case EpisodeLoadStatus::Corrupt:
      KeepDamagedFile(loaded, bytes);
      break;
    default:
      break;
  }
}

// The missions before the damage are edited; the file itself is copied aside first unless the user
// chooses to let it go, so no save of this or a later session loses what the damaged part held.
void EpisodeEditor::KeepDamagedFile(const EpisodeLoadResult& loaded, const std::string& bytes) {
  const std::string copy = FreeDamagedName(path_);
  if (Ask(dialog_, Format(DamagedQuestion, loaded.message, copy), DamagedCaption, MessageButtons::YesNo, 0) !=
      MessageAnswer::Yes) {
    // With No the flag askBeforeReplacing_ stays unset, so the next save does not ask again; the
    // question has already said what will happen.
    return;
  }
  if (platform::WriteFileAtomically(copy, std::string_view(bytes))) {
    damagedCopy_ = copy;
  } else {
    ShowError(dialog_, Format(DamagedCopyFailed, copy));
    // The user wanted the damaged file kept and no copy exists, so the original must not be
    // replaced without a question.
    askBeforeReplacing_ = true;
  }
}

// Writes the episode atomically. The first write of a session keeps the file it replaces as the
// ".bak" beside it, so the backup holds the episode as it was before this session, however often
// Save is pressed.
EpisodeEditor::WriteOutcome EpisodeEditor::WriteEpisode(std::string& error) {
  if (askBeforeReplacing_) {
    if (Ask(dialog_, Format(OverwriteQuestion, path_), OverwriteCaption, MessageButtons::YesNo, 1) !=
        MessageAnswer::Yes) {
      return WriteOutcome::Declined;
    }
    askBeforeReplacing_ = false;
  }
  std::string old;
  if (!backedUp_ && ReadEpisodeBytes(path_, old) == FileRead::Read)
    platform::WriteFileAtomically(path_ + ".bak", std::string_view(old));
  const EpisodeSaveResult saved = SaveEpisode(path_, episode_);
  lastWriteOk_ = saved.ok;
  if (saved.ok) {
    backedUp_ = true;
    savedBytes_.clear();
    SerializeEpisode(episode_, savedBytes_);
    return WriteOutcome::Written;
  }
  error = saved.message;
  return WriteOutcome::Failed;
}

// The form is stored first so that the written episode includes it. When the write fails the
// missions remain in episode_, and a later Save or the close tries again; a declined write shows
// no error, as the user chose it.
void EpisodeEditor::OnSave() {
  StoreForm();
  ClearForm();
  std::string error;
  if (WriteEpisode(error) == WriteOutcome::Failed) ShowError(dialog_, error);
}

// Stores the form as Save does, without clearing it when it holds a stored mission.
void EpisodeEditor::StoreAndWrite() {
  StoreForm();
  std::string error;
  if (WriteEpisode(error) == WriteOutcome::Failed) ShowError(dialog_, error);
}

// Before the form is refilled: a changed form is stored (Yes), given up (No) or kept (Cancel,
// false).
bool EpisodeEditor::MayLeaveForm() {
  if (!FormChanged()) return true;
  const std::string name = dialog_.GetItemText(MissionName);
  switch (Ask(dialog_, Format(LeaveQuestion, name), UnsavedCaption, MessageButtons::YesNoCancel, 0)) {
    case MessageAnswer::Yes:
      StoreAndWrite();
      return true;
    case MessageAnswer::No:
      return true;
    default:
      return false;
  }
}

// A line of the mission list was chosen: its mission is shown once the form may be left; otherwise
// the line of the mission in the form is marked again.
void EpisodeEditor::OnMissionChosen() {
  const int index = dialog_.GetListData(MissionList, -1);
  if (index < 0 || index == selected_) return;
  if (!MayLeaveForm()) {
    dialog_.SetListSelection(MissionList, selected_);
    return;
  }
  if (dialog_.GetListSelection(MissionList) != index) dialog_.SetListSelection(MissionList, index);
  ShowMission(index);
}

bool EpisodeEditor::Procedure(const DialogEvent& event) {
  if (event.message == DialogMessage::Close) {
    OnClose();
    return true;
  }
  if (event.message != DialogMessage::Command) return false;
  switch (event.controlId) {
    case SaveButton:
      OnSave();
      return true;
    case NewButton:
      if (MayLeaveForm()) ClearForm();
      return true;
    case DeleteButton:
      DeleteMission();
      return true;
    case MissionList:
      if (event.notification == Notification::SelectionChanged) OnMissionChosen();
      return true;
    case AddButton:
      AddPlacements();
      return true;
    case PlacementList:
      if (event.notification == Notification::DoubleClicked) DeletePlacement();
      return true;
    case MoveUpButton:
      MoveMission(-1);
      return true;
    case MoveDownButton:
      MoveMission(+1);
      return true;
    default:
      return false;
  }
}

// Closing keeps what is in the form only when the user asks for it; Cancel keeps the editor open.
// The episode is written before the window goes: when that fails the user retries, picks another
// file or gives the session's changes up, and closing that box keeps the editor open.
void EpisodeEditor::OnClose() {
  if (FormChanged()) {
    const std::string name = dialog_.GetItemText(MissionName);
    switch (Ask(dialog_, Format(UnsavedQuestion, name), UnsavedCaption, MessageButtons::YesNoCancel, 0)) {
      case MessageAnswer::Yes:
        StoreForm();
        break;
      case MessageAnswer::No:
        break;
      default:
        return;
    }
  }
  for (;;) {
    std::string error;
    const WriteOutcome outcome = WriteEpisode(error);
    if (outcome == WriteOutcome::Written) break;
    // A file the user keeps is a write that did not happen: the same ways out are offered.
    const std::string question = outcome == WriteOutcome::Declined ? Format(KeptFileQuestion, path_)
                                                                   : Format(WriteFailedQuestion, error);
    const MessageAnswer answer = platform::dialog::ShowMessageBox(
        dialog_.Window(), {question, std::string(EpisodeMessageCaption), MessageIcon::Error,
                           MessageButtons::RetrySaveAsDiscard, 1});
    if (answer == MessageAnswer::Retry) continue;
    if (answer == MessageAnswer::Discard) break;
    if (answer != MessageAnswer::SaveAs) return;
    std::string other =
        platform::dialog::AskSaveFileName(dialog_.Window(), {SaveAsCaption, path_, EpisodeFilter});
    if (!other.empty()) {
      SetPath(std::move(other));
      askBeforeReplacing_ = false;  // the file dialog has asked about replacing it
    }
  }
  FinishSession();
  dialog_.Destroy();
}

// The session ends as the user chose: the edits kept aside for it are no longer needed.
void EpisodeEditor::FinishSession() {
  if (recoveryPath_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(recoveryPath_, ignored);
  recoveryPath_.clear();
}

// The episode as it would be with the form stored, for keeping aside; asks nothing.
Episode EpisodeEditor::EpisodeWithForm() const {
  Episode episode = episode_;
  if (!FormChanged()) return episode;
  Mission mission = ReadForm();
  mission.landmarkCount = std::clamp(mission.landmarkCount, 0, MaxLandmarkCount);
  if (selected_ >= 0 && selected_ < static_cast<int>(episode.missions.size())) {
    episode.missions[static_cast<std::size_t>(selected_)] = std::move(mission);
  } else {
    episode.missions.push_back(std::move(mission));
  }
  return episode;
}

// Writes what a stop now would lose beside the episode; nothing when the file holds it all.
void EpisodeEditor::KeepEditsAside() {
  std::string bytes;
  if (!SerializeEpisode(EpisodeWithForm(), bytes) || bytes == savedBytes_) return;
  const std::string path = RecoveryPath();
  if (platform::WriteFileAtomically(path, std::string_view(bytes))) recoveryPath_ = path;
}

void EpisodeEditor::OnTerminationSignal() {
  if (!dialog_.IsAlive()) return;
  KeepEditsAside();
  CloseWhenIdle();
}

// The close runs once no message box or file dialog is open, so a question being answered is
// never pulled away from under its caller.
void EpisodeEditor::CloseWhenIdle() {
  if (!dialog_.IsAlive()) return;
  if (QApplication::activeModalWidget() != nullptr) {
    QTimer::singleShot(100, dialog_.Window(), [this] { CloseWhenIdle(); });
    return;
  }
  OnClose();
}

// Edits an earlier session kept aside when it was stopped are offered before anything else.
void EpisodeEditor::OfferRecovery() {
  const std::string path = RecoveryPath();
  std::string bytes;
  if (ReadEpisodeBytes(path, bytes) != FileRead::Read) return;
  Episode recovered;
  if (!ParseEpisode(std::as_bytes(std::span(bytes.data(), bytes.size())), recovered).Ok()) return;
  if (Ask(dialog_, Format(RecoveryQuestion, path), RecoveryCaption, MessageButtons::YesNo, 0) ==
      MessageAnswer::Yes) {
    episode_ = std::move(recovered);
    recoveryPath_ = path;
    return;
  }
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

void EpisodeEditor::FillLists() {
  for (int kind = 0; kind < EnemyKindCount; ++kind) {
    dialog_.AddComboItem(EnemyKindCombo, kind, "%s", std::string(EnemyKindTexts[kind]).c_str());
  }
  for (const Formation& formation : Formations()) {
    dialog_.AddComboItem(FormationCombo, formation.id, "%s", std::string(formation.editorText).c_str());
  }
  FillFogColors(false, -1, 0);
  dialog_.SetComboSelection(EnemyKindCombo, 0);
  dialog_.SetComboSelection(FormationCombo, 0);
  dialog_.SetComboSelection(FogColor, 0);
}

// The fog colour list, with an entry for a mission's own colour at the end when it has one: that
// entry stores the mission's index and colour as they are.
void EpisodeEditor::FillFogColors(bool custom, int customIndex, std::uint32_t customColor) {
  const int selection = dialog_.GetComboSelection(FogColor);
  dialog_.ClearCombo(FogColor);
  for (const FogColorEntry& fog : FogColors) {
    dialog_.AddComboItem(FogColor, static_cast<int>(fog.color), "%s", std::string(fog.text).c_str());
  }
  customFog_ = custom;
  customFogIndex_ = customIndex;
  if (customFog_) dialog_.AddComboItem(FogColor, static_cast<int>(customColor), CustomFogText, customColor);
  dialog_.SetComboSelection(FogColor, selection);
}

void EpisodeEditor::FillMissionList() {
  dialog_.ClearList(MissionList);
  for (std::size_t i = 0; i < episode_.missions.size(); ++i) {
    // The name goes through "%s" because the call takes a format, and a typed name may contain a
    // percent sign. The index stored with the item is valid until missions are added, removed or
    // moved, so those changes refill the list.
    dialog_.AddListItem(MissionList, static_cast<int>(i), "%s", episode_.missions[i].name.c_str());
  }
}

void EpisodeEditor::ClearForm() {
  working_.clear();
  selected_ = -1;
  dialog_.ClearList(PlacementList);
  dialog_.SetItemText(MissionName, "Unnamed Mission");
  dialog_.SetItemText(MissionDetails, "");
  dialog_.SetItemText(FloorTexture, "./base/tex/");
  ShowReal(FogDensity, 0.25f);
  dialog_.SetItemNumber(Altitude, -50, true);
  dialog_.SetItemText(SkyTexture, "./base/tex/");
  dialog_.SetItemText(ChopperSkin, "./base/tex/");
  dialog_.SetItemText(Music, "./base/sfx/");
  dialog_.SetItemText(LandmarkModel, "./base/mdl/");
  dialog_.SetItemNumber(LandmarkCount, 30, true);
  ShowReal(LandmarkMinScale, 0.25f, "0.25");
  ShowReal(LandmarkMaxScale, 1.0f, "1.0");
  ShowReal(LandmarkRotation, 3.0f, "3.0");
  dialog_.SetItemText(PointX, "0");
  dialog_.SetItemText(PointY, "0");
  dialog_.SetItemText(PointZ, "-2000");
  dialog_.SetItemText(EnemiesGroup, "Enemies (0)");
  // No mission line stays marked while the form holds a new mission, so any line can be chosen.
  dialog_.SetListSelection(MissionList, -1);
  BlankChart();
  Remember();
}

void EpisodeEditor::ShowMission(int index) {
  if (index < 0 || index >= static_cast<int>(episode_.missions.size())) return;
  const Mission& mission = episode_.missions[static_cast<std::size_t>(index)];
  selected_ = index;
  dialog_.SetItemText(MissionName, mission.name);
  dialog_.SetItemText(MissionDetails, mission.details);
  dialog_.SetItemText(FloorTexture, mission.floorTexture);
  const bool listed = mission.fogColorIndex >= 0 &&
                      mission.fogColorIndex < static_cast<int>(std::size(FogColors)) &&
                      FogColors[mission.fogColorIndex].color == mission.fogColor;
  if (listed) {
    FillFogColors(false, -1, 0);
    dialog_.SetComboSelection(FogColor, mission.fogColorIndex);
  } else {
    FillFogColors(true, mission.fogColorIndex, mission.fogColor);
    dialog_.SetComboSelection(FogColor, static_cast<int>(std::size(FogColors)));
  }
  ShowReal(FogDensity, mission.fogDensity);
  dialog_.SetItemText(Altitude, FormatInt(mission.altitude));
  dialog_.SetItemText(SkyTexture, mission.skyTexture);
  dialog_.SetItemText(ChopperSkin, mission.chopperSkin);
  dialog_.SetItemText(Music, mission.music);
  dialog_.SetItemText(LandmarkModel, mission.landmarkModel);
  dialog_.SetItemText(LandmarkCount, FormatInt(mission.landmarkCount));
  ShowReal(LandmarkMinScale, mission.landmarkMinScale);
  ShowReal(LandmarkMaxScale, mission.landmarkMaxScale);
  ShowReal(LandmarkRotation, mission.landmarkRotation);
  working_ = mission.enemies;
  RedrawChart();
  Remember();
}

Mission EpisodeEditor::ReadForm() const {
  auto text = [this](int id) { return dialog_.GetItemText(id).substr(0, MaxFieldText); };
  auto real = [this, &text](int id) { return ShownReal(id, ParseReal(text(id))); };
  auto integer = [&text](int id) { return std::atoi(text(id).c_str()); };
  Mission mission;
  mission.name = text(MissionName);
  mission.details = text(MissionDetails);
  mission.floorTexture = text(FloorTexture);
  mission.skyTexture = text(SkyTexture);
  mission.chopperSkin = text(ChopperSkin);
  mission.music = text(Music);
  mission.landmarkModel = text(LandmarkModel);
  mission.landmarkCount = integer(LandmarkCount);
  mission.landmarkMinScale = real(LandmarkMinScale);
  mission.landmarkMaxScale = real(LandmarkMaxScale);
  mission.landmarkRotation = real(LandmarkRotation);
  const int fog = dialog_.GetComboSelection(FogColor);
  const bool custom = customFog_ && fog == static_cast<int>(std::size(FogColors));
  mission.fogColorIndex = custom ? customFogIndex_ : fog;
  mission.fogColor = fog < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(dialog_.GetComboData(FogColor, fog));
  mission.fogDensity = real(FogDensity);
  mission.altitude = integer(Altitude);
  mission.enemies = working_;
  return mission;
}

void EpisodeEditor::StoreForm() {
  Mission mission = ReadForm();
  // A typed -5 becomes 0: the user is warned, and both the mission and the field take the new
  // value. The field is corrected before Remember reads it, so the snapshot agrees with what was
  // stored.
  const std::int32_t landmarks = std::clamp(mission.landmarkCount, 0, MaxLandmarkCount);
  if (landmarks != mission.landmarkCount) {
    char text[160];
    std::snprintf(text, sizeof text, LandmarkCountMessage, static_cast<int>(MaxLandmarkCount), landmarks);
    platform::dialog::ShowMessageBox(dialog_.Window(), {text, std::string(EpisodeMessageCaption),
                                                        MessageIcon::Warning, MessageButtons::Ok, 0});
    mission.landmarkCount = landmarks;
    dialog_.SetItemText(LandmarkCount, FormatInt(landmarks));
  }
  if (selected_ == -1) {
    episode_.missions.push_back(std::move(mission));
    // The refill gives the appended mission its list item. ClearForm then takes the new snapshot,
    // which the other branch gets from Remember.
    FillMissionList();
    ClearForm();
  } else if (selected_ < static_cast<int>(episode_.missions.size())) {
    // The mission list keeps the old name until it is next filled.
    episode_.missions[static_cast<std::size_t>(selected_)] = std::move(mission);
    Remember();
  }
}

void EpisodeEditor::DeleteMission() {
  const int index = dialog_.GetListData(MissionList, -1);
  if (index < 0 || index >= static_cast<int>(episode_.missions.size())) return;
  // A reference into the mission itself, so it must not be used after the erase below.
  const std::string& name = episode_.missions[static_cast<std::size_t>(index)].name;
  if (Ask(dialog_, "Delete mission \"" + name + "\"?", "Confirm", MessageButtons::YesNo) !=
      MessageAnswer::Yes) {
    return;
  }
  episode_.missions.erase(episode_.missions.begin() + index);
  // Later missions have moved down by one, so the indices in the list must be set anew, and the
  // form must let go of the one it held.
  FillMissionList();
  ClearForm();
}

void EpisodeEditor::MoveMission(int step) {
  const int position = dialog_.GetListSelection(MissionList);
  const int count = static_cast<int>(episode_.missions.size());
  const int other = position + step;
  if (position < 0 || position >= count || other < 0 || other >= count) return;
  if (!MayLeaveForm()) return;
  std::swap(episode_.missions[static_cast<std::size_t>(position)],
            episode_.missions[static_cast<std::size_t>(other)]);
  FillMissionList();
  ClearForm();
}

void EpisodeEditor::AddPlacements() {
  const int kind = dialog_.GetComboData(EnemyKindCombo, -1);
  const int formation = dialog_.GetComboData(FormationCombo, -1);
  // The data is the formation's id, not its row; a negative value means none is chosen.
  if (formation < 0) return;
  const float x = static_cast<float>(std::atof(dialog_.GetItemText(PointX).c_str()));
  const float y = static_cast<float>(std::atof(dialog_.GetItemText(PointY).c_str()));
  const float z = static_cast<float>(std::atof(dialog_.GetItemText(PointZ).c_str()));
  // The formation's enemies are appended to working_ and reach the mission when the form is
  // stored. The redraw is needed only when something was added.
  if (AddFormation(formation, kind, x, y, z, uniform_, working_)) RedrawChart();
}

void EpisodeEditor::DeletePlacement() {
  const int index = dialog_.GetListData(PlacementList, -1);
  if (index < 0 || index >= static_cast<int>(working_.size())) return;
  if (Ask(dialog_, "Delete this enemy?", "Delete?", MessageButtons::YesNo) != MessageAnswer::Yes) return;
  // The item data is the position in working_. RedrawChart then numbers the items anew, since
  // those after the deleted one have moved.
  working_.erase(working_.begin() + index);
  RedrawChart();
}

void EpisodeEditor::RedrawChart() {
  dialog_.ClearList(PlacementList);
  // The cast gives null when the control is absent or of another class; the list and the count are
  // still updated, and just the drawing is skipped.
  auto* chart = dynamic_cast<PlacementChart*>(dialog_.Control(Chart));
  const int width = chart ? chart->width() : 0;
  const int height = chart ? chart->height() : 0;
  for (std::size_t i = 0; i < working_.size(); ++i) {
    const EnemyPlacement& p = working_[i];
    dialog_.AddListItem(PlacementList, static_cast<int>(i), "%d (%.1f, %.1f, %.1f)", p.type,
                        static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
  }
  if (chart) chart->Draw(PlacementChartFigures(working_, width, height));
  dialog_.SetListSelection(PlacementList, 0);
  char caption[32];
  // The longest text fits: "Enemies (" is 9 characters, a 64-bit count up to 20, then ")" and the
  // terminator, which makes 31 of 32.
  std::snprintf(caption, sizeof caption, "Enemies (%zu)", working_.size());
  dialog_.SetItemText(EnemiesGroup, caption);
}

void EpisodeEditor::BlankChart() {
  if (auto* chart = dynamic_cast<PlacementChart*>(dialog_.Control(Chart))) chart->Blank();
}

void EpisodeEditor::Remember() {
  // Read back from the controls instead of copied from the mission, because showing it rounds. A
  // fog density of 0.256 appears as "0.26", and comparing that with the stored 0.256 would report
  // a change nobody made.
  shown_ = ReadForm();
}

bool EpisodeEditor::FormChanged() const {
  return dialog_.IsAlive() && BytesOf(ReadForm()) != BytesOf(shown_);
}

// A number field keeps the value it was filled with while its text is the one it was filled with.
void EpisodeEditor::ShowReal(int id, float value, const char* text) {
  const std::string shown = text ? std::string(text) : FormatReal(value);
  dialog_.SetItemText(id, shown);
  std::erase_if(shownNumbers_, [id](const ShownNumber& n) { return n.id == id; });
  shownNumbers_.push_back({id, dialog_.GetItemText(id).substr(0, MaxFieldText), value});
}

float EpisodeEditor::ShownReal(int id, float typed) const {
  const std::string text = dialog_.GetItemText(id).substr(0, MaxFieldText);
  for (const ShownNumber& n : shownNumbers_) {
    if (n.id == id && n.text == text) return n.value;
  }
  return typed;
}
