// The victory scene.
#include "game/app/victory_scene.h"

#include <cstdio>

#include "game/app/game_app.h"
#include "game/app/game_screen.h"
#include "game/app/menu_scene.h"
#include "game/app/play_scene.h"
#include "game/app/world_renderer.h"
#include "game/world/asset_names.h"
#include "game/world/particles.h"

namespace {

// Shows the closing screen, with random explosions behind a translucent picture and the credits
// text, until a bound key returns to the menu. Initialize builds a PlayHost, an optional renderer
// and the particle system on top of them, and Render feeds that system bursts and draws in layers.
// The order of drawing in Render matters, as does the order of release in Destroy, because the
// particle system is built on the other two objects.
constexpr std::uint32_t White = 0xFFFFFFFFu;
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
  // The spaces indent this line as a continuation of the one above.
  t += std::string(23, ' ') + "and maintains the game\n";
  t += "\n";
  t += "Visit the Korvathel project pages for news and new episodes!";
  return t;
}

}  // namespace

VictoryScene::VictoryScene(GameApp* game) : Scene(game), game_(game) {}

VictoryScene::~VictoryScene() {
  // Destroy may already have run by now; resetting an empty pointer does nothing, so a second call
  // is harmless.
  Destroy();
}

HRESULT VictoryScene::Initialize() {
  vyrLockGuard lock(*game_);
  game_->SetSceneName("victory");
  host_ = std::make_unique<PlayHost>(*game_);
  // Without a device the renderer stays null, and the particle system is given that null pointer.
  if (game_->GetDevice()) renderer_ = std::make_unique<EngineWorldRenderer>(*game_);
  particles_ = std::make_unique<ParticleSystem>(*host_, renderer_.get());
  GameScreen& s = game_->Screen();
  static_cast<vyrGUI&>(*game_).Clear();
  s.FaderTexture(asset::DamagePicture);
  s.FaderOpaque();
  for (const int key : LeaveKeys) game_->Bind(key, LeaveAction, 0);
  game_->SetView(Vec3{0, 0, -100}, Vec3{0, 0, 0}, Vec3{0, 1, 0});
  // The first burst falls due as soon as the clock moves past this moment.
  nextBurst_ = game_->GetMilliseconds();
  closingText_ = BuildClosingText();
  return S_OK;
}

std::string VictoryScene::ScoreLine() const {
  char buffer[128];
  // The score is simply the credits the player has left.
  std::snprintf(buffer, sizeof buffer, "Congratulations, you've won and your score is $%d.",
                game_->Stores().credits);
  return buffer;
}

HRESULT VictoryScene::Render() {
  game_->OnSceneFrame();
  GameScreen& s = game_->Screen();
  const std::uint32_t now = game_->GetMilliseconds();
  // At most one explosion is added per frame, however late it is. The test is strict: a burst at
  // 1000 ms sets 1003, so the next comes at 1004 or later.
  if (nextBurst_ < now && particles_) {
    particles_->AddExplosion(Vec3{game_->RandomBetween(-50, 50), game_->RandomBetween(-50, 50), 0});
    nextBurst_ = now + 3;
  }
  s.Begin2D();
  s.FaderUpdate();
  game_->SetView(Vec3{0, 0, -100}, Vec3{0, 0, 0}, Vec3{0, 1, 0});
  game_->SetLighting(false, 0xFFFFFFFFu);
  game_->SetDepth(false);
  // The -100 is the z of the eye set in SetView above, so the two should change together.
  if (particles_) particles_->Update(-100.0f, true);
  s.Begin2D();
  // The picture goes over the explosions a second time at alpha 90, dimming them behind the text.
  // Alpha returns to 255 below, so that the next frame's first pass is opaque again.
  s.FaderAlpha(90);
  s.FaderUpdate();
  static_cast<vyrGUI&>(*game_).Draw();
  const int font = s.ConsoleFont();
  s.DrawText(font, 20, 520, White, closingText_);
  s.DrawText(font, 500, 950, 0xFF0000FFu, "YOU WIN!");
  s.DrawText(font, 100, 900, White, ScoreLine());
  s.FaderAlpha(255);
  s.DrawConsole();
  return S_OK;
}

HRESULT VictoryScene::Restore() {
  game_->Screen().Restore();
  return S_OK;
}

HRESULT VictoryScene::Invalidate() {
  game_->Screen().Invalidate();
  return S_OK;
}

HRESULT VictoryScene::Destroy() {
  // The particle system goes first, since it was given the host and the renderer.
  particles_.reset();
  renderer_.reset();
  host_.reset();
  return S_OK;
}

void VictoryScene::OnAction(int action, int) {
  if (action == LeaveAction) game_->SetNextScene(std::make_unique<MenuScene>(game_));
}
