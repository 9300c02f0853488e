// The play scene's heads-up display: the armour bar in its frame, ammunition, credits and the missile
// icons with their counts while flying, and the titles of the paused, won and lost states. Every text
// is drawn over an outline, so it reads on any floor and sky.
#pragma once

#include <cstdint>
#include <string>

#include "engine/frame/screen_layout.h"

class GameScreen;
struct Hud;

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
