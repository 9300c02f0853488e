// EpisodeForge's logic: the episode being edited, the mission form with its working placement
// list, and the dialog procedure that reacts to the controls. Loads the episode when it starts and
// writes it back (with a backup of the old file) on every Save and when the dialog closes; a write
// that fails keeps the dialog open with the edits.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "game/episode/episode.h"
#include "game/episode/formations.h"
#include "platform/dialog/vyr_dialog.h"

class EpisodeEditor {
 public:
  // The texts the editor shows.
  static constexpr const char* CaptionPrefix = "Korvathel Episode Editor - [";
  static constexpr const char* UnsavedQuestion = "Store the changes to mission \"%s\" before closing?";
  static constexpr const char* UnsavedCaption = "Unsaved Changes";
  static constexpr const char* OverwriteQuestion =
      "\"%s\" is not a Korvathel episode file.\nReplace its content with the missions edited here?";
  static constexpr const char* OverwriteCaption = "Keep File?";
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
  static constexpr const char* EpisodeFilter = "Episodes (*.kep);;All files (*)";
  // Episode files are read whole; anything larger is not an episode the editor made.
  static constexpr std::size_t MaxEpisodeFileBytes = std::size_t{64} << 20;

  // The path is the program's whole command line; empty means the default episode.
  explicit EpisodeEditor(std::string path, UniformSource uniform = {});

  // The episode path of a command line: the arguments joined by spaces, so that a path with spaces
  // works without quotes; the default episode when there are none.
  static std::string PathFromCommandLine(int argc, char** argv);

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

 private:
  enum class WriteOutcome { Written, Declined, Failed };

  bool Procedure(const platform::dialog::DialogEvent& event);
  void Load();
  void KeepDamagedFile(const EpisodeLoadResult& loaded, const std::string& bytes);
  WriteOutcome WriteEpisode(std::string& error);
  void OnSave();
  void OnClose();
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
  vyrDialog dialog_;
};
