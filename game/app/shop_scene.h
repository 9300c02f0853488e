// The loadout shop before every mission: the mission's briefing, the four missile kinds with their
// descriptions, purchases in lots of 1, 10 or 50, and the go button that starts the mission.
#pragma once

#include <string>

#include "engine/frame/scene.h"
#include "game/app/credits_text.h"
#include "game/app/scene_music.h"
#include "game/app/scene_services.h"
#include "game/world/player_stores.h"

class VYR;
class GameScreen;

// The text broken at spaces so that none of its first `wideLines` lines is wider than `width` in the
// font and none of the others wider than `narrowWidth`; its own line breaks stay. A word wider than
// its line keeps a line of its own.
std::string WrapText(GameScreen& screen, int font, const std::string& text, float width, int wideLines,
                     float narrowWidth);

// A missile kind on sale: its button (drawn with the kind's icons), price and description.
struct MissileOffer {
  int buttonId;
  int kind;
  int price;
  const char* description;
};

inline constexpr MissileOffer MissileOffers[4] = {
    {4, DumbfireMissile, 7500,
     "Dumbfire Missile $7,500\nThis missile flies on a straight trajectory\nand explodes after a few "
     "seconds. "
     "Strong\npower and fast speed."},
    {5, HomingMissile, 20000,
     "Homing Missile $20,000\nThis weapon locks onto an enemy and\nattempts to intercept them. Good "
     "power\nand "
     "speed."},
    {6, SwarmMissile, 25000,
     "Swarming Missile $25,000\nThis weapon will fire a cluster of missiles\nwith random trajectories. Weak "
     "power,\ngood speed, nice coverage."},
    {7, FragMissile, 50000,
     "Frag Missile $50,000\nUpon detonation this warhead fires a wall\nof fragments towards oncoming "
     "enemies.\nVery strong but short range."},
};

namespace shop {
inline constexpr int GoId = 3, PurchaseId = 8;
// "Really quit?" before Escape leaves for the title menu (which starts a new game): its buttons' ids
// and indices, its label and its backing image.
inline constexpr int YesId = 9, NoId = 10;
inline constexpr int YesIndex = 6, NoIndex = 7;
inline constexpr int QuitLabel = 0, QuitWarningLabel = 1, QuitPanel = 2;
inline constexpr int QuantityGroup = 1;
inline constexpr int Quantities[3] = {1, 10, 50};
inline constexpr char WelcomeText[] =
    "Select a missile from\nthe left and the description\nwill appear over here along\nwith a purchase "
    "button.\nALL SALES ARE FINAL!";
}  // namespace shop

class ShopScene final : public Scene {
 public:
  ShopScene(VYR& engine, ShopServices& game);

  HRESULT Initialize() override;
  HRESULT Restore() override;
  HRESULT Invalidate() override;
  HRESULT Render() override;
  HRESULT Destroy() override;
  void OnCommand(int id) override;
  void OnAction(int action, int event) override;

  void Purchase();
  bool QuitAsked() const { return quitAsked_; }
  const std::string& Description() const { return description_; }
  int SelectedKind() const { return selectedKind_; }
  int Music() const { return music_.Stream(); }

 private:
  void SetQuitDialog(bool shown);

  VYR& engine_;
  ShopServices& game_;
  bool quitAsked_ = false;
  int font_ = -1;
  int smallFont_ = -1;  // for a briefing too long for the panel in the shop's own type
  SceneMusic music_;
  std::string description_;
  int selectedKind_ = 0;
  int selectedPrice_ = 0;
};
