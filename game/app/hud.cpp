// Drawing of the play scene's HUD.
#include "game/app/hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/app/credits_text.h"
#include "game/app/game_screen.h"
#include "game/world/asset_names.h"
#include "game/world/enemies.h"

namespace {

// Turns the flight's state into text and quad calls on the GameScreen, keeping nothing between
// frames. DrawHud picks one of three layouts from the HUD state, and HudCorner moves its corner
// items out into the margins of a wider or taller screen. Titles and notices sit at fixed virtual
// positions instead. Text other than the bar's and icons' quads goes through DrawHudText, which
// picks the outline from the text's colour. Later calls are meant to lie over earlier ones, so
// backings and bars come first.
constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr std::uint32_t Black = 0xFF000000u;
constexpr float MarkerSize = 50.0f;

// Clamps before converting, so armour above 100 or below 0 cannot spill into a neighbouring colour
// channel. Halves round up: 0.5 gives 128.
std::uint8_t ColourByte(float c) {
  if (c >= 1) return 255;
  if (c <= 0) return 0;
  return static_cast<std::uint8_t>(std::trunc(c * 255.0f + 0.5f));
}

}  // namespace

void DrawHudText(GameScreen& s, int font, float x, float y, std::uint32_t colour, const std::string& text) {
  s.DrawOutlinedText(font, x, y, colour, OutlineFor(colour), text);
}

std::uint32_t OutlineFor(std::uint32_t colour) {
  const float r = static_cast<float>((colour >> 16) & 0xFF), g = static_cast<float>((colour >> 8) & 0xFF),
              b = static_cast<float>(colour & 0xFF);
  // Weighted brightness from 0 to 1; the colour's alpha plays no part. The blue 0xFF0000DD comes
  // to about 0.1 and so gets the white outline.
  const float luma = (0.299f * r + 0.587f * g + 0.114f * b) / 255.0f;
  return luma >= 0.5f ? 0xE0000000u : 0xF0FFFFFFu;
}

void DrawHud(GameScreen& s, const Hud& h, const HudView& v) {
  char buffer[128];
  const int font = v.font;
  // The won and lost states return early, so neither shows the armour, the icons or the paused
  // title.
  if (h.state == HudState::Won) {
    DrawHudText(s, font, 400, 768, 0xFF0000DDu, "You win!");
    std::snprintf(buffer, sizeof buffer, "Ammo Bonus: $%d", h.ammoBonus);
    DrawHudText(s, font, 300, 620, White, buffer);
    std::snprintf(buffer, sizeof buffer, "Rocket Bonus: $%d", h.missileBonus);
    DrawHudText(s, font, 300, 570, White, buffer);
    std::snprintf(buffer, sizeof buffer, "Kill Ratio Bonus: $%d", h.killBonus);
    DrawHudText(s, font, 300, 520, White, buffer);
    std::snprintf(buffer, sizeof buffer, "Total Credits: $%d", h.totalCredits);
    DrawHudText(s, font, 300, 470, White, buffer);
    return;
  }
  if (h.state == HudState::Lost) {
    DrawHudText(s, font, 400, 768, 0xFFDD0000u, "Game Over!");
    return;
  }
  const float f = static_cast<float>(h.armour) * 0.01f;
  std::uint32_t colour;
  if (v.godMode) {
    colour = 0xFF000000u | (255u << 16) | (static_cast<std::uint32_t>(ColourByte(0.9f)) << 8);
  } else {
    // Fades from green to red as armour falls: at 25, red is 191 and green 64.
    colour = 0xFF000000u | (static_cast<std::uint32_t>(ColourByte(1.0f - f)) << 16) |
             (static_cast<std::uint32_t>(ColourByte(f)) << 8);
  }
  // The corner items stay in the screen's corners. The bar fills the frame's window from its left
  // edge, as far across as the armour left; the frame is drawn over its edges.
  using namespace hud;
  // The clamp keeps the bar inside its window. Quads are placed by their centre, so the bar's
  // centre moves with its length to hold the left edge still: armour 50 fills about 116 of 232
  // units, centred 58 from that edge.
  const float fill = std::fmax(0.0f, std::fmin(f, 1.0f)) * (WindowRight - WindowLeft);
  const HudPoint bar = HudCorner(v.layout, WindowLeft + fill * 0.5f, (WindowTop + WindowBottom) * 0.5f);
  if (fill > 0) s.DrawQuad(nullptr, bar.x, bar.y, fill, WindowTop - WindowBottom, colour);
  const HudPoint frame = HudCorner(v.layout, FrameX, FrameY);
  s.DrawQuad(asset::ArmourFrame, frame.x, frame.y, FrameWidth, FrameHeight, White);
  std::snprintf(buffer, sizeof buffer, "Ammo: %d", v.ammunition);
  const HudPoint ammo = HudCorner(v.layout, 40, 100);
  DrawHudText(s, font, ammo.x, ammo.y, White, buffer);
  std::snprintf(buffer, sizeof buffer, "Credits: $%d", v.credits);
  const HudPoint credits = HudCorner(v.layout, 40, 140);
  DrawHudText(s, font, credits.x, credits.y, White, buffer);
  for (int k = 0; k < MissileKindCount; ++k) {
    const int count = h.missileCounts[static_cast<std::size_t>(k)];
    // A kind with none left is skipped but its place stays empty, so the other icons never move.
    if (count < 1) continue;
    const HudPoint icon = HudCorner(v.layout, IconX, IconY(k));
    s.DrawQuad(k == v.selectedMissile ? asset::MissileIconsHighlighted[k] : asset::MissileIcons[k], icon.x,
               icon.y, IconWidth, IconHeight, White);
    // The count beside the icon's right edge, on the icon's middle.
    std::snprintf(buffer, sizeof buffer, "%d", count);
    // Text is placed by its top-left corner with y upward, hence the 16 units above the icon's
    // centre. Kind 0 has its icon at y 920 and its count at (260, 936).
    const HudPoint number = HudCorner(v.layout, IconX + IconWidth * 0.5f + CountGap, IconY(k) + 16.0f);
    DrawHudText(s, s.ConsoleFont(), number.x, number.y, Black, buffer);
  }
  // The paused world stays in view with its HUD; the title goes over it.
  if (h.paused) DrawHudText(s, font, 400, 720, 0xFF880000u, "Paused!");
}

