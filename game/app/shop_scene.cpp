// The loadout shop.
#include "game/app/shop_scene.h"

#include <cstdio>
#include <string>

#include "engine/frame/vyr.h"
#include "engine/input/input.h"
#include "game/app/game_screen.h"
#include "game/app/scene_music.h"
#include "game/world/asset_names.h"

namespace {
// Runs the shop from a set of GUI widgets and the player's stores. Initialize builds the widgets
// and selects the first missile offer; from then on OnCommand handles button ids, either changing
// the selection, buying, answering the quit dialog or starting another scene. Render draws the
// widgets and then writes the credits, briefing and selected description over them, reading the
// stores anew each frame so that a purchase shows at once. The widgets are addressed by the order
// they were added in, which ties Initialize to the index constants in the header.
constexpr std::uint32_t Black = 0xFF000000u;
constexpr std::uint32_t Panel = 0x88FFFFFFu;
constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr std::uint32_t DialogPanel = 0xE0202020u;

// Where the briefing is drawn in its panel, from its top-left corner, and where it must end: inside
// the panel's right edge and above its foot, and left of the go button (its top at 150) on the lines
// that come down beside it.
constexpr float DetailsX = 75, DetailsY = 260;
// Heights grow upwards here: the briefing starts at 260 and may run down to 55, which leaves it
// 205 units.
constexpr float DetailsRight = 1210, DetailsBottom = 55;
constexpr float GoButtonLeft = 1040, GoButtonTop = 155;

}  // namespace

// Builds each line word by word, measuring the line with the next word added before accepting it.
// The line count runs on across paragraphs, so wideLines covers the first lines of the whole text
// and not of each paragraph.
std::string WrapText(GameScreen& screen, int font, const std::string& text, float width, int wideLines,
                     float narrowWidth) {
  std::string out;
  int lines = 0;
  // Read again for every word, because the width allowed changes as soon as enough lines have been
  // finished.
  const auto widthOf = [&] { return lines < wideLines ? width : narrowWidth; };
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    const std::string paragraph =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string line;
    std::size_t at = 0;
    while (at < paragraph.size()) {
      std::size_t next = paragraph.find(' ', at);
      if (next == std::string::npos) next = paragraph.size();
      const std::string word = paragraph.substr(at, next - at);
      const std::string longer = line.empty() ? word : line + " " + word;
      // An empty line takes its word unmeasured. Without that test a word too wide for the line
      // would put an empty line before itself.
      if (!line.empty() && screen.MeasureText(font, longer).width > widthOf()) {
        out += line + "\n";
        ++lines;
        line = word;
      } else {
        line = longer;
      }
      at = next + 1;
    }
    out += line;
    // The last paragraph gets no line break after it, so the result ends as the text does and an
    // empty text stays empty.
    if (end == std::string::npos) break;
    out += "\n";
    ++lines;
    start = end + 1;
  }
  return out;
}

ShopScene::ShopScene(VYR& engine, ShopServices& game) : Scene(&engine), engine_(engine), game_(game) {}

