// The game's application object.
#include "game/app/game_app.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <span>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/input/scripted_input.h"
#include "game/app/engine_screen.h"
#include "game/app/game_screen.h"
#include "game/app/scene_table.h"
#include "game/app/world_renderer.h"
#include "game/world/asset_names.h"

namespace {

// Carries the program from start-up to shutdown and holds what outlives a scene. The constructor
// sets up the clock, script and random seeds; InitializeGame then installs the engine's screen,
// reads the settings and loads the episode, which must be in place before MakeFirstScene can check
// a mission number. From then on the scenes call OnSceneFrame, which advances the fixed clock and
// plays the script events that are due. The number in stores_.mission, set by start-up, the jumpto
// cheat or the timed demo, selects the mission that CurrentMission and ApplyFog use. The
// destructor saves the settings before the engine tears down.
constexpr char NoLevelsLine[] =
    "<font size=\"+1\" color=\"#770000\">NO LEVELS LOADED! Please fix the level data file.</font>";
constexpr std::uint32_t White = 0xFFFFFFFFu;

// Cheat command ids, counted within their kind of command.
constexpr int GodModeId = 0, UnlimitedAmmoId = 1, UnlimitedCreditsId = 2;  // switches
constexpr int JumpToId = 0;                                                // one whole number: the mission
constexpr int RateId = 0;                                                  // one number: the time scale
// The recording commands, registered in every game.
constexpr int StopRecordId = 3;  // a switch-like command without arguments
constexpr int RecordId = 0;      // a text: the file
constexpr char RecordCommand[] = "record";
constexpr char StopRecordCommand[] = "stoprecord";

struct Cheat {
  const char* name;
  int id;
  int kind;
};
constexpr Cheat Cheats[] = {{"godmode", GodModeId, CommandPlain},
                            {"madammo", UnlimitedAmmoId, CommandPlain},
                            {"moolah", UnlimitedCreditsId, CommandPlain},
                            {"jumpto", JumpToId, CommandInt1},
                            {"rate", RateId, CommandFloat1}};

std::int64_t SteadyMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

const char* Switch(bool on) {
  return on ? "ENABLED" : "DISABLED";
}

}  // namespace

GameApp::GameApp(std::string path, GameOptions options)
    : episodePath_(std::move(path)), options_(std::move(options)), screen_(std::make_unique<GameScreen>()) {
  if (!options_.scriptPath.empty()) script_ = LoadInputScript(options_.scriptPath);
  const bool scriptTimes = std::any_of(script_.events.begin(), script_.events.end(),
                                       [](const ScriptEvent& e) { return e.action == ScriptAction::Time; });
  const bool recording = !options_.recordPath.empty();
  steppedClock_ = options_.fixedFrameMs > 0 || scriptTimes || recording;
  if (steppedClock_) {
    // The clock moves only when a scene frame starts, by the fixed frame time, the script's time or
    // (recording) the time the frame took, so that a scripted run sees the same game times however
    // long loading and drawing take, and a recording holds every time the game read.
    vyrPCount::Counter counter;
    counter.frequency = 1000000;
    counter.now = [this] { return fixedClock_; };
    static_cast<vyrPCount&>(*this) = vyrPCount(counter);
    clockOrigin_ = SteadyMicroseconds();
  }
  const bool repeatable = !options_.scriptPath.empty() || options_.timedemo;
  std::optional<std::uint32_t> seed = options_.seed ? options_.seed : script_.seed;
  if (!seed && repeatable) seed = 1;
  if (!seed && recording) seed = std::random_device{}();
  if (seed) {
    seed_ = *seed;
    GetRandom().Seed(seed_);
    std::srand(seed_);
  }
}

