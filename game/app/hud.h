// The play scene's heads-up display: the armour bar in its frame, ammunition, credits and the missile
// icons with their counts while flying, and the titles of the paused, won and lost states; the target
// markers over the enemies in range or locked on; the notices under the pause and the loss, and the
// bars beside the end-of-mission pictures. Every text is drawn over an outline, so it reads on any
// floor and sky.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/frame/screen_layout.h"
#include "game/world/player_stores.h"

class Enemy;
class GameScreen;

enum class HudState { Flying = 0, Won = 1, Lost = 2 };

// Where a HUD item authored near a corner of the virtual screen goes: into the same corner of the
// real screen when the virtual screen keeps its shape beside bars (the item keeps its distance to
// the nearer edges), unchanged when the virtual screen is stretched over the whole screen.
struct HudPoint {
  float x = 0, y = 0;
};
HudPoint HudCorner(const ScreenLayout& layout, float x, float y);

struct Hud {
  HudState state = HudState::Flying;
  int armour = 100;
  bool paused = false;
  int ammoBonus = 0, missileBonus = 0, killBonus = 0, totalCredits = 0;
  std::array<int, MissileKindCount> missileCounts{};
};

// What the HUD shows besides its own record: the player's stores and switches, and the screen.
struct HudView {
  ScreenLayout layout;
  int font = -1;  // the HUD's font; the counts use the console's
  bool godMode = false;
  int ammunition = 0, credits = 0;
  int selectedMissile = -1;  // the kind at the front of the missile list, -1 for none
};

namespace hud {
// The armour frame, and the window its picture leaves for the bar: texels 9 to 247 across and 9 to
// 55 down of the 256 x 64 picture, which is stretched over the frame's 250 x 70.
inline constexpr float FrameX = 125, FrameY = 991, FrameWidth = 250, FrameHeight = 70;
inline constexpr float WindowLeft = FrameX - FrameWidth * 0.5f + 9.0f * FrameWidth / 256.0f;
inline constexpr float WindowRight = FrameX - FrameWidth * 0.5f + 247.0f * FrameWidth / 256.0f;
inline constexpr float WindowTop = FrameY + FrameHeight * 0.5f - 9.0f * FrameHeight / 64.0f;
inline constexpr float WindowBottom = FrameY + FrameHeight * 0.5f - 55.0f * FrameHeight / 64.0f;
// Missile icons: 240 x 90, kind k centred at (130, 1080 - (k + 2) * 80); the count beside it.
inline constexpr float IconX = 130, IconWidth = 240, IconHeight = 90;
inline constexpr float CountGap = 10;
inline float IconY(int kind) {
  return 1080.0f - static_cast<float>(kind + 2) * 80.0f;
}
}  // namespace hud

// The outline that sets a text colour off: black around light colours, white around dark ones.
std::uint32_t OutlineFor(std::uint32_t colour);

// A HUD text over the outline that sets its colour off.
void DrawHudText(GameScreen& screen, int font, float x, float y, std::uint32_t colour,
                 const std::string& text);

void DrawHud(GameScreen& screen, const Hud& hud, const HudView& view);

// Where the markers go: the virtual screen on the back buffer, the back buffer's height in pixels and
// the projection of a world point to back-buffer pixels (from the top-left corner).
struct MarkerView {
  ScreenLayout layout;
  float width = 0, height = 0;  // the back buffer, pixels
  std::function<Vec3(const Vec3&)> project;
};
// A marker over every enemy ahead of the helicopter at z that is in range, and another over one a
// homing missile has locked on: at the enemy's projected point, 50 pixels square at the 1280-wide layout.
void DrawTargetMarkers(GameScreen& screen, const MarkerView& view,
                       const std::vector<std::unique_ptr<Enemy>>& enemies, float helicopterZ);
// Under "Paused!" over the frozen scene: the key that resumes (named; empty for an unnamed key).
void DrawPauseNotice(GameScreen& screen, int font, const std::string& resumeKey);
// Once the wreck is down: what continuing does, before the player presses it, on a dark backing that
// "Game Over!" shares.
void DrawLostNotice(GameScreen& screen, int font, int credits);
// The end-of-mission pictures keep the virtual screen's shape: beside them, bars fade in with the
// picture (at the fader's alpha) over the wider world, as every other picture has them.
void DrawPictureBars(GameScreen& screen, const ScreenLayout& layout, float faderAlpha);
