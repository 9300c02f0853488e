// The scene table.
#include "game/app/scene_table.h"

#include "game/app/game_app.h"
#include "game/app/menu_scene.h"
#include "game/app/play_scene.h"
#include "game/app/shop_scene.h"
#include "game/app/victory_scene.h"

// Maps a SceneKind to a newly made scene owned by the caller, passing app twice, as the engine and
// as the scene's services; a value outside the four cases gives null.
std::unique_ptr<Scene> MakeScene(GameApp& app, SceneKind kind) {
  switch (kind) {
    case SceneKind::Menu:
      return std::make_unique<MenuScene>(app, app);
    case SceneKind::Shop:
      return std::make_unique<ShopScene>(app, app);
    case SceneKind::Play:
      return std::make_unique<PlayScene>(app, app);
    case SceneKind::Victory:
      return std::make_unique<VictoryScene>(app, app);
  }
  return nullptr;
}
