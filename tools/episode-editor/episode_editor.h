// EpisodeForge's logic: the episode being edited, the mission form with its working placement
// list, and the dialog procedure that reacts to the controls. Loads the episode when it starts and
// writes it back (with a backup of the old file) when the dialog has closed.
#pragma once

#include <string>
#include <vector>

#include "game/episode.h"
#include "game/formations.h"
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

  // The path is the program's whole command line; empty means the default episode.
  explicit EpisodeEditor(std::string path, UniformSource uniform = {});

  // The episode path of a command line: the arguments joined by spaces, so that a path with spaces
  // works without quotes; the default episode when there are none.
  static std::string PathFromCommandLine(int argc, char** argv);

  // Creates the dialog, loads the episode and shows it; false when the dialog cannot be made.
  bool Start();
  // Writes the episode back after the dialog has gone; false when nothing was written.
  bool Finish();
  // Start, the message loop, Finish; the program's exit code.
  int Run();

  const std::string& Path() const { return path_; }
  const Episode& GetEpisode() const { return episode_; }
  int SelectedMission() const { return selected_; }
  const std::vector<EnemyPlacement>& WorkingPlacements() const { return working_; }
  vyrDialog& Dialog() { return dialog_; }
  // Whether the form differs from the mission (or the blank form) it last showed.
  bool FormChanged() const;

 private:
  bool Procedure(const platform::dialog::DialogEvent& event);
  void OnClose();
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
  EpisodeLoadStatus loadStatus_ = EpisodeLoadStatus::NotFound;
  int selected_ = -1;
  std::vector<EnemyPlacement> working_;
  Mission shown_;  // the form as last filled by the program
  vyrDialog dialog_;
};