GameApp::~GameApp() {
  StopRecording();
  // Only a started game has settings to keep; the engine writes them with its own at the end.
  if (GetFile() && GetDevice()) {
    // A script that brought its own difficulty and bindings played with them alone: the player's
    // settings keep theirs, whatever the session did with them.
    const bool own = script_.HasSettings();
    const ActionBindings& bindings = own ? playerBindings_ : state_.settings.bindings;
    for (const PlayerActionInfo& a : PlayerActions) SaveAtQuit(GameSection, a.key, bindings[a.action]);
    SaveAtQuit(GameSection, "Fog", state_.settings.fogMode);
    SaveAtQuit(GameSection, "Difficulty",
               static_cast<int>(own ? playerDifficulty_ : state_.settings.difficulty));
  }
  // The engine destroys the last scene while releasing; scenes still use the game's screen then, but
  // its fonts and buffers must go while the device exists.
  screen_->ReleaseDevice();
  Release();
  state_.stores.missiles.Clear();
  state_.episode.missions.clear();
}

// The old screen is destroyed here, so references from an earlier Screen() call dangle. Null must
// not be passed, since Screen() dereferences the pointer unchecked.
void GameApp::SetScreen(std::unique_ptr<GameScreen> screen) {
  screen_ = std::move(screen);
}

HRESULT GameApp::InitializeGame() {
  if (GetDevice()) SetScreen(std::make_unique<EngineScreen>(*this));
  SetProjection(1.0f, 3000.0f, 0.0f, 1.0f, std::numbers::pi_v<float> / 4.0f, 1.25f);
  SetView(Vec3{0, 0, 15}, Vec3{0, 0, 10}, Vec3{0, 1, 0});
  buySound_ = LoadSound(asset::BuySound, false, 2);
  outSound_ = LoadSound(asset::OutOfMoneySound, false, 2);

  if (ReadInt(GameSection, "Cheats", 0) != 0) RegisterCheats();
  RegisterRecordCommands();

  for (const PlayerActionInfo& a : PlayerActions)
    state_.settings.bindings[a.action] = ReadInt(GameSection, a.key, a.code);
  for (const std::string& line : FixReadBindings(state_.settings.bindings)) Item(line);
  const unsigned fog = static_cast<unsigned>(ReadInt(GameSection, "Fog", PixelFog));
  state_.settings.fogMode = fog > 2 ? VertexFog : static_cast<int>(fog);
  const int difficulty = ReadInt(GameSection, "Difficulty", static_cast<int>(Difficulty::Normal));
  if (difficulty < 0 || difficulty >= DifficultyCount) {
    Itemf("Difficulty=%d is not 0 (easy), 1 (normal) or 2 (hard): the game is played on normal.", difficulty);
  } else {
    state_.settings.difficulty = static_cast<Difficulty>(difficulty);
  }
  playerBindings_ = state_.settings.bindings;
  playerDifficulty_ = state_.settings.difficulty;
  UseScriptSettings();

  state_.stores.mission = 0;
  vyrDInput::SetEnabled(true);

  if (!script_.error.empty()) Item("Input script not used: " + EscapeHtml(script_.error));

  if (!LoadEpisodeContent()) {
    Item(NoLevelsLine);
    return E_FAIL;
  }
  if (script_.kept) kept_.HoldInMemory(*script_.kept);
  if (!options_.recordPath.empty()) StartRecording(options_.recordPath);
  return S_OK;
}

void GameApp::UseScriptSettings() {
  if (!script_.HasSettings()) return;
  if (script_.difficulty) state_.settings.difficulty = *script_.difficulty;
  for (const PlayerActionInfo& a : PlayerActions) {
    if (script_.bindings[ActionNumber(a.action)])
      state_.settings.bindings[a.action] = *script_.bindings[ActionNumber(a.action)];
  }
  for (const std::string& line : FixReadBindings(state_.settings.bindings)) Item("Input script: " + line);
  Item("The input script sets this run's difficulty (" +
       std::string(DifficultyWord(state_.settings.difficulty)) +
       ") and bindings; the settings keep the player's own.");
}

