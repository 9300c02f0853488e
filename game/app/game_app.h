// The game's application object: the engine's VYR with the game's start-up, the state that outlives
// a scene (the player's stores, the cheat switches, the player's settings, the episode), the cheat
// commands, and the scripted-run and timed-demo controls of the program.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/frame/vyr.h"
#include "game/app/input_script.h"
#include "game/app/kept_campaign.h"
#include "game/app/player_actions.h"
#include "game/app/session_recorder.h"
#include "game/episode/episode.h"
#include "game/world/player_stores.h"

class GameScreen;
namespace platform::input {
class InputTap;
}

inline constexpr char GameSection[] = "Korvathel";
inline constexpr int NewGameCredits = 200000;
inline constexpr int UnlimitedCreditsBonus = 10000000;

enum FogMode : std::int32_t { NoFog = 0, PixelFog = 1, VertexFog = 2 };

// The player's choices the settings file keeps: the action bindings, the fog mode and the difficulty.
struct PlayerSettings {
  ActionBindings bindings;
  int fogMode = PixelFog;
  Difficulty difficulty = Difficulty::Normal;
};

// How the program was asked to run besides the plain game.
struct GameOptions {
  std::string scriptPath;   // input script played from the first frame; empty for none
  double fixedFrameMs = 0;  // > 0: every frame advances the clock by this much
  bool timedemo = false;    // fly a mission on autopilot and measure frame times
  int timedemoMission = 0;
  int timedemoFrames = 600;
  std::string tracePath;      // where the timed demo writes its per-frame times; empty for nowhere
  std::string recordPath;     // where the session is recorded from its first frame; empty for nowhere
  int width = 0, height = 0;  // windowed back buffer size; 0 keeps the desktop's
  // Seed of the engine's generators; scripted runs and timed demos use 1 unless one is given, a
  // plain game seeds from the system.
  std::optional<std::uint32_t> seed;
};

// What the play scene measured in a timed demo, for the program to print.
struct TimedemoResult {
  std::string mission;          // the name of the mission flown
  std::vector<double> frameMs;  // whole frames, from one scene frame to the next
  std::vector<double> cpuMs;    // the main thread's processor time over those frames
  std::vector<double> sceneMs;  // the scene's own frame: simulation, culling, state and submission
  std::vector<int> drawn;       // world objects drawn in each frame (models, quads, particles)
  // Shader programs the device had when flight began, and how many it built during the flight.
  std::size_t programsAtStart = 0, programsBuiltInFlight = 0;
};

class GameApp : public VYR {
 public:
  explicit GameApp(std::string episodePath = std::string(DefaultEpisodePath), GameOptions options = {});
  // Writes the bindings and the fog mode to the settings, then the engine tears down.
  ~GameApp() override;

  HRESULT InitializeGame() override;
  void OnDeviceLost(bool suspended) override;
  // The loading screen names the mission a play scene is loading.
  std::int32_t OnSceneStart() override;
  void OnConsoleCommand(int id) override;
  void OnConsoleCommandInt(int id, int a, int b, int c) override;
  void OnConsoleCommandFloat(int id, double x, double y, double z) override;
  void OnConsoleCommandText(int id, const char* text) override;

  // Device fog for the current mission in the chosen fog mode.
  void ApplyFog();
  void PlayOutSound();
  void PlayBuySound();

  // The first scene of the program.
  std::unique_ptr<Scene> MakeFirstScene();
  // Called by every scene at the start of its frame: plays the input script's events due now.
  void OnSceneFrame();
  // A one-line summary of the game state ("scene=... credits=... missiles=... mission=...").
  std::string DescribeState() const;

  const Mission& CurrentMission() const;
  int MissionCount() const { return static_cast<int>(episode_.missions.size()); }
  Episode& GetEpisode() { return episode_; }
  GameScreen& Screen() { return *screen_; }
  void SetScreen(std::unique_ptr<GameScreen> screen);
  const GameOptions& Options() const { return options_; }
  TimedemoResult& Timedemo() { return timedemo_; }
  std::uint64_t SceneFrames() const { return sceneFrames_; }

  // The state the scenes share, handed to the world through the play scene's host.
  PlayerStores& Stores() { return stores_; }
  CheatSwitches& Cheats() { return cheats_; }
  PlayerSettings& Settings() { return settings_; }
  // The kept campaign of the episode, and whether the game was started afresh by "New Game" and has
  // flown no mission since (its first shop keeps nothing, so the old record stays to continue).
  KeptCampaign& Kept() { return kept_; }
  bool FreshGame() const { return freshGame_; }
  void SetFreshGame(bool fresh) { freshGame_ = fresh; }
  // The shop keeps the campaign as it is entered; winning the campaign removes the record.
  void KeepCampaign();
  void ForgetCampaign();
  bool Paused() const { return paused_; }
  void SetPaused(bool paused) { paused_ = paused; }
  // Names the running scene in the state line.
  void SetSceneName(const char* name) { sceneName_ = name; }

 private:
  // Reads the episode: false, after telling the player why, when no mission can be played. A file
  // read in part is played with what was kept, after telling the player what that is.
  bool LoadEpisodeContent();
  // Landmark counts beyond what a mission may place are cut to MaxLandmarkCount, with a log line.
  void ClampLandmarkCounts();
  void RunScriptEvent(const ScriptEvent& event);
  // Starts recording the session into the file from the next frame on; false (told in the log) when
  // the file cannot be made.
  bool StartRecording(const std::string& path);
  void StopRecording();
  // The clock step of the frame beginning now, in microseconds, moving the game's clock on by it.
  std::int64_t AdvanceClock();
  void RegisterCheats();
  void RegisterRecordCommands();
  // The session the console asked to record begins: see OnConsoleCommandText.
  void BeginRecordedSession();

  std::string episodePath_;
  Episode episode_;
  GameOptions options_;
  PlayerStores stores_;
  CheatSwitches cheats_;
  PlayerSettings settings_;
  KeptCampaign kept_;
  bool freshGame_ = false;
  bool paused_ = false;
  const char* sceneName_ = "none";
  int buySound_ = -1, outSound_ = -1;
  std::unique_ptr<GameScreen> screen_;
  InputScript script_;
  std::unique_ptr<platform::input::VirtualPad> virtualPad_;  // the script's pad, while plugged in
  std::size_t nextScriptEvent_ = 0;
  std::uint64_t sceneFrames_ = 0;
  std::int64_t fixedClock_ = 0;
  // The clock moves only as frames begin when a frame time is fixed, a script gives the frames'
  // times, or the session is recorded; it then reads fixedClock_ (microseconds).
  bool steppedClock_ = false;
  std::int64_t scriptStep_ = 0;   // the last time line's step; 0 before the first
  std::int64_t clockOrigin_ = 0;  // the steady clock when the program started, for a recording
  std::uint32_t seed_ = 0;        // the generators' seed, which a recording starts with
  SessionRecorder recorder_;
  std::optional<std::string> pendingRecording_;     // the console's file, until the title menu starts
  std::unique_ptr<platform::input::InputTap> tap_;  // tells the recorder of input while recording
  TimedemoResult timedemo_;
};
