// The victory scene.
#include "game/app/victory_scene.h"

#include <algorithm>
#include <cstdio>

#include "engine/frame/vyr.h"
#include "game/app/game_screen.h"
#include "game/app/play_host.h"
#include "game/app/world_renderer.h"
#include "game/world/asset_names.h"
#include "game/world/particles.h"

namespace {

// Shows the end of a won campaign as layers drawn afresh each frame: the opaque picture, the
// firework, the picture again as a tint, and then the panels and texts. Initialize builds the
// particle system on a host and, when there is a device, a renderer. Render sets off bursts by the
// engine's clock and advances the particles, and Destroy takes it all down. A bound key ends the
// scene through OnAction.
constexpr std::uint32_t White = 0xFFFFFFFFu;
// The title in gold, over dark glass panels that keep the firework from behind the texts.
constexpr std::uint32_t TitleColour = 0xFFFFD040u;
constexpr std::uint32_t Glass = 0xE0060A1Eu;
constexpr float TitleX = 500, TitleY = 950, ScoreX = 100, ScoreY = 900, ClosingX = 20, ClosingY = 520;
constexpr float Margin = 12;
// The scene's one action, back to the title menu, and the keys that give it: escape, enter and space.
constexpr int LeaveAction = 0;
constexpr int LeaveKeys[] = {1, 28, 57};

std::string BuildClosingText() {
  std::string t;
  t += "Thank you for playing Korvathel!\n";
  t += "Korvathel (c) The Korvathel team\n";
  t += "\n";
  t += "Credits!\n";
  t += "Programming: The Korvathel team\n";
  t += "2D Artwork: The Korvathel asset generator\n";
  t += "3D Models: The Korvathel asset generator\n";
  t += "Sound Effects: The Korvathel asset generator\n";
  t += "Special Thanks: Everyone who plays, mods\n";
  t += std::string(23, ' ') + "and maintains the game\n";
  t += "\n";
  t += "Visit the Korvathel project pages for news and new episodes!";
  return t;
}

}  // namespace

VictoryScene::VictoryScene(VYR& engine, CampaignServices& game)
    : Scene(&engine), engine_(engine), game_(game) {}

// Destroy may already have run by now; it clears what it releases, so running it again does
// nothing.
VictoryScene::~VictoryScene() {
  Destroy();
}

HRESULT VictoryScene::Initialize() {
  vyrLockGuard lock(engine_);
  game_.SetSceneName("victory");
  // ScoreLine reads the credits from the game state after this call, so they must still be there.
  game_.ForgetCampaign();
  host_ = std::make_unique<PlayHost>(engine_, game_);
  // Without a device renderer_ stays null, and the particle system is given that null pointer.
  if (engine_.GetDevice())
    renderer_ = std::make_unique<EngineWorldRenderer>(engine_, game_.State().settings.fogMode);
  // Built on the host and the renderer, so it is made after both and released before them.
  particles_ = std::make_unique<ParticleSystem>(*host_, renderer_.get());
  GameScreen& s = game_.Screen();
  static_cast<vyrGUI&>(engine_).Clear();
  s.FaderTexture(asset::VictoryPicture);
  s.FaderOpaque();
  titleFont_ = s.CreateFont("Impact", 34.0f);
  music_.Register(engine_, asset::VictoryMusic);
  // Three keys share one action, so OnAction has a single value to compare.
  for (const int key : LeaveKeys) engine_.Bind(key, LeaveAction, 0);
  engine_.SetView(Vec3{0, 0, -100}, Vec3{0, 0, 0}, Vec3{0, 1, 0});
  // Render waits for the clock to pass this value, so the first burst comes once time has moved
  // on.
  nextBurst_ = engine_.GetMilliseconds();
  closingText_ = BuildClosingText();
  return S_OK;
}

std::string VictoryScene::ScoreLine() const {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "Congratulations, you've won and your score is $%d.",
                game_.State().stores.credits);
  return buffer;
}

HRESULT VictoryScene::Render() {
  game_.OnSceneFrame();
  GameScreen& s = game_.Screen();
  const std::uint32_t now = engine_.GetMilliseconds();
  // At most one burst is added per frame, however late the frame is. A burst at 1000 sets 1003,
  // and the next can come from 1004 on.
  if (nextBurst_ < now && particles_) {
    particles_->AddExplosion(Vec3{engine_.RandomBetween(-50, 50), engine_.RandomBetween(-50, 50), 0});
    nextBurst_ = now + 3;
  }
  s.Begin2D();
  s.FaderUpdate();
  engine_.SetView(Vec3{0, 0, -100}, Vec3{0, 0, 0}, Vec3{0, 1, 0});
  engine_.SetLighting(false, 0xFFFFFFFFu);
  engine_.SetDepth(false);
  if (particles_) particles_->Update(-100.0f, true);
  // The particles were drawn with the camera's view, so the 2D state is set again for the tint and
  // the texts.
  s.Begin2D();
  // The first pass of the picture was opaque and lies behind the firework. This second one, at 90
  // of 255 or about 35 percent, lies over it and tints it.
  s.FaderAlpha(90);
  s.FaderUpdate();
  static_cast<vyrGUI&>(engine_).Draw();
  music_.KeepPlaying(engine_);
  const int font = s.ConsoleFont();
  const std::string score = ScoreLine();
  // One panel under the title and the score line, one under the closing credits; DrawQuad takes
  // the centre.
  const auto panel = [&](float left, float top, float right, float bottom) {
    // Heights grow upwards, so top minus bottom is positive. Edges at 88 and 888 give a centre of
    // 488 and a width of 800.
    s.DrawQuad(nullptr, (left + right) * 0.5f, (top + bottom) * 0.5f, right - left, top - bottom, Glass);
  };
  const GameScreen::TextSize title = s.MeasureText(titleFont_, "YOU WIN!");
  const GameScreen::TextSize scoreSize = s.MeasureText(font, score);
  // The title and the score start at different places and vary in size with their text, so the
  // panel reaches to the farther right edge and the lower bottom of the two, plus the margin.
  panel(ScoreX - Margin, TitleY + Margin, std::max(TitleX + title.width, ScoreX + scoreSize.width) + Margin,
        std::min(TitleY - title.height, ScoreY - scoreSize.height) - Margin);
  const GameScreen::TextSize closing = s.MeasureText(font, closingText_);
  panel(ClosingX - Margin, ClosingY + Margin, ClosingX + closing.width + Margin,
        ClosingY - closing.height - Margin);
  s.DrawText(font, ClosingX, ClosingY, White, closingText_);
  s.DrawText(titleFont_, TitleX, TitleY, TitleColour, "YOU WIN!");
  s.DrawText(font, ScoreX, ScoreY, White, score);
  // Puts back full opacity, without which the next frame's first pass of the picture would be
  // see-through.
  s.FaderAlpha(255);
  s.DrawConsole();
  return S_OK;
}

HRESULT VictoryScene::Restore() {
  game_.Screen().Restore();
  return S_OK;
}

HRESULT VictoryScene::Invalidate() {
  game_.Screen().Invalidate();
  return S_OK;
}

// The particles go first because they were built on the renderer and the host.
HRESULT VictoryScene::Destroy() {
  if (titleFont_ >= 0) game_.Screen().ReleaseFont(titleFont_);
  titleFont_ = -1;
  particles_.reset();
  renderer_.reset();
  host_.reset();
  return S_OK;
}

// The event's kind is not looked at, so anything reported for this action leaves the scene.
void VictoryScene::OnAction(int action, int) {
  if (action == LeaveAction) game_.StartScene(SceneKind::Menu);
}