HRESULT ShopScene::Initialize() {
  vyrLockGuard lock(engine_);
  GameScreen& s = game_.Screen();
  vyrGUI& gui = engine_;
  PlayerStores& stores = game_.State().stores;
  game_.SetSceneName("shop");
  engine_.SetLoadingProgress(0);
  // An index one past the last mission is moved back onto it, for example from 5 to 4 when there
  // are 5 missions, before Render asks for the current mission.
  if (stores.mission == game_.State().MissionCount()) stores.mission = game_.State().MissionCount() - 1;
  const bool kept = game_.KeepCampaign();

  gui.Clear();
  gui.SetEnabled(true);
  gui.SetSounds(asset::HoverSound, "");
  gui.SetSoundsEnabled(true);
  description_ = shop::WelcomeText;
  s.SetConsoleOverlay(false);
  engine_.Bind(1, 0, 0);

  s.FaderTexture(asset::LoadoutPicture);
  s.FaderOpaque();
  engine_.SetLoadingProgress(50);

  font_ = s.CreateFont("Verdana", 25.0f);
  smallFont_ = s.CreateFont("Verdana", 20.0f);
  // Buttons take their index from the order of these calls: go is 0, the missiles 1 to 4, purchase
  // 5, yes 6 and no 7. YesIndex and NoIndex rely on it, so a button added earlier shifts them.
  auto button = [&](float x, float y, float w, float h, int id, const char* normal, const char* hover) {
    gui.AddButton(x, y, w, h, id, engine_.LoadTexture(normal), engine_.LoadTexture(hover));
  };
  // The two panels are images 0 and 1, which makes the dialog's backing image number 2, the value
  // of QuitPanel.
  gui.AddImage(450, 880, 800, 500, -1, Panel);
  gui.AddImage(50, 350, 1175, 300, -1, Panel);
  button(1050, 50, 200, 100, shop::GoId, asset::GoButton, asset::GoButtonHover);
  // The four offers stand in a column 150 units apart, at heights 800, 650, 500 and 350.
  for (int i = 0; i < 4; ++i) {
    const MissileOffer& o = MissileOffers[i];
    button(100, 800.0f - 150.0f * i, 300, 125, o.buttonId, asset::MissileIcons[o.kind],
           asset::MissileIconsHighlighted[o.kind]);
  }
  button(975, 370, 225, 100, shop::PurchaseId, asset::PurchaseButton, asset::PurchaseButtonHover);
  gui.AddRadioButton(700, 510, 32, 32, shop::QuantityGroup, "1 Missile");
  gui.AddRadioButton(700, 469, 32, 32, shop::QuantityGroup, "10 Missiles");
  gui.AddRadioButton(700, 428, 32, 32, shop::QuantityGroup, "50 Missiles");
  // Brings back the lot size stored when the player last left through the go button.
  gui.SelectRadio(shop::QuantityGroup, stores.quantityChoice);
  gui.AddImage(420, 560, 540, 250, -1, DialogPanel);
  gui.AddLabel(620, 535, White, "Really quit?");
  // A kept campaign comes back to this shop from the title menu's Continue.
  gui.AddLabel(445, 480, White,
               kept ? "Continue on the title menu brings you back here."
                    : "Your credits, missiles and mission are lost.");
  button(460, 330, 200, 50, shop::YesId, asset::YesButton, asset::YesButtonHover);
  button(720, 330, 200, 50, shop::NoId, asset::NoButton, asset::NoButtonHover);
  // Hides the dialog's widgets, so it has to come after all of them have been added.
  SetQuitDialog(false);
  engine_.SetLoadingProgress(100);

  music_.Register(engine_, asset::ShopMusic);
  // Selects the first offer just as a click would. selectedPrice_ starts at 0, so without this a
  // purchase made before any choice would cost nothing.
  OnCommand(MissileOffers[0].buttonId);
  return S_OK;
}

HRESULT ShopScene::Render() {
  game_.OnSceneFrame();
  GameScreen& s = game_.Screen();
  s.Begin2D();
  s.FaderUpdate();
  // The panels are drawn before the texts, which would otherwise be covered by them.
  static_cast<vyrGUI&>(engine_).Draw();
  music_.KeepPlaying(engine_);
  const PlayerStores& stores = game_.State().stores;
  // Credits in the style of the prices: with a thousands separator.
  s.DrawText(font_, 500, 850, Black,
             "Your Credits: $" + WithThousands(stores.credits) +
                 "\nMissiles: " + std::to_string(stores.missiles.Count()));
  const Mission& m = game_.State().CurrentMission();
  s.DrawText(font_, 75, 325, Black, m.name + ":");
  // The briefing wraps inside its panel; a long one takes the smaller type to fit.
  const auto wrap = [&](int font) {
    const float lineHeight = s.MeasureText(font, "Ag").height;
    // The lines beside the go button must be narrower, so this counts the whole lines that fit
    // above its top. With a line height of 30, 105 / 30 gives 3 lines of 1135 units, and the rest
    // get 965. A height of 0 would divide by zero, so it gives no wide lines.
    const int wideLines = lineHeight > 0 ? static_cast<int>((DetailsY - GoButtonTop) / lineHeight) : 0;
    return WrapText(s, font, m.details, DetailsRight - DetailsX, wideLines, GoButtonLeft - DetailsX);
  };
  int font = font_;
  std::string details = wrap(font);
  // The text is wrapped again for the smaller font, since its breaks depend on the font's widths.
  // If that font could not be made, the first wrapping stays.
  if (s.MeasureText(font, details).height > DetailsY - DetailsBottom && smallFont_ >= 0) {
    font = smallFont_;
    details = wrap(font);
  }
  s.DrawText(font, DetailsX, DetailsY, Black, details);
  s.DrawText(font_, 500, 730, Black, description_);
  s.DrawConsole();
  return S_OK;
}

