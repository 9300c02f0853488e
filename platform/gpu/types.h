// Codes and plain records of the GPU device layer: formats, states, vertex formats, lights, materials,
// presentation parameters. Stands in for the fixed-function device vocabulary the engine was written
// against; numeric values are the historical ones since they reach settings files and the log.
#pragma once

#include <cstdint>

#include "platform/system/math_types.h"
#include "platform/system/result.h"

namespace platform::window {
class Window;
}

namespace platform::gpu {

// ---- Results -------------------------------------------------------------------------------------
// Device results beside the general ones of platform/system/result.h.
inline constexpr HRESULT DeviceLost = static_cast<HRESULT>(0x88760868u);
inline constexpr HRESULT DeviceNotReset = static_cast<HRESULT>(0x88760869u);
inline constexpr HRESULT NotAvailable = static_cast<HRESULT>(0x8876086Au);
inline constexpr HRESULT InvalidCall = static_cast<HRESULT>(0x8876086Cu);
inline constexpr HRESULT OutOfVideoMemory = static_cast<HRESULT>(0x8876017Cu);
inline constexpr HRESULT DriverInternalError = static_cast<HRESULT>(0x88760827u);
inline constexpr HRESULT InvalidDevice = static_cast<HRESULT>(0x88760866u);

// ---- Pixel formats -------------------------------------------------------------------------------
using Format = std::uint32_t;

constexpr std::uint32_t MakeFourCC(char a, char b, char c, char d) {
  return std::uint32_t(std::uint8_t(a)) | (std::uint32_t(std::uint8_t(b)) << 8) |
         (std::uint32_t(std::uint8_t(c)) << 16) | (std::uint32_t(std::uint8_t(d)) << 24);
}

namespace fmt {
inline constexpr Format Unknown = 0;
inline constexpr Format R8G8B8 = 20;
inline constexpr Format A8R8G8B8 = 21;
inline constexpr Format X8R8G8B8 = 22;
inline constexpr Format R5G6B5 = 23;
inline constexpr Format X1R5G5B5 = 24;
inline constexpr Format A1R5G5B5 = 25;
inline constexpr Format A4R4G4B4 = 26;
inline constexpr Format A8 = 28;
inline constexpr Format X4R4G4B4 = 30;
inline constexpr Format A8B8G8R8 = 32;
inline constexpr Format X8B8G8R8 = 33;
inline constexpr Format L8 = 50;
inline constexpr Format A8L8 = 51;
inline constexpr Format D16Lockable = 70;
inline constexpr Format D32 = 71;
inline constexpr Format D15S1 = 73;
inline constexpr Format D24S8 = 75;
inline constexpr Format D24X8 = 77;
inline constexpr Format D24X4S4 = 79;
inline constexpr Format D16 = 80;
inline constexpr Format D24FS8 = 83;
inline constexpr Format Index16 = 101;
inline constexpr Format Index32 = 102;
inline constexpr Format Dxt1 = MakeFourCC('D', 'X', 'T', '1');
inline constexpr Format Dxt2 = MakeFourCC('D', 'X', 'T', '2');
inline constexpr Format Dxt3 = MakeFourCC('D', 'X', 'T', '3');
inline constexpr Format Dxt4 = MakeFourCC('D', 'X', 'T', '4');
inline constexpr Format Dxt5 = MakeFourCC('D', 'X', 'T', '5');
}  // namespace fmt

// Bytes per pixel of an uncompressed colour format (0 for compressed, depth or unknown ones).
unsigned BytesPerPixel(Format format);
bool IsCompressed(Format format);
bool IsDepthFormat(Format format);
// Bytes of one row (one row of 4x4 blocks for compressed formats) and of a whole level.
unsigned RowPitch(Format format, unsigned width);
unsigned LevelSize(Format format, unsigned width, unsigned height);
// Short name for log lines ("A8R8G8B8", "DXT1" ...); "UNKNOWN" for codes this layer does not know.
const char* FormatName(Format format);

// ---- Device kinds, pools, usage, locks -----------------------------------------------------------
enum class DeviceType : std::uint32_t { Hal = 1, Reference = 2, Software = 3 };

enum class Pool : std::uint32_t { Default = 0, Managed = 1, SystemMem = 2, Scratch = 3 };

namespace usage {
inline constexpr std::uint32_t RenderTarget = 0x1;
inline constexpr std::uint32_t DepthStencil = 0x2;
inline constexpr std::uint32_t WriteOnly = 0x8;
inline constexpr std::uint32_t SoftwareProcessing = 0x10;
inline constexpr std::uint32_t Points = 0x40;
inline constexpr std::uint32_t Dynamic = 0x200;
inline constexpr std::uint32_t AutoGenMipMap = 0x400;
}  // namespace usage

namespace lock {
inline constexpr std::uint32_t ReadOnly = 0x10;
inline constexpr std::uint32_t NoSysLock = 0x800;
inline constexpr std::uint32_t NoOverwrite = 0x1000;
inline constexpr std::uint32_t Discard = 0x2000;
inline constexpr std::uint32_t DoNotWait = 0x4000;
inline constexpr std::uint32_t NoDirtyUpdate = 0x8000;
}  // namespace lock

// Behaviour flags given at device creation.
namespace create {
inline constexpr std::uint32_t FpuPreserve = 0x2;
inline constexpr std::uint32_t MultiThreaded = 0x4;
inline constexpr std::uint32_t PureDevice = 0x10;
inline constexpr std::uint32_t SoftwareVertexProcessing = 0x20;
inline constexpr std::uint32_t HardwareVertexProcessing = 0x40;
inline constexpr std::uint32_t MixedVertexProcessing = 0x80;
}  // namespace create

namespace clear {
inline constexpr std::uint32_t Target = 0x1;
inline constexpr std::uint32_t ZBuffer = 0x2;
inline constexpr std::uint32_t Stencil = 0x4;
}  // namespace clear

enum class SwapEffect : std::uint32_t { Discard = 1, Flip = 2, Copy = 3 };

namespace present {
inline constexpr std::uint32_t IntervalDefault = 0;
inline constexpr std::uint32_t IntervalOne = 1;
inline constexpr std::uint32_t IntervalImmediate = 0x80000000u;
// PresentParameters::flags: the back buffer may be the window's own framebuffer, which saves a
// full-screen copy at every present. The device uses it when the window's surface fits the parameters
// (same size, colour and depth bits, no multisampling, no copy swap) and keeps a buffer of its own
// otherwise. With it the back buffer's contents after a present are undefined for every swap effect, and
// the front buffer can be read only from a window of one buffer, until the next frame draws.
inline constexpr std::uint32_t FlagDrawIntoWindow = 0x100;
}  // namespace present

// Multisample kinds: 0 none, 1 "non-maskable" (quality levels chosen by the driver), 2..16 samples.
using MultiSampleType = std::uint32_t;
inline constexpr MultiSampleType MultiSampleNone = 0;
inline constexpr MultiSampleType MultiSampleNonMaskable = 1;

enum class ResourceType : std::uint32_t {
  Surface = 1,
  Volume = 2,
  Texture = 3,
  VolumeTexture = 4,
  CubeTexture = 5,
  VertexBuffer = 6,
  IndexBuffer = 7
};

enum class CubeFace : std::uint32_t { PositiveX = 0, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };

// ---- Primitives and vertex formats ---------------------------------------------------------------
enum class PrimitiveType : std::uint32_t {
  PointList = 1,
  LineList = 2,
  LineStrip = 3,
  TriangleList = 4,
  TriangleStrip = 5,
  TriangleFan = 6
};

// Flexible vertex format bits. Components are laid out in this order: position (3 floats, or 4 with
// Xyzrhw, plus blend weights), normal, point size, diffuse (ARGB), specular (ARGB), texture sets.
namespace fvf {
inline constexpr std::uint32_t PositionMask = 0x400E;
inline constexpr std::uint32_t Xyz = 0x002;
inline constexpr std::uint32_t Xyzrhw = 0x004;
inline constexpr std::uint32_t Xyzb1 = 0x006;
inline constexpr std::uint32_t Xyzb2 = 0x008;
inline constexpr std::uint32_t Xyzb3 = 0x00A;
inline constexpr std::uint32_t Xyzb4 = 0x00C;
inline constexpr std::uint32_t Xyzb5 = 0x00E;
inline constexpr std::uint32_t Xyzw = 0x4002;
inline constexpr std::uint32_t Normal = 0x010;
inline constexpr std::uint32_t PSize = 0x020;
inline constexpr std::uint32_t Diffuse = 0x040;
inline constexpr std::uint32_t Specular = 0x080;
inline constexpr std::uint32_t TexCountMask = 0xF00;
inline constexpr std::uint32_t TexCountShift = 8;
inline constexpr std::uint32_t Tex1 = 0x100;
inline constexpr std::uint32_t Tex2 = 0x200;
// Per-set coordinate size, two bits per set from bit 16: 0 = 2 floats, 1 = 3, 2 = 4, 3 = 1.
constexpr std::uint32_t TexCoordSize1(int set) {
  return 3u << (set * 2 + 16);
}
constexpr std::uint32_t TexCoordSize3(int set) {
  return 1u << (set * 2 + 16);
}
constexpr std::uint32_t TexCoordSize4(int set) {
  return 2u << (set * 2 + 16);
}

// The engine's three vertices: mesh (position, normal, uv; 32 bytes), text (position, colour, uv;
// 24 bytes) and quad (position, normal, colour, uv; 36 bytes).
inline constexpr std::uint32_t MeshVertex = 0x112;
inline constexpr std::uint32_t TextVertex = 0x142;
inline constexpr std::uint32_t QuadVertex = 0x152;
}  // namespace fvf

// Where each component of a vertex format lies (byte offsets; -1 when absent).
struct VertexLayout {
  std::uint32_t stride = 0;
  int position = -1;
  int positionFloats = 0;  // 3, or 4 for pre-transformed / homogeneous positions
  bool pretransformed = false;
  int blendWeights = 0;
  int normal = -1;
  int pointSize = -1;
  int diffuse = -1;
  int specular = -1;
  int texCoordCount = 0;
  int texCoord[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int texCoordFloats[8] = {};
};

// Decodes a vertex format; false for formats that carry no position.
bool DecodeVertexFormat(std::uint32_t fvf, VertexLayout& out);
// Size in bytes of one vertex of the format (0 when it cannot be decoded).
std::uint32_t VertexSize(std::uint32_t fvf);

// ---- Render states -------------------------------------------------------------------------------
enum class RenderState : std::uint32_t {
  ZEnable = 7,
  FillMode = 8,
  ShadeMode = 9,
  ZWriteEnable = 14,
  AlphaTestEnable = 15,
  LastPixel = 16,
  SrcBlend = 19,
  DestBlend = 20,
  CullMode = 22,
  ZFunc = 23,
  AlphaRef = 24,
  AlphaFunc = 25,
  DitherEnable = 26,
  AlphaBlendEnable = 27,
  FogEnable = 28,
  SpecularEnable = 29,
  FogColor = 34,
  FogTableMode = 35,
  FogStart = 36,    // float bits
  FogEnd = 37,      // float bits
  FogDensity = 38,  // float bits
  RangeFogEnable = 48,
  StencilEnable = 52,
  StencilFail = 53,
  StencilZFail = 54,
  StencilPass = 55,
  StencilFunc = 56,
  StencilRef = 57,
  StencilMask = 58,
  StencilWriteMask = 59,
  TextureFactor = 60,
  Clipping = 136,
  Lighting = 137,
  Ambient = 139,
  FogVertexMode = 140,
  ColorVertex = 141,
  LocalViewer = 142,
  NormalizeNormals = 143,
  DiffuseMaterialSource = 145,
  SpecularMaterialSource = 146,
  AmbientMaterialSource = 147,
  EmissiveMaterialSource = 148,
  PointSize = 154,     // float bits
  PointSizeMin = 155,  // float bits
  PointSpriteEnable = 156,
  MultiSampleAntialias = 161,
  PointSizeMax = 166,  // float bits
  ColorWriteEnable = 168,
  BlendOp = 171,
  ScissorTestEnable = 174,  // drawing and clears stay inside the scissor rectangle
};
inline constexpr std::uint32_t RenderStateCount = 210;

enum class FillMode : std::uint32_t { Point = 1, Wireframe = 2, Solid = 3 };
enum class ShadeMode : std::uint32_t { Flat = 1, Gouraud = 2, Phong = 3 };
// Cull modes name the winding that is culled, as seen on screen (y down): Ccw culls counter-clockwise
// triangles, which makes clockwise triangles the front faces.
enum class CullMode : std::uint32_t { None = 1, Cw = 2, Ccw = 3 };
enum class Blend : std::uint32_t {
  Zero = 1,
  One = 2,
  SrcColor = 3,
  InvSrcColor = 4,
  SrcAlpha = 5,
  InvSrcAlpha = 6,
  DestAlpha = 7,
  InvDestAlpha = 8,
  DestColor = 9,
  InvDestColor = 10,
  SrcAlphaSat = 11,
  BlendFactor = 14,
  InvBlendFactor = 15
};
enum class BlendOp : std::uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };
enum class CmpFunc : std::uint32_t {
  Never = 1,
  Less = 2,
  Equal = 3,
  LessEqual = 4,
  Greater = 5,
  NotEqual = 6,
  GreaterEqual = 7,
  Always = 8
};
enum class FogMode : std::uint32_t { None = 0, Exp = 1, Exp2 = 2, Linear = 3 };
enum class MaterialSource : std::uint32_t { Material = 0, Color1 = 1, Color2 = 2 };
enum class ZBufferType : std::uint32_t { False = 0, True = 1, W = 2 };
enum class StencilOp : std::uint32_t {
  Keep = 1,
  Zero = 2,
  Replace = 3,
  IncrSat = 4,
  DecrSat = 5,
  Invert = 6,
  Incr = 7,
  Decr = 8
};

// Float-valued states travel as their 32-bit patterns.
std::uint32_t FloatBits(float value);
float BitsFloat(std::uint32_t bits);

// ---- Texture stages and samplers -----------------------------------------------------------------
inline constexpr int MaxTextureStages = 8;

enum class TextureStageState : std::uint32_t {
  ColorOp = 1,
  ColorArg1 = 2,
  ColorArg2 = 3,
  AlphaOp = 4,
  AlphaArg1 = 5,
  AlphaArg2 = 6,
  TexCoordIndex = 11,
  TextureTransformFlags = 24,
  ColorArg0 = 26,
  AlphaArg0 = 27,
  ResultArg = 28,
  Constant = 32,
};
inline constexpr std::uint32_t TextureStageStateCount = 33;

enum class TextureOp : std::uint32_t {
  Disable = 1,
  SelectArg1 = 2,
  SelectArg2 = 3,
  Modulate = 4,
  Modulate2x = 5,
  Modulate4x = 6,
  Add = 7,
  AddSigned = 8,
  AddSigned2x = 9,
  Subtract = 10,
  AddSmooth = 11,
  BlendDiffuseAlpha = 12,
  BlendTextureAlpha = 13,
  BlendFactorAlpha = 14,
  BlendCurrentAlpha = 16,
  DotProduct3 = 24,
  MultiplyAdd = 25,
  Lerp = 26,
};

// Stage arguments: a source in the low bits, optionally complemented or alpha-replicated.
namespace ta {
inline constexpr std::uint32_t SelectMask = 0x7;
inline constexpr std::uint32_t Diffuse = 0;
inline constexpr std::uint32_t Current = 1;
inline constexpr std::uint32_t Texture = 2;
inline constexpr std::uint32_t TFactor = 3;
inline constexpr std::uint32_t Specular = 4;
inline constexpr std::uint32_t Temp = 5;
inline constexpr std::uint32_t Constant = 6;
inline constexpr std::uint32_t Complement = 0x10;
inline constexpr std::uint32_t AlphaReplicate = 0x20;
}  // namespace ta

// Texture-coordinate index: the set in the low 16 bits, optional generation mode in the high bits.
namespace tci {
inline constexpr std::uint32_t PassThru = 0x00000;
inline constexpr std::uint32_t CameraSpaceNormal = 0x10000;
inline constexpr std::uint32_t CameraSpacePosition = 0x20000;
inline constexpr std::uint32_t CameraSpaceReflectionVector = 0x30000;
}  // namespace tci

// Texture-transform flags: how many output coordinates, optionally projected.
namespace ttf {
inline constexpr std::uint32_t Disable = 0;
inline constexpr std::uint32_t Count1 = 1;
inline constexpr std::uint32_t Count2 = 2;
inline constexpr std::uint32_t Count3 = 3;
inline constexpr std::uint32_t Count4 = 4;
inline constexpr std::uint32_t Projected = 256;
}  // namespace ttf

enum class SamplerState : std::uint32_t {
  AddressU = 1,
  AddressV = 2,
  AddressW = 3,
  BorderColor = 4,
  MagFilter = 5,
  MinFilter = 6,
  MipFilter = 7,
  MipMapLodBias = 8,  // float bits
  MaxMipLevel = 9,
  MaxAnisotropy = 10,
};
inline constexpr std::uint32_t SamplerStateCount = 14;

enum class TextureAddress : std::uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };
// Texture filters: 0 none (mip filter only), 1 point, 2 linear, 3 anisotropic.
enum class TextureFilter : std::uint32_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3 };

