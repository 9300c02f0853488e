// EpisodeForge's logic: the episode being edited, the mission form with its working placement
// list, and the dialog procedure that reacts to the controls. Loads the episode when it starts and
// writes it back (with a backup of the old file) on every Save and when the dialog closes; a write
// that fails keeps the dialog open with the edits. Leaving a changed form asks first; SIGTERM,
// SIGINT and SIGHUP keep the edits aside in a recovery file and then close as the close box does.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "game/episode/episode.h"
#include "game/episode/formations.h"
#include "platform/dialog/vyr_dialog.h"
#include "platform/system/user_folders.h"

class EpisodeEditor {
 public:
  // The texts the editor shows.
  static constexpr const char* CaptionPrefix = "Korvathel Episode Editor - [";
  static constexpr const char* UnsavedQuestion = "Store the changes to mission \"%s\" before closing?";
  static constexpr const char* UnsavedCaption = "Unsaved Changes";
  static constexpr const char* LeaveQuestion = "Store the changes to mission \"%s\" first?";
  static constexpr const char* OverwriteQuestion =
      "\"%s\" is not a Korvathel episode file.\nReplace its content with the missions edited here?";
  static constexpr const char* OverwriteCaption = "Keep File?";
  static constexpr const char* KeptFileQuestion =
      "\"%s\" was left as it is.\n\nRetry, save the episode in another file, or discard the changes of this "
      "session?";
  static constexpr const char* FolderMessage = "\"%s\" is a folder, not an episode file.";
  static constexpr const char* NotAFileMessage =
      "\"%s\" is not a regular file; no missions were read from it.";
  static constexpr const char* TooLargeMessage =
      "\"%s\" is larger than 64 MB; no missions were read from it.";
  static constexpr const char* UnreadableMessage = "\"%s\" could not be read; no missions were read from it.";
  static constexpr const char* DamagedQuestion =
      "%s\n\nKeep the damaged file as \"%s\"? With No, the next save replaces it with the missions read.";
  static constexpr const char* DamagedCaption = "Damaged Episode";
  static constexpr const char* DamagedCopyFailed = "The damaged file could not be copied to \"%s\".";
  static constexpr const char* WriteFailedQuestion =
      "%s\n\nRetry, save the episode in another file, or discard the changes of this session?";
  static constexpr const char* LandmarkCountMessage =
      "The landmark density must lie between 0 and %d; the mission keeps %d.";
  static constexpr const char* SaveAsCaption = "Save Episode As";
  static constexpr const char* RecoveryQuestion =
      "An earlier session was stopped before it could store its changes; they were kept in \"%s\".\n\n"
      "Open them? With No, the kept changes are deleted.";
  static constexpr const char* RecoveryCaption = "Recover Changes";
  static constexpr const char* RecoverySuffix = ".recovery";
  // A fog colour that is not the list's entry at the mission's index: shown as an entry of its own.
  static constexpr const char* CustomFogText = "#%08X";
  static constexpr const char* EpisodeFilter = "Episodes (*.kep);;All files (*)";
  // Episode files are read whole; anything larger is not an episode the editor made.
  static constexpr std::size_t MaxEpisodeFileBytes = std::size_t{64} << 20;

  // The path is the program's whole command line; empty means the default episode.
  explicit EpisodeEditor(std::string path, UniformSource uniform = {});
  ~EpisodeEditor();
  EpisodeEditor(const EpisodeEditor&) = delete;
  EpisodeEditor& operator=(const EpisodeEditor&) = delete;

  // The episode path of a command line: the arguments joined by spaces, so that a path with spaces
  // works without quotes; the default episode when there are none.
  static std::string PathFromCommandLine(int argc, char** argv);
  // The arguments joined the same way; empty when there are none.
  static std::string CommandLineText(int argc, char** argv);
  // The episode a program with these folders edits, decided before it enters them: in a run
  // directory the command line's path or the default episode, as ever; installed, the player's
  // episode where the game reads it (the default episode in the user's data folder) or the command
  // line's path taken from the folder the program was started in.
  static std::string ResolveEpisodePath(const std::string& commandLine,
                                        const platform::ProgramFolders& folders);

  // Creates the dialog, loads the episode and shows it; false when the dialog cannot be made.
  bool Start();
  // Start and the message loop; the program's exit code.
  int Run();
  // Whether the last attempt to write the episode (on Save or at close) wrote it.
  bool LastWriteOk() const { return lastWriteOk_; }
  // Where a damaged episode was copied at start-up; empty when none was.
  const std::string& DamagedCopy() const { return damagedCopy_; }

  const std::string& Path() const { return path_; }
  const Episode& GetEpisode() const { return episode_; }
  int SelectedMission() const { return selected_; }
  const std::vector<EnemyPlacement>& WorkingPlacements() const { return working_; }
  vyrDialog& Dialog() { return dialog_; }
  // Whether the form differs from the mission (or the blank form) it last showed.
  bool FormChanged() const;
  // Where the edits are kept aside when the program is told to stop.
  std::string RecoveryPath() const { return path_ + RecoverySuffix; }
  // What SIGTERM, SIGINT and SIGHUP do: keep unsaved edits aside, then close as the close box does
  // (once no message box is open).
  void OnTerminationSignal();

 private:
  enum class WriteOutcome { Written, Declined, Failed };

  bool Procedure(const platform::dialog::DialogEvent& event);
  void Load();
  void KeepDamagedFile(const EpisodeLoadResult& loaded, const std::string& bytes);
  WriteOutcome WriteEpisode(std::string& error);
  void OnSave();
  void OnClose();
  void CloseWhenIdle();
  bool MayLeaveForm();
  void StoreAndWrite();
  void OnMissionChosen();
  Episode EpisodeWithForm() const;
  void KeepEditsAside();
  void OfferRecovery();
  void FinishSession();
  void FillFogColors(bool custom, int customIndex, std::uint32_t customColor);
  float ShownReal(int id, float fallback) const;
  void ShowReal(int id, float value, const char* text = nullptr);
  void SetPath(std::string path);
  void FillLists();
  void FillMissionList();
  void ClearForm();
  void ShowMission(int index);
  Mission ReadForm() const;
  void StoreForm();
  void DeleteMission();
  void MoveMission(int step);
  void AddPlacements();
  void DeletePlacement();
  void RedrawChart();
  void BlankChart();
  void Remember();

  std::string path_;
  UniformSource uniform_;
  Episode episode_;
  bool askBeforeReplacing_ = false;  // the file held something that was not read as an episode
  bool lastWriteOk_ = false;
  bool backedUp_ = false;  // the file at the path was kept as ".bak" before the first write to it
  std::string damagedCopy_;
  int selected_ = -1;
  std::vector<EnemyPlacement> working_;
  Mission shown_;  // the form as last filled by the program
  // The number fields as last filled: their value is kept exactly while their text is not edited.
  struct ShownNumber {
    int id;
    std::string text;
    float value;
  };
  std::vector<ShownNumber> shownNumbers_;
  bool customFog_ = false;  // the fog list ends with the shown mission's own colour
  int customFogIndex_ = -1;
  std::string savedBytes_;    // the episode as the file at the path holds it, as far as known
  std::string recoveryPath_;  // a recovery file this session made or opened; removed at a clean end
  vyrDialog dialog_;
};