bool GameApp::LoadEpisodeContent() {
  std::string bytes, error;
  if (!ReadRegularFile(episodePath_, FileReadLimit, bytes, &error)) {
    ReportContentFailure("The episode cannot be loaded: " + error + ".", std::string(EpisodeMessageCaption));
    return false;
  }
  const EpisodeLoadResult loaded =
      ParseEpisode(std::as_bytes(std::span(bytes.data(), bytes.size())), state_.episode);
  const std::string caption(EpisodeMessageCaption);
  if (loaded.status == EpisodeLoadStatus::WrongMagic) {
    ReportContentFailure(std::string(EpisodeWrongMagicMessage) + "\n" + episodePath_, caption);
    return false;
  }
  if (state_.episode.missions.empty()) {
    ReportContentFailure(loaded.message.empty() ? "The episode " + episodePath_ + " holds no missions."
                                                : episodePath_ + ": " + loaded.message,
                         caption);
    return false;
  }
  // Part of the file was read: the player is told what is missing and plays what was kept.
  if (!loaded.Ok()) ReportContentWarning(episodePath_ + ": " + loaded.message, caption);
  ClampLandmarkCounts();
  kept_.SetEpisode(std::span(bytes.data(), bytes.size()), state_.MissionCount());
  return true;
}

void GameApp::ClampLandmarkCounts() {
  for (std::size_t m = 0; m < state_.episode.missions.size(); ++m) {
    Mission& mission = state_.episode.missions[m];
    if (mission.landmarkCount <= MaxLandmarkCount) continue;
    Itemf("Mission %zu (%s): landmark count %d is more than %d; using %d.", m + 1,
          EscapeHtml(mission.name).c_str(), mission.landmarkCount, MaxLandmarkCount, MaxLandmarkCount);
    mission.landmarkCount = MaxLandmarkCount;
  }
}

namespace {
// The console gains its command table with its service; until then there is nothing to register.
template <typename Console>
void RegisterCheatCommands(Console& console) {
  // This test works only inside a template: there a missing RegisterCommand makes the condition
  // false and drops the loop, while in ordinary code it would be a compile error.
  if constexpr (requires { console.RegisterCommand(std::string(), 0, 0); }) {
    for (const Cheat& c : Cheats) console.RegisterCommand(c.name, c.id, c.kind);
  }
}
}  // namespace

void GameApp::RegisterCheats() {
  RegisterCheatCommands(static_cast<vyrConsole&>(*this));
}

void GameApp::RegisterRecordCommands() {
  vyrConsole& console = *this;
  console.RegisterCommand(RecordCommand, RecordId, CommandText);
  console.RegisterCommand(StopRecordCommand, StopRecordId, CommandPlain);
}

void GameApp::OnConsoleCommandText(int id, const char* text) {
  if (id != RecordId) return;
  // A recording plays from a program's start, so one begun here begins the session afresh: the title
  // menu, a new seed, the clock from zero and the cheats off, as a started program has them.
  pendingRecording_ = text;
  Printf(White, "Recording to %s from the title menu", text);
  StartScene(SceneKind::Menu);
}

void GameApp::BeginRecordedSession() {
  const std::string path = std::move(*pendingRecording_);
  pendingRecording_.reset();
  StopRecording();
  seed_ = std::random_device{}();
  GetRandom().Seed(seed_);
  std::srand(seed_);
  vyrPCount::Counter counter;
  counter.frequency = 1000000;
  counter.now = [this] { return fixedClock_; };
  fixedClock_ = 0;
  clockOrigin_ = SteadyMicroseconds();
  steppedClock_ = true;
  static_cast<vyrPCount&>(*this) = vyrPCount(counter);
  state_.cheats = CheatSwitches{};
  state_.paused = false;
  vyrConsole::SetOpen(false);
  StartRecording(path);
}

std::int32_t GameApp::OnSceneStart() {
  if (pendingRecording_) BeginRecordedSession();
  return VYR::OnSceneStart();
}

void GameApp::OnDeviceLost(bool suspended) {
  if (suspended) state_.paused = true;
}