// ---- Transforms, lights, material ----------------------------------------------------------------
enum class TransformState : std::uint32_t {
  View = 2,
  Projection = 3,
  Texture0 = 16,
  Texture1 = 17,
  Texture2 = 18,
  Texture3 = 19,
  Texture4 = 20,
  Texture5 = 21,
  Texture6 = 22,
  Texture7 = 23,
  World = 256,
};

enum class LightType : std::uint32_t { Point = 1, Spot = 2, Directional = 3 };

struct Light {
  LightType type = LightType::Directional;
  ColorValue diffuse{1, 1, 1, 0};
  ColorValue specular{};
  ColorValue ambient{};
  Vec3 position{};
  Vec3 direction{0, 0, 1};
  float range = 0;
  float falloff = 0;
  float attenuation0 = 0;
  float attenuation1 = 0;
  float attenuation2 = 0;
  float theta = 0;  // inner cone angle, radians
  float phi = 0;    // outer cone angle, radians
};
inline constexpr int MaxActiveLights = 8;

struct DeviceMaterial {
  ColorValue diffuse{};
  ColorValue ambient{};
  ColorValue specular{};
  ColorValue emissive{};
  float power = 0;
};

struct Viewport {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0, maxZ = 1;
};

struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// ---- Adapters, modes, presentation ---------------------------------------------------------------
struct DisplayMode {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t refreshRate = 0;
  Format format = fmt::Unknown;
};

