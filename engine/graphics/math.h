// The engine's vector and matrix operations (platform::gfx: MatrixTranslation, MatrixRotationY,
// MatrixScaling, Vec3TransformCoord, Pi, ...) on its math records: plain functions of values, the
// platform layer's own.
#pragma once

#include "engine/core/math_types.h"
#include "platform/gfx/math.h"