HRESULT GameApp::RenderScene(Scene& scene) {
  if (!options_.timedemo) return VYR::RenderScene(scene);
  timedemo_.BeginFrame(GetProgramCount());
  const HRESULT result = VYR::RenderScene(scene);
  if (timedemo_.Result().mission.empty())
    timedemo_.SetMission(std::to_string(state_.stores.mission) + " " + state_.CurrentMission().name);
  const std::size_t frames =
      timedemo_.EndFrame(scene.Quantity(scene_quantity::DrawnObjects, 0), GetProgramCount());
  if (static_cast<int>(frames) >= options_.timedemoFrames) RequestQuit();
  return result;
}

void GameApp::OnConsoleCommand(int id) {
  switch (id) {
    case StopRecordId:
      if (recorder_.Recording()) {
        Printf(White, "Recording to %s ended", recorder_.Path().c_str());
        StopRecording();
      } else {
        Printf(White, "No recording to end");
      }
      break;
    case GodModeId:
      state_.cheats.godMode = !state_.cheats.godMode;
      Printf(White, "God mode %s", Switch(state_.cheats.godMode));
      break;
    case UnlimitedAmmoId:
      state_.cheats.unlimitedAmmunition = !state_.cheats.unlimitedAmmunition;
      Printf(White, "Unlimited Ammo mode %s", Switch(state_.cheats.unlimitedAmmunition));
      break;
    case UnlimitedCreditsId:
      // Switching it on pays the bonus once; switching it off keeps what was paid.
      state_.cheats.unlimitedCredits = !state_.cheats.unlimitedCredits;
      if (state_.cheats.unlimitedCredits) state_.stores.credits += UnlimitedCreditsBonus;
      Printf(White, "Unlimited Credits mode %s", Switch(state_.cheats.unlimitedCredits));
      break;
    default:
      break;
  }
}

void GameApp::OnConsoleCommandInt(int id, int a, int, int) {
  if (id != JumpToId) return;
  // A mission number outside the episode would make the play scene read past its missions.
  if (a < 0 || a >= state_.MissionCount()) {
    Printf(0xFFFF0000u, "No mission %d: the episode has missions 0 to %d", a, state_.MissionCount() - 1);
    return;
  }
  state_.stores.mission = a;
  StartScene(SceneKind::Play);
}

void GameApp::OnConsoleCommandFloat(int id, double x, double, double) {
  if (id == RateId) SetTimeScale(x);
}

bool GameApp::FindKeptCampaign() {
  std::string damage;
  const bool found = kept_.Look(damage);
  if (!damage.empty()) Item(EscapeHtml(damage));
  return found;
}

bool GameApp::ContinueKeptCampaign() {
  const std::optional<CampaignRecord>& kept = kept_.Found();
  if (!kept) return false;
  state_.stores = kept->stores;
  state_.settings.difficulty = kept->difficulty;
  state_.freshGame = false;
  Item("Continuing the kept campaign at mission " + std::to_string(state_.stores.mission + 1) + " with " +
       std::to_string(state_.stores.credits) + " credits.");
  StartScene(SceneKind::Shop);
  return true;
}

bool GameApp::KeepCampaign() {
  if (state_.freshGame) return false;
  std::string error;
  if (kept_.Save(state_.stores, state_.settings.difficulty, error)) return true;
  Item("The campaign cannot be kept: " + EscapeHtml(error));
  return false;
}

void GameApp::ForgetCampaign() {
  std::string error;
  if (!kept_.Clear(error)) Item("The won campaign's record stays: " + EscapeHtml(error));
}

void GameApp::ApplyFog() {
  ApplyMissionFog(*this, state_.CurrentMission(), state_.settings.fogMode);
}

void GameApp::PlayOutSound() {
  PlaySound(outSound_, false);
}

void GameApp::PlayBuySound() {
  PlaySound(buySound_, false);
}

std::unique_ptr<Scene> GameApp::MakeFirstScene() {
  if (options_.timedemo) {
    state_.stores.mission = options_.timedemoMission;
    if (state_.stores.mission < 0 || state_.stores.mission >= state_.MissionCount())
      state_.stores.mission = 0;
    return MakeScene(*this, SceneKind::Play);
  }
  return MakeScene(*this, SceneKind::Menu);
}