// Each axis is pushed outward by its margin, on the side the point already lies: with a 100-unit
// side margin, x 40 becomes -60 and x 1240 becomes 1340. Zero margins change nothing.
HudPoint HudCorner(const ScreenLayout& layout, float x, float y) {
  const float mx = layout.MarginX(), my = layout.MarginY();
  return HudPoint{x < ScreenLayout::VirtualWidth * 0.5f ? x - mx : x + mx,
                  y < ScreenLayout::VirtualHeight * 0.5f ? y - my : y + my};
}

void DrawTargetMarkers(GameScreen& s, const MarkerView& view,
                       const std::vector<std::unique_ptr<Enemy>>& enemies, float helicopterZ) {
  if (view.width <= 0 || view.height <= 0) return;
  // With scaleX 1.5 and scaleY 1.2 the marker is 50 by 62.5 units, which is 75 pixels each way.
  const ScreenLayout& layout = view.layout;
  // Both sides scale with the horizontal factor, so the marker stays square.
  const float width = MarkerSize, height = MarkerSize * layout.scaleX / layout.scaleY;
  for (const auto& e : enemies) {
    // Ahead means a smaller z than the helicopter's. Enemies level with it or behind are dropped
    // before projection, as are those without hit points.
    if (e->hitPoints <= 0 || e->position.z >= helicopterZ || (!e->inRange && !e->locked)) continue;
    // Projected y counts down from the top while virtual y grows upward, so it is subtracted from
    // the height below.
    const Vec3 at = view.project(e->position);
    // Projected points are pixels from the top-left corner of the whole back buffer.
    const float x = layout.ToVirtualX(at.x), y = layout.ToVirtualY(view.height - at.y);
    if (e->inRange) s.DrawQuad(asset::InRangeMarker, x, y, width, height, White);
    if (e->locked) s.DrawQuad(asset::LockedMarker, x, y, width, height, White);
  }
}

void DrawPauseNotice(GameScreen& s, int font, const std::string& key) {
  DrawHudText(s, font, 400, 670, White,
              key.empty() ? "Press the pause key to resume" : "Press " + key + " to resume");
}

void DrawLostNotice(GameScreen& s, int font, int credits) {
  // Spans x 240 to 1120 and y 510 to 810, enough for both lines here and the title at y 768.
  s.DrawQuad(nullptr, 680, 660, 880, 300, 0xB0000000u);
  char buffer[160];
  DrawHudText(s, font, 300, 620, White, "Continue flies this mission again");
  // The cost rounds up for odd credits: 101 costs 51 and leaves 50.
  std::snprintf(buffer, sizeof buffer, "and costs half your credits: $%s.",
                WithThousands(credits - credits / 2).c_str());
  DrawHudText(s, font, 300, 570, White, buffer);
}

void DrawPictureBars(GameScreen& s, const ScreenLayout& layout, float faderAlpha) {
  const float mx = layout.MarginX(), my = layout.MarginY();
  if (mx <= 0 && my <= 0) return;
  // Capped at 255 because a larger value would lose its high bits in the shift and give a wrong
  // alpha.
  const auto alpha = static_cast<std::uint32_t>(std::min(255.0f, faderAlpha));
  const std::uint32_t colour = alpha << 24;
  constexpr float W = ScreenLayout::VirtualWidth, H = ScreenLayout::VirtualHeight;
  // One unit to spare on every outer side.
  if (mx > 0) {
    // With a margin of 100 this bar runs from x -101 to 1, so it also overlaps the picture by one
    // unit and leaves no seam.
    s.DrawQuad(nullptr, -mx * 0.5f, H * 0.5f, mx + 2, H + 2 * my + 2, colour);
    s.DrawQuad(nullptr, W + mx * 0.5f, H * 0.5f, mx + 2, H + 2 * my + 2, colour);
  }
  if (my > 0) {
    s.DrawQuad(nullptr, W * 0.5f, -my * 0.5f, W + 2 * mx + 2, my + 2, colour);
    s.DrawQuad(nullptr, W * 0.5f, H + my * 0.5f, W + 2 * mx + 2, my + 2, colour);
  }
}