struct AdapterIdentifier {
  char driver[512] = {};
  char description[512] = {};
  char deviceName[32] = {};
  std::uint32_t vendorId = 0;
  std::uint32_t deviceId = 0;
};

struct PresentParameters {
  std::uint32_t backBufferWidth = 0;  // 0 in a window: the window's client size
  std::uint32_t backBufferHeight = 0;
  Format backBufferFormat = fmt::Unknown;
  std::uint32_t backBufferCount = 1;
  MultiSampleType multiSampleType = MultiSampleNone;
  std::uint32_t multiSampleQuality = 0;
  SwapEffect swapEffect = SwapEffect::Discard;
  platform::window::Window* deviceWindow = nullptr;
  bool windowed = true;
  bool enableAutoDepthStencil = true;
  Format autoDepthStencilFormat = fmt::D16;
  std::uint32_t flags = 0;
  std::uint32_t fullScreenRefreshRate = 0;
  std::uint32_t presentationInterval = present::IntervalDefault;
};

struct SurfaceDesc {
  Format format = fmt::Unknown;
  ResourceType type = ResourceType::Surface;
  std::uint32_t usage = 0;
  Pool pool = Pool::Default;
  MultiSampleType multiSampleType = MultiSampleNone;
  std::uint32_t multiSampleQuality = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct LockedRect {
  std::int32_t pitch = 0;
  void* bits = nullptr;
};

}  // namespace platform::gpu
