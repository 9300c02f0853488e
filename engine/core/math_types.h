// The engine's plain vector, matrix and quaternion records (Vec2, Vec3, Vec4, Quaternion, Matrix,
// ArgbColor), the ones its devices take: they are the platform layer's own value types.
#pragma once

#include "platform/system/math_types.h"