void GameApp::StartScene(SceneKind kind) {
  SetNextScene(MakeScene(*this, kind));
}

void GameApp::OnSceneFrame() {
  ++sceneFrames_;
  // Time lines due now set the step of this frame already.
  for (std::size_t i = nextScriptEvent_; i < script_.events.size() && script_.events[i].frame <= sceneFrames_;
       ++i) {
    if (script_.events[i].action == ScriptAction::Time) scriptStep_ = script_.events[i].a;
  }
  const std::int64_t step = AdvanceClock();
  recorder_.BeginFrame(sceneFrames_, step);
  while (nextScriptEvent_ < script_.events.size() && script_.events[nextScriptEvent_].frame <= sceneFrames_) {
    RunScriptEvent(script_.events[nextScriptEvent_++]);
  }
  if (recorder_.Recording()) {
    // Input that came since the last frame belongs to this one, as the script's events do: taken in
    // now (the tap writes it), and the next message dispatch only delivers what was taken.
    PumpScriptedInput();
    HoldMessagePumpUntilDrained();
    recorder_.Flush();
  }
}

std::int64_t GameApp::AdvanceClock() {
  if (!steppedClock_) return 0;
  std::int64_t step = scriptStep_;
  if (step == 0 && options_.fixedFrameMs > 0)
    step = static_cast<std::int64_t>(options_.fixedFrameMs * 1000.0);
  if (step == 0) {
    // A recorded session's own time, at most a second a frame (a script's longest step).
    step = std::clamp<std::int64_t>(SteadyMicroseconds() - clockOrigin_ - fixedClock_, 1, 1000000);
  }
  fixedClock_ += step;
  return step;
}

bool GameApp::StartRecording(const std::string& path) {
  std::string error;
  SessionRecorder::Head head;
  head.seed = seed_;
  head.kept = kept_.CurrentBytes();
  head.difficulty = state_.settings.difficulty;
  head.bindings = state_.settings.bindings;
  if (!recorder_.Start(path, head, sceneFrames_ + 1, error)) {
    Item("No recording: " + EscapeHtml(error));
    return false;
  }
  tap_ = std::make_unique<ScriptedInputTap>([this](const TappedInput& in) {
    ScriptEvent e;
    e.frame = sceneFrames_;
    using Kind = TappedInput::Kind;
    switch (in.kind) {
      case Kind::Key:
        e.action = ScriptAction::Key;
        break;
      case Kind::Button:
        e.action = ScriptAction::Button;
        break;
      case Kind::Motion:
        e.action = ScriptAction::Move;
        break;
      case Kind::Wheel:
        e.action = ScriptAction::Wheel;
        break;
      case Kind::Text:
        e.action = ScriptAction::Text;
        break;
    }
    e.a = in.a;
    e.b = in.b;
    e.text = in.text;
    recorder_.Add(e);
  });
  Item("Recording the session to " + EscapeHtml(path));
  return true;
}

void GameApp::StopRecording() {
  if (!recorder_.Recording()) return;
  tap_.reset();
  recorder_.Stop(sceneFrames_);
  Item("Recording ended: " + EscapeHtml(recorder_.Path()));
}

