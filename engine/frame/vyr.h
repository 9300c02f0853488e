// VYR, the engine's application object: where the services meet. A program derives its own
// application class from it, initialises it, hands it the first scene and runs its main loop.
#pragma once

#include <memory>

#include "engine/audio/sound.h"
#include "engine/console/console.h"
#include "engine/frame/ini.h"
#include "engine/frame/locked_data.h"
#include "engine/frame/log.h"
#include "engine/frame/perf_count.h"
#include "engine/frame/scene.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/gui.h"
#include "engine/graphics/texture_pool.h"
#include "engine/input/input.h"

class VYR : public vyrLog,
            public vyrPCount,
            public vyrTexPool,
            public vyrConsole,
            public vyrDInput,
            public vyrCamera,
            public vyrLockedData,
            public vyrDSound,
            public vyrINI,
            public vyrGUI {
 public:
  VYR();
  ~VYR() override;
  VYR(const VYR&) = delete;
  VYR& operator=(const VYR&) = delete;
};
