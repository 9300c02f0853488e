// The game's application object: the engine's VYR with the game's start-up, the one value of state
// that outlives a scene (GameState), the services its scenes are handed (scene_services.h), the cheat
// commands, and the scripted-run and timed-demo controls of the program. It names no scene: the
// scene table builds them from their kind.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/frame/vyr.h"
#include "engine/input/scripted_input.h"
#include "game/app/game_state.h"
#include "game/app/input_script.h"
#include "game/app/kept_campaign.h"
#include "game/app/scene_services.h"
#include "game/app/session_recorder.h"
#include "game/app/timedemo_clock.h"

class GameScreen;

inline constexpr char GameSection[] = "Korvathel";
inline constexpr int UnlimitedCreditsBonus = 10000000;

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

class GameApp : public VYR, public ShopServices, public FlightServices {
 public:
  explicit GameApp(std::string episodePath = std::string(DefaultEpisodePath), GameOptions options = {});
  // Writes the bindings, the fog mode and the difficulty to the settings (the player's own when the
  // script played with its own), then the engine tears down.
  ~GameApp() override;

  HRESULT InitializeGame() override;
  void OnDeviceLost(bool suspended) override;
  // A timed demo measures every scene frame from here, around the scene's drawing.
  HRESULT RenderScene(Scene& scene) override;
  void OnConsoleCommand(int id) override;
  void OnConsoleCommandInt(int id, int a, int b, int c) override;
  void OnConsoleCommandFloat(int id, double x, double y, double z) override;
  void OnConsoleCommandText(int id, const char* text) override;
  // A console recording begins with the title menu it asked for.
  std::int32_t OnSceneStart() override;

  // ---- The scenes' services ----
  GameState& State() override { return state_; }
  const GameState& State() const override { return state_; }
  GameScreen& Screen() override { return *screen_; }
  void OnSceneFrame() override;
  void SetSceneName(const char* name) override { sceneName_ = name; }
  void StartScene(SceneKind kind) override;
  void PlayBuySound() override;
  void PlayOutSound() override;
  // Device fog for the current mission in the chosen fog mode.
  void ApplyFog() override;
  bool Autopilot() const override { return options_.timedemo; }
  bool FindKeptCampaign() override;
  bool ContinueKeptCampaign() override;
  bool KeepCampaign() override;
  void ForgetCampaign() override;

  // The first scene of the program.
  std::unique_ptr<Scene> MakeFirstScene();
  // A one-line summary of the game state ("scene=... credits=... missiles=... mission=...").
  std::string DescribeState() const;

  void SetScreen(std::unique_ptr<GameScreen> screen);
  const GameOptions& Options() const { return options_; }
  const TimedemoResult& Timedemo() const { return timedemo_.Result(); }
  std::uint64_t SceneFrames() const { return sceneFrames_; }

 private:
  // Reads the episode: false, after telling the player why, when no mission can be played. A file
  // read in part is played with what was kept, after telling the player what that is.
  bool LoadEpisodeContent();
  // The script's difficulty and bindings, when it gives them, replace the player's for this run.
  void UseScriptSettings();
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
  GameState state_;
  GameOptions options_;
  const char* sceneName_ = "none";
  int buySound_ = -1, outSound_ = -1;
  std::unique_ptr<GameScreen> screen_;
  InputScript script_;
  // The difficulty and bindings the player's settings give, which they keep when the script played
  // with its own.
  Difficulty playerDifficulty_ = Difficulty::Normal;
  ActionBindings playerBindings_;
  std::unique_ptr<ScriptedPad> virtualPad_;  // the script's pad, while plugged in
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
  std::optional<std::string> pendingRecording_;  // the console's file, until the title menu starts
  std::unique_ptr<ScriptedInputTap> tap_;        // tells the recorder of input while recording
  KeptCampaign kept_;
  TimedemoClock timedemo_;
};
