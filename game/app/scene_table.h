// The one place that builds the game's scenes: a scene of each kind, handed the engine and the
// services that scene uses.
#pragma once

#include <memory>

#include "game/app/scene_services.h"

class GameApp;
class Scene;

std::unique_ptr<Scene> MakeScene(GameApp& app, SceneKind kind);