void GameApp::RunScriptEvent(const ScriptEvent& e) {
  const std::uint32_t window = GetWindowId();
  // Input reaches a recording through the tap; what is no input event is written as it is.
  const bool input = e.action == ScriptAction::Key || e.action == ScriptAction::Button ||
                     e.action == ScriptAction::Move || e.action == ScriptAction::Point ||
                     e.action == ScriptAction::Text || e.action == ScriptAction::Wheel ||
                     e.action == ScriptAction::Time;
  if (!input) {
    ScriptEvent now = e;
    now.frame = sceneFrames_;
    recorder_.Add(now);
  }
  switch (e.action) {
    case ScriptAction::Key:
      PostScriptedKey(window, e.a, e.b != 0);
      break;
    case ScriptAction::Button:
      PostScriptedMouseButton(window, e.a, e.b != 0);
      break;
    case ScriptAction::Move:
      PostScriptedMouseMotion(window, e.a, e.b);
      break;
    case ScriptAction::Point: {
      // Aims the GUI's cursor (pixels from the virtual screen's lower-left corner, y up) at the
      // virtual-screen point.
      const GuiCursor& cursor = vyrGUI::GetCursor();
      const float px = ScaleX(static_cast<float>(e.a));
      const float py = ScaleY(static_cast<float>(e.b));
      PostScriptedMouseMotion(window, static_cast<int>(std::lround(px - cursor.x)),
                              static_cast<int>(std::lround(cursor.y - py)));
      break;
    }
    case ScriptAction::Text:
      PostScriptedText(window, e.text);
      break;
    case ScriptAction::Shot:
      ScreenShot();
      break;
    case ScriptAction::Report: {
      const std::string line = DescribeState();
      Item(line);
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
      break;
    }
    case ScriptAction::Texts: {
      // The scene's texts of the frame, then the GUI's labels on show.
      std::vector<std::string> shown;
      for (const GameScreen::Text& t : screen_->texts) shown.push_back(t.text);
      for (int i = 0; i < LabelCount(); ++i) {
        const GuiLabel* label = GetLabel(i);
        if (!label->hidden && !label->text.empty()) shown.push_back(label->text);
      }
      for (const std::string& text : shown) {
        std::string line = "text " + text;
        for (std::size_t at = 0; (at = line.find('\n', at)) != std::string::npos;) line.replace(at, 1, " | ");
        Item(line);
        std::printf("%s\n", line.c_str());
      }
      std::fflush(stdout);
      break;
    }
    case ScriptAction::Quit:
      RequestQuit();
      break;
    case ScriptAction::Console:
      Execute(e.text);
      break;
    case ScriptAction::PadPlug:
      virtualPad_.reset();
      if (e.a != 0) {
        virtualPad_ = std::make_unique<ScriptedPad>();
        if (!virtualPad_->Ok()) Item("The script's game pad could not be plugged in.");
      }
      break;
    case ScriptAction::PadButton:
      if (virtualPad_) virtualPad_->SetButton(static_cast<ScriptedPadButton>(e.a), e.b != 0);
      break;
    case ScriptAction::PadAxis:
      if (virtualPad_) virtualPad_->SetAxis(static_cast<ScriptedPadAxis>(e.a), e.b);
      break;
    case ScriptAction::Wheel:
      PostScriptedMouseWheel(window, e.a);
      break;
    case ScriptAction::Time:
      break;
  }
}

std::string GameApp::DescribeState() const {
  const std::array<int, MissileKindCount> kinds = state_.stores.missiles.CountByKind();
  // The armour the play scene last showed; -1 outside play.
  const Scene* scene = GetScene();
  const int armour = scene && IsSceneReady() ? scene->Quantity(scene_quantity::Armour, -1) : -1;
  // Enemies shot down in the flight so far; -1 outside play.
  const int kills = scene && IsSceneReady() ? scene->Quantity(scene_quantity::Kills, -1) : -1;
  char buffer[256];
  std::snprintf(
      buffer, sizeof buffer,
      "state frame=%llu scene=%s credits=%d ammo=%d missiles=%zu kinds=%d,%d,%d,%d mission=%d fog=%d "
      "paused=%d god=%d madammo=%d moolah=%d armour=%d pads=%d kills=%d difficulty=%s",
      static_cast<unsigned long long>(sceneFrames_), sceneName_, state_.stores.credits,
      state_.stores.ammunition, state_.stores.missiles.Count(), kinds[0], kinds[1], kinds[2], kinds[3],
      state_.stores.mission, state_.settings.fogMode, state_.paused ? 1 : 0, state_.cheats.godMode ? 1 : 0,
      state_.cheats.unlimitedAmmunition ? 1 : 0, state_.cheats.unlimitedCredits ? 1 : 0, armour, PadCount(),
      kills, std::string(DifficultyWord(state_.settings.difficulty)).c_str());
  return buffer;
}
