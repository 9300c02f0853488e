// The device capability record: what a device type on an adapter can do, filled from the GL context.
// Stands in for the capability record the engine and the configuration tool read; the bit values are
// the historical ones. It reports only what this layer really does on the current GL driver.
#pragma once

#include <cstdint>

#include "platform/gpu/types.h"

namespace platform::gpu {

namespace devcaps {
// Describes a device as plain data: one record of bit sets and limits, and named bits to test some
// of those sets with. Each namespace numbers its bits by itself, so the same value stands for
// unrelated things, as 0x1 does for Wrap, Dither and Disable, and a mask has meaning only against
// the matching field. Masks and fields are all plain 32-bit integers, so the compiler does not
// notice when a mask is tested against the wrong field.
inline constexpr std::uint32_t ExecuteSystemMemory = 0x10;
inline constexpr std::uint32_t TlVertexSystemMemory = 0x40;
inline constexpr std::uint32_t TextureVideoMemory = 0x200;
inline constexpr std::uint32_t DrawPrimTlVertex = 0x400;
inline constexpr std::uint32_t CanRenderAfterFlip = 0x800;
// Values skip bits, as 0x1000 just before this one, because the numbering is fixed from outside; a
// new name takes its historical bit, not the next free one.
inline constexpr std::uint32_t DrawPrimitives2 = 0x2000;
inline constexpr std::uint32_t DrawPrimitives2Ex = 0x8000;
inline constexpr std::uint32_t HwTransformAndLight = 0x10000;
inline constexpr std::uint32_t HwRasterization = 0x80000;
inline constexpr std::uint32_t PureDevice = 0x100000;
inline constexpr std::uint32_t NPatches = 0x1000000;
}  // namespace devcaps

namespace texcaps {
inline constexpr std::uint32_t Perspective = 0x1;
inline constexpr std::uint32_t Pow2 = 0x2;
inline constexpr std::uint32_t Alpha = 0x4;
inline constexpr std::uint32_t SquareOnly = 0x20;
inline constexpr std::uint32_t TexRepeatNotScaledBySize = 0x40;
inline constexpr std::uint32_t AlphaPalette = 0x80;
// Read together with Pow2: Pow2 alone asks for power-of-two sizes, both bits allow other sizes
// under conditions, and neither means no such limit.
inline constexpr std::uint32_t NonPow2Conditional = 0x100;
inline constexpr std::uint32_t Projected = 0x400;
inline constexpr std::uint32_t CubeMap = 0x800;
inline constexpr std::uint32_t VolumeMap = 0x2000;
inline constexpr std::uint32_t MipMap = 0x4000;
inline constexpr std::uint32_t MipVolumeMap = 0x8000;
inline constexpr std::uint32_t MipCubeMap = 0x10000;
inline constexpr std::uint32_t CubeMapPow2 = 0x20000;
inline constexpr std::uint32_t VolumeMapPow2 = 0x40000;
}  // namespace texcaps

namespace filtercaps {
// Each filter stage has a byte of its own, with point, linear and anisotropic on its lowest three
// bits: MinLinear, 0x200, shifted left by 8 gives MipLinear and by 16 MagLinear. The mip byte has
// no anisotropic bit.
inline constexpr std::uint32_t MinPoint = 0x100;
inline constexpr std::uint32_t MinLinear = 0x200;
inline constexpr std::uint32_t MinAnisotropic = 0x400;
inline constexpr std::uint32_t MipPoint = 0x10000;
inline constexpr std::uint32_t MipLinear = 0x20000;
inline constexpr std::uint32_t MagPoint = 0x1000000;
inline constexpr std::uint32_t MagLinear = 0x2000000;
inline constexpr std::uint32_t MagAnisotropic = 0x4000000;
}  // namespace filtercaps

namespace addresscaps {
inline constexpr std::uint32_t Wrap = 0x1;
inline constexpr std::uint32_t Mirror = 0x2;
inline constexpr std::uint32_t Clamp = 0x4;
inline constexpr std::uint32_t Border = 0x8;
// Not an address mode but the ability to give u and v different ones. It sits between Border and
// MirrorOnce, so a loop that takes the bits for modes has to pass over it.
inline constexpr std::uint32_t IndependentUV = 0x10;
inline constexpr std::uint32_t MirrorOnce = 0x20;
}  // namespace addresscaps

// Texture-operation capabilities: bit (op - 1) for each TextureOp the stages can run.
namespace texopcaps {
// To test an op, shift 1 left by op - 1: Lerp is 0x2000000, bit 25, hence op 26.
inline constexpr std::uint32_t Disable = 0x1;
inline constexpr std::uint32_t SelectArg1 = 0x2;
inline constexpr std::uint32_t SelectArg2 = 0x4;
inline constexpr std::uint32_t Modulate = 0x8;
inline constexpr std::uint32_t Modulate2x = 0x10;
inline constexpr std::uint32_t Modulate4x = 0x20;
inline constexpr std::uint32_t Add = 0x40;
inline constexpr std::uint32_t AddSigned = 0x80;
inline constexpr std::uint32_t AddSigned2x = 0x100;
inline constexpr std::uint32_t Subtract = 0x200;
inline constexpr std::uint32_t AddSmooth = 0x400;
inline constexpr std::uint32_t BlendDiffuseAlpha = 0x800;
inline constexpr std::uint32_t BlendTextureAlpha = 0x1000;
inline constexpr std::uint32_t BlendFactorAlpha = 0x2000;
// This is op 16. Op 15 before it and ops 17 to 23 after it have no name here, so the position in
// this list does not give the op number.
inline constexpr std::uint32_t BlendCurrentAlpha = 0x8000;
inline constexpr std::uint32_t DotProduct3 = 0x800000;
inline constexpr std::uint32_t MultiplyAdd = 0x1000000;
inline constexpr std::uint32_t Lerp = 0x2000000;
}  // namespace texopcaps

namespace vtxpcaps {
inline constexpr std::uint32_t TexGen = 0x1;
inline constexpr std::uint32_t MaterialSource7 = 0x2;
// These bits name kinds of light; how many can be active at once is a separate limit,
// maxActiveLights.
inline constexpr std::uint32_t DirectionalLights = 0x8;
inline constexpr std::uint32_t PositionalLights = 0x10;
inline constexpr std::uint32_t LocalViewer = 0x20;
inline constexpr std::uint32_t Tweening = 0x40;
}  // namespace vtxpcaps

namespace shadecaps {
inline constexpr std::uint32_t ColorGouraudRgb = 0x8;
inline constexpr std::uint32_t SpecularGouraudRgb = 0x200;
inline constexpr std::uint32_t AlphaGouraudBlend = 0x4000;
inline constexpr std::uint32_t FogGouraud = 0x80000;
}  // namespace shadecaps

namespace rastercaps {
inline constexpr std::uint32_t Dither = 0x1;
inline constexpr std::uint32_t ZTest = 0x10;
inline constexpr std::uint32_t FogVertex = 0x80;
inline constexpr std::uint32_t FogTable = 0x100;
inline constexpr std::uint32_t MipMapLodBias = 0x2000;
inline constexpr std::uint32_t ZFog = 0x200000;
inline constexpr std::uint32_t WFog = 0x100000;
inline constexpr std::uint32_t Anisotropy = 0x20000;
inline constexpr std::uint32_t FogRange = 0x10000;
inline constexpr std::uint32_t ScissorTest = 0x1000000;
}  // namespace rastercaps

namespace primcaps {
inline constexpr std::uint32_t MaskZ = 0x2;
inline constexpr std::uint32_t CullNone = 0x10;
inline constexpr std::uint32_t CullCw = 0x20;
inline constexpr std::uint32_t CullCcw = 0x40;
inline constexpr std::uint32_t ColorWriteEnable = 0x80;
inline constexpr std::uint32_t BlendOp = 0x800;
}  // namespace primcaps

// Each member has a default, so a fresh record claims no ability and has limits of zero, though it
// already says Hal.
struct Caps {
  DeviceType deviceType = DeviceType::Hal;
  std::uint32_t adapterOrdinal = 0;
  // The three general words have no masks in this header, nor have presentationIntervals,
  // lineCaps, stencilCaps and the compare and blend fields.
  std::uint32_t caps = 0;
  std::uint32_t caps2 = 0;
  std::uint32_t caps3 = 0;
  std::uint32_t presentationIntervals = 0;
  std::uint32_t devCaps = 0;
  std::uint32_t primitiveMiscCaps = 0;
  std::uint32_t rasterCaps = 0;
  std::uint32_t zCmpCaps = 0;
  std::uint32_t srcBlendCaps = 0;
  std::uint32_t destBlendCaps = 0;
  std::uint32_t alphaCmpCaps = 0;
  std::uint32_t shadeCaps = 0;
  std::uint32_t textureCaps = 0;
  std::uint32_t textureFilterCaps = 0;
  std::uint32_t cubeTextureFilterCaps = 0;
  std::uint32_t textureAddressCaps = 0;
  std::uint32_t lineCaps = 0;
  std::uint32_t maxTextureWidth = 0;
  std::uint32_t maxTextureHeight = 0;
  std::uint32_t maxVolumeExtent = 0;
  std::uint32_t maxTextureRepeat = 0;
  std::uint32_t maxTextureAspectRatio = 0;
  std::uint32_t maxAnisotropy = 0;
  float maxVertexW = 0;
  std::uint32_t stencilCaps = 0;
  // Mask with 0xFFFF before comparing: 0x100008 holds 8 sets, and the higher bit is not part of
  // the count.
  std::uint32_t fvfCaps = 0;  // low 16 bits: texture-coordinate sets per vertex
  std::uint32_t textureOpCaps = 0;
  std::uint32_t maxTextureBlendStages = 0;
  std::uint32_t maxSimultaneousTextures = 0;
  std::uint32_t vertexProcessingCaps = 0;
  std::uint32_t maxActiveLights = 0;
  std::uint32_t maxUserClipPlanes = 0;
  std::uint32_t maxVertexBlendMatrices = 0;
  // The highest usable index and not a count, so 7 would admit eight matrices, 0 to 7.
  std::uint32_t maxVertexBlendMatrixIndex = 0;
  float maxPointSize = 0;
  std::uint32_t maxPrimitiveCount = 0;
  std::uint32_t maxVertexIndex = 0;
  std::uint32_t maxStreams = 0;
  std::uint32_t maxStreamStride = 0;
  std::uint32_t vertexShaderVersion = 0;
  std::uint32_t pixelShaderVersion = 0;
};

}  // namespace platform::gpu