HRESULT ShopScene::Restore() {
  game_.Screen().Restore();
  return S_OK;
}

HRESULT ShopScene::Invalidate() {
  game_.Screen().Invalidate();
  return S_OK;
}

// Setting the handles to -1 makes a second call release nothing.
HRESULT ShopScene::Destroy() {
  if (font_ >= 0) game_.Screen().ReleaseFont(font_);
  if (smallFont_ >= 0) game_.Screen().ReleaseFont(smallFont_);
  font_ = -1;
  smallFont_ = -1;
  return S_OK;
}

// The go, yes, no and purchase ids return early; any other id is looked up among the offers, and
// one that matches none leaves the selection as it was.
void ShopScene::OnCommand(int id) {
  if (id == shop::GoId) {
    // Read before the scene changes, because the choice lives in the GUI until it is copied to the
    // stores.
    game_.State().stores.quantityChoice = static_cast<vyrGUI&>(engine_).GetSelectedRadio(shop::QuantityGroup);
    game_.StartScene(SceneKind::Play);
    return;
  }
  if (id == shop::YesId) {
    game_.StartScene(SceneKind::Menu);
    return;
  }
  if (id == shop::NoId) {
    SetQuitDialog(false);
    return;
  }
  if (id == shop::PurchaseId) {
    Purchase();
    return;
  }
  for (const MissileOffer& o : MissileOffers) {
    if (o.buttonId == id) {
      description_ = o.description;
      selectedKind_ = o.kind;
      selectedPrice_ = o.price;
    }
  }
}

void ShopScene::Purchase() {
  const int choice = static_cast<vyrGUI&>(engine_).GetSelectedRadio(shop::QuantityGroup);
  // Radio buttons 0, 1 and 2 stand for 1, 10 and 50 missiles. Two fifties would need two
  // purchases; 10 homing missiles at 20000 cost 200000.
  const int n = choice == 1 ? 10 : choice == 2 ? 50 : 1;
  const int cost = n * selectedPrice_;
  PlayerStores& stores = game_.State().stores;
  // Refused before anything is changed, so a purchase is made whole or not at all. Credits equal
  // to the cost are enough.
  if (stores.credits < cost) {
    game_.PlayOutSound();
    return;
  }
  if (!game_.State().cheats.unlimitedCredits) stores.credits -= cost;
  stores.missiles.Add(selectedKind_, n);
  game_.PlayBuySound();
}

// Escape asks first: the title menu starts a new game, and the campaign so far would be lost.
void ShopScene::OnAction(int, int event) {
  // Initialize binds a single action, so its number need not be checked. Acting on the press alone
  // keeps the release from undoing it, and a second press closes the dialog.
  if (event == INPUT_PRESSED) SetQuitDialog(!quitAsked_);
}

// Keeps quitAsked_ and the visible widgets in step; change the dialog through this method alone,
// or the next Escape toggles the wrong way.
void ShopScene::SetQuitDialog(bool shown) {
  vyrGUI& gui = engine_;
  quitAsked_ = shown;
  ShowImage(gui, shop::QuitPanel, shown);
  ShowLabel(gui, shop::QuitLabel, shown);
  ShowLabel(gui, shop::QuitWarningLabel, shown);
  ShowButton(gui, shop::YesIndex, shown);
  ShowButton(gui, shop::NoIndex, shown);
  // The quantity buttons sit where the dialog shows.
  for (int i = 0; i < 3; ++i) ShowRadioButton(gui, i, !shown);
}
