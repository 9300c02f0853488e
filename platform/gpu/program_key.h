// The compact description of fixed-function state that selects a generated GL program, and the GLSL
// generator behind it. Values (matrices, colours, fog distances) are uniforms, not part of the key.
// Internal to platform/gpu (the tests use it too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace platform::gpu::detail {

struct StageKey {
  std::uint8_t colorOp = 0;  // TextureOp; Disable ends the chain
  std::uint8_t colorArg0 = 0, colorArg1 = 0, colorArg2 = 0;
  std::uint8_t alphaOp = 0;
  std::uint8_t alphaArg0 = 0, alphaArg1 = 0, alphaArg2 = 0;
  std::uint8_t texCoordSet = 0;     // vertex texture set read by the stage
  std::uint8_t texGen = 0;          // 0 pass-through, 1 camera normal, 2 camera position, 3 reflection
  std::uint8_t transformCount = 0;  // 0: no texture transform, else the output coordinate count
  std::uint8_t projected = 0;
  std::uint8_t textureKind = 0;   // 0 no texture bound, 1 two-dimensional, 2 cube
  std::uint8_t sourceFloats = 0;  // floats of that vertex texture set, 0 when the vertex has none
  std::uint8_t resultTemp = 0;    // the stage writes the temporary register instead of current
  std::uint8_t pad = 0;
};

struct ProgramKey {
  std::uint8_t hasNormal = 0, hasDiffuse = 0, hasSpecular = 0, hasPointSize = 0, pretransformed = 0;
  std::uint8_t lighting = 0, specular = 0, localViewer = 0, normalizeNormals = 0, colorVertex = 0;
  std::uint8_t diffuseSource = 0, specularSource = 0, ambientSource = 0, emissiveSource = 0;
  std::uint8_t fogEnable = 0, fogTable = 0, fogVertex = 0, rangeFog = 0;
  std::uint8_t alphaFunc = 0;  // 0: no alpha test, else CmpFunc
  std::uint8_t flatShade = 0, pointSprite = 0, stageCount = 0;
  std::uint8_t lights[8] = {};  // 0 off, else LightType
  StageKey stages[8] = {};

  bool operator==(const ProgramKey& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};

struct ProgramKeyHash {
  std::size_t operator()(const ProgramKey& key) const;
};

// GLSL 3.30 sources of the program for the key. Attribute locations: 0 position, 2 normal, 3 point
// size, 4 diffuse, 5 specular, 6 + n texture set n; the fragment output is fragColor.
void GenerateProgramSource(const ProgramKey& key, std::string& vertexSource, std::string& fragmentSource);

inline constexpr int AttribPosition = 0;
inline constexpr int AttribNormal = 2;
inline constexpr int AttribPointSize = 3;
inline constexpr int AttribDiffuse = 4;
inline constexpr int AttribSpecular = 5;
inline constexpr int AttribTexCoord0 = 6;

}  // namespace platform::gpu::detail
