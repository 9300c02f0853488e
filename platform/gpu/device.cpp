// The device over OpenGL 3.3 core: creation, presentation and loss, framebuffers, state tracking,
// the program cache and the draws. Not offered: several streams, vertex blending, user clip planes,
// programmable shaders, volume textures.
#include "platform/gpu/device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gpu/core.h"
#include "platform/gpu/gl_api.h"
#include "platform/gpu/pixel_formats.h"
#include "platform/window/window.h"

namespace platform::gpu {

using namespace detail;

namespace {

// ---- Matrices (row vectors: p' = p * M) ----

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] =
          a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

void Store(const Matrix& m, float out[16]) {
  std::memcpy(out, m.m, sizeof(float) * 16);
}

// Inverse of the upper 3x3 of m, row-major; the identity when m is singular.
void Inverse3(const Matrix& m, float out[9]) {
  const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
  const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
  const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float det = a * A + b * B + c * C;
  if (std::fabs(det) < 1e-30f) {
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(out, identity, sizeof identity);
    return;
  }
  const float s = 1.0f / det;
  out[0] = A * s;
  out[1] = -(b * i - c * h) * s;
  out[2] = (b * f - c * e) * s;
  out[3] = B * s;
  out[4] = (a * i - c * g) * s;
  out[5] = -(a * f - c * d) * s;
  out[6] = C * s;
  out[7] = -(a * h - b * g) * s;
  out[8] = (a * e - b * d) * s;
}

void TransformPoint(const Matrix& m, const Vec3& p, float out[3]) {
  for (int j = 0; j < 3; ++j) out[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
}

void TransformDirection(const Matrix& m, const Vec3& v, float out[3]) {
  for (int j = 0; j < 3; ++j) out[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j];
  const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  if (length > 0)
    for (int j = 0; j < 3; ++j) out[j] /= length;
}

void ArgbToFloats(std::uint32_t argb, float out[4]) {
  out[0] = ((argb >> 16) & 0xFF) / 255.0f;
  out[1] = ((argb >> 8) & 0xFF) / 255.0f;
  out[2] = (argb & 0xFF) / 255.0f;
  out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

// ---- GL enums of states ----

GLenum GlCompare(std::uint32_t f) {
  switch (static_cast<CmpFunc>(f)) {
    case CmpFunc::Never:
      return GL_NEVER;
    case CmpFunc::Less:
      return GL_LESS;
    case CmpFunc::Equal:
      return GL_EQUAL;
    case CmpFunc::LessEqual:
      return GL_LEQUAL;
    case CmpFunc::Greater:
      return GL_GREATER;
    case CmpFunc::NotEqual:
      return GL_NOTEQUAL;
    case CmpFunc::GreaterEqual:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

GLenum GlBlend(std::uint32_t b) {
  switch (static_cast<Blend>(b)) {
    case Blend::Zero:
      return GL_ZERO;
    case Blend::One:
      return GL_ONE;
    case Blend::SrcColor:
      return GL_SRC_COLOR;
    case Blend::InvSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha:
      return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha:
      return GL_DST_ALPHA;
    case Blend::InvDestAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor:
      return GL_DST_COLOR;
    case Blend::InvDestColor:
      return GL_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat:
      return GL_SRC_ALPHA_SATURATE;
    case Blend::BlendFactor:
      return GL_CONSTANT_COLOR;
    case Blend::InvBlendFactor:
      return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
      return GL_ONE;
  }
}

GLenum GlBlendOp(std::uint32_t op) {
  switch (static_cast<BlendOp>(op)) {
    case BlendOp::Subtract:
      return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract:
      return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min:
      return GL_MIN;
    case BlendOp::Max:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

GLenum GlStencilOp(std::uint32_t op) {
  switch (static_cast<StencilOp>(op)) {
    case StencilOp::Zero:
      return GL_ZERO;
    case StencilOp::Replace:
      return GL_REPLACE;
    case StencilOp::IncrSat:
      return GL_INCR;
    case StencilOp::DecrSat:
      return GL_DECR;
    case StencilOp::Invert:
      return GL_INVERT;
    case StencilOp::Incr:
      return GL_INCR_WRAP;
    case StencilOp::Decr:
      return GL_DECR_WRAP;
    default:
      return GL_KEEP;
  }
}

GLenum GlAddress(std::uint32_t a) {
  switch (static_cast<TextureAddress>(a)) {
    case TextureAddress::Mirror:
      return GL_MIRRORED_REPEAT;
    case TextureAddress::Clamp:
      return GL_CLAMP_TO_EDGE;
    case TextureAddress::Border:
      return GL_CLAMP_TO_BORDER;
    case TextureAddress::MirrorOnce:
      return GL_MIRROR_CLAMP_TO_EDGE;
    default:
      return GL_REPEAT;
  }
}

GLenum GlPrimitive(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::PointList:
      return GL_POINTS;
    case PrimitiveType::LineList:
      return GL_LINES;
    case PrimitiveType::LineStrip:
      return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
      return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
      return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
      return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

bool ValidPrimitive(PrimitiveType type) {
  const auto t = static_cast<std::uint32_t>(type);
  return t >= 1 && t <= 6;
}

// ---- Defaults ----

void SetDefaultStates(Core& c) {
  std::fill(std::begin(c.rs), std::end(c.rs), 0u);
  auto rs = [&](RenderState s, std::uint32_t v) { c.rs[static_cast<std::uint32_t>(s)] = v; };
  rs(RenderState::ZEnable, c.params.enableAutoDepthStencil ? 1 : 0);
  rs(RenderState::FillMode, static_cast<std::uint32_t>(FillMode::Solid));
  rs(RenderState::ShadeMode, static_cast<std::uint32_t>(ShadeMode::Gouraud));
  rs(RenderState::ZWriteEnable, 1);
  rs(RenderState::LastPixel, 1);
  rs(RenderState::SrcBlend, static_cast<std::uint32_t>(Blend::One));
  rs(RenderState::DestBlend, static_cast<std::uint32_t>(Blend::Zero));
  rs(RenderState::CullMode, static_cast<std::uint32_t>(CullMode::Ccw));
  rs(RenderState::ZFunc, static_cast<std::uint32_t>(CmpFunc::LessEqual));
  rs(RenderState::AlphaFunc, static_cast<std::uint32_t>(CmpFunc::Always));
  rs(RenderState::FogEnd, FloatBits(1.0f));
  rs(RenderState::FogDensity, FloatBits(1.0f));
  rs(RenderState::StencilFail, static_cast<std::uint32_t>(StencilOp::Keep));
  rs(RenderState::StencilZFail, static_cast<std::uint32_t>(StencilOp::Keep));
  rs(RenderState::StencilPass, static_cast<std::uint32_t>(StencilOp::Keep));
  rs(RenderState::StencilFunc, static_cast<std::uint32_t>(CmpFunc::Always));
  rs(RenderState::StencilMask, 0xFFFFFFFFu);
  rs(RenderState::StencilWriteMask, 0xFFFFFFFFu);
  rs(RenderState::TextureFactor, 0xFFFFFFFFu);
  rs(RenderState::Clipping, 1);
  rs(RenderState::Lighting, 1);
  rs(RenderState::ColorVertex, 1);
  rs(RenderState::LocalViewer, 1);
  rs(RenderState::DiffuseMaterialSource, static_cast<std::uint32_t>(MaterialSource::Color1));
  rs(RenderState::SpecularMaterialSource, static_cast<std::uint32_t>(MaterialSource::Color2));
  rs(RenderState::PointSize, FloatBits(1.0f));
  rs(RenderState::PointSizeMin, FloatBits(1.0f));
  rs(RenderState::PointSizeMax, FloatBits(c.caps.maxPointSize > 0 ? c.caps.maxPointSize : 64.0f));
  rs(RenderState::MultiSampleAntialias, 1);
  rs(RenderState::ColorWriteEnable, 0xF);
  rs(RenderState::BlendOp, static_cast<std::uint32_t>(BlendOp::Add));

  for (unsigned stage = 0; stage < MaxTextureStages; ++stage) {
    auto& t = c.tss[stage];
    std::fill(std::begin(t), std::end(t), 0u);
    t[static_cast<int>(TextureStageState::ColorOp)] =
        static_cast<std::uint32_t>(stage == 0 ? TextureOp::Modulate : TextureOp::Disable);
    t[static_cast<int>(TextureStageState::ColorArg1)] = ta::Texture;
    t[static_cast<int>(TextureStageState::ColorArg2)] = ta::Current;
    t[static_cast<int>(TextureStageState::AlphaOp)] =
        static_cast<std::uint32_t>(stage == 0 ? TextureOp::SelectArg1 : TextureOp::Disable);
    t[static_cast<int>(TextureStageState::AlphaArg1)] = ta::Texture;
    t[static_cast<int>(TextureStageState::AlphaArg2)] = ta::Current;
    t[static_cast<int>(TextureStageState::TexCoordIndex)] = stage;
    t[static_cast<int>(TextureStageState::ColorArg0)] = ta::Current;
    t[static_cast<int>(TextureStageState::AlphaArg0)] = ta::Current;
    t[static_cast<int>(TextureStageState::ResultArg)] = ta::Current;
    auto& s = c.ss[stage];
    std::fill(std::begin(s), std::end(s), 0u);
    s[static_cast<int>(SamplerState::AddressU)] = static_cast<std::uint32_t>(TextureAddress::Wrap);
    s[static_cast<int>(SamplerState::AddressV)] = static_cast<std::uint32_t>(TextureAddress::Wrap);
    s[static_cast<int>(SamplerState::AddressW)] = static_cast<std::uint32_t>(TextureAddress::Wrap);
    s[static_cast<int>(SamplerState::MagFilter)] = static_cast<std::uint32_t>(TextureFilter::Point);
    s[static_cast<int>(SamplerState::MinFilter)] = static_cast<std::uint32_t>(TextureFilter::Point);
    s[static_cast<int>(SamplerState::MipFilter)] = static_cast<std::uint32_t>(TextureFilter::None);
    s[static_cast<int>(SamplerState::MaxAnisotropy)] = 1;
    c.textures[stage] = nullptr;
    c.textureMatrix[stage] = Matrix{};
  }
  c.world = c.view = c.projection = Matrix{};
  c.material = DeviceMaterial{};
  for (unsigned i = 0; i < MaxActiveLights; ++i) {
    c.lights[i] = Light{};
    c.lightEnabled[i] = false;
  }
  c.fvf = 0;
  c.layout = VertexLayout{};
  c.stream = nullptr;
  c.streamOffset = c.streamStride = 0;
  c.indices = nullptr;
  c.renderTarget = c.backBuffer.get();
  c.depthSurface = c.autoDepth.get();
  c.viewport = Viewport{0, 0, c.params.backBufferWidth, c.params.backBufferHeight, 0.0f, 1.0f};
  c.keyDirty = true;
  c.glDirty = dirty::All;
  c.samplerDirty = c.textureDirty = 0xFF;
  c.derivedTransformsDirty = c.derivedLightsDirty = true;
  for (auto& v : c.versions) ++v;
  ++c.vaoGeneration;
}

// ---- Framebuffers ----

GLuint FramebufferFor(Core& c, const Surface* colour, const Surface* depth);

// Whether the current target stores its rows bottom first: the window's framebuffer.
bool RowsBottomFirst(const Core& c) {
  return c.backInWindow && c.renderTarget == c.backBuffer.get();
}

// The GL row where a band of `height` rows starting `top` rows from the target's top begins.
GLint TargetRowY(const Core& c, std::uint32_t top, std::uint32_t height) {
  if (!RowsBottomFirst(c)) return static_cast<GLint>(top);
  return static_cast<GLint>(c.params.backBufferHeight) - static_cast<GLint>(top) - static_cast<GLint>(height);
}

GLuint MakeRenderbuffer(GLenum internalFormat, unsigned width, unsigned height, int samples) {
  GLuint rb = 0;
  gl.GenRenderbuffers(1, &rb);
  gl.BindRenderbuffer(GL_RENDERBUFFER, rb);
  if (samples > 1)
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, static_cast<GLsizei>(width),
                                      static_cast<GLsizei>(height));
  else
    gl.RenderbufferStorage(GL_RENDERBUFFER, internalFormat, static_cast<GLsizei>(width),
                           static_cast<GLsizei>(height));
  gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  return rb;
}

int SamplesOf(const Core& c) {
  const auto type = c.params.multiSampleType;
  if (type == MultiSampleNone) return 0;
  if (type == MultiSampleNonMaskable) {
    const auto q = c.params.multiSampleQuality;
    return q < c.sampleCounts.size() ? c.sampleCounts[q] : 0;
  }
  return static_cast<int>(type);
}

// Bits of depth and stencil a depth format asks for.
void DepthBitsOf(Format format, int& depth, int& stencil) {
  depth = stencil = 0;
  switch (format) {
    case fmt::D16:
    case fmt::D16Lockable:
      depth = 16;
      break;
    case fmt::D15S1:
      depth = 15;
      stencil = 1;
      break;
    case fmt::D24X8:
      depth = 24;
      break;
    case fmt::D24X4S4:
      depth = 24;
      stencil = 4;
      break;
    case fmt::D24S8:
    case fmt::D24FS8:
      depth = 24;
      stencil = 8;
      break;
    case fmt::D32:
      depth = 32;
      break;
    default:
      depth = 1000;  // nothing the window has
      break;
  }
}

// Whether the window's own framebuffer can be the back buffer: asked for, no copy swap, no
// multisampling, the window's size, and a surface with the colour and depth bits the parameters need.
bool WindowCanHoldBackBuffer(Core& c, int samples) {
  const PresentParameters& p = c.params;
  if (!(p.flags & present::FlagDrawIntoWindow) || !gl.ClipControl || p.swapEffect == SwapEffect::Copy ||
      samples > 1 || !p.enableAutoDepthStencil)
    return false;
  if (p.backBufferFormat != fmt::X8R8G8B8 && p.backBufferFormat != fmt::A8R8G8B8) return false;
  int drawableWidth = 0, drawableHeight = 0;
  SDL_GL_GetDrawableSize(c.window->Native(), &drawableWidth, &drawableHeight);
  if (static_cast<unsigned>(drawableWidth) != p.backBufferWidth ||
      static_cast<unsigned>(drawableHeight) != p.backBufferHeight)
    return false;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint doubleBuffered = 0, windowSamples = 0;
  gl.GetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
  gl.GetIntegerv(GL_SAMPLES, &windowSamples);
  c.windowDoubleBuffered = doubleBuffered != 0;
  const GLenum colour = doubleBuffered ? GL_BACK_LEFT : GL_FRONT_LEFT;
  const auto bits = [](GLenum attachment, GLenum size) {
    GLint value = 0;
    gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, size, &value);
    return value;
  };
  const GLint red = bits(colour, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE),
              green = bits(colour, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE),
              blue = bits(colour, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE),
              alpha = bits(colour, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE),
              depth = bits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE),
              stencil = bits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE);
  if (gl.GetError() != GL_NO_ERROR) return false;
  int needDepth = 0, needStencil = 0;
  DepthBitsOf(p.autoDepthStencilFormat, needDepth, needStencil);
  const int needAlpha = p.backBufferFormat == fmt::A8R8G8B8 ? 8 : 0;
  return windowSamples == 0 && red == 8 && green == 8 && blue == 8 && alpha >= needAlpha &&
         depth >= needDepth && stencil >= needStencil;
}

// The front buffer: the last presented image, single-sampled, of the back buffer's format.
void CreateFrontBuffer(Core& c, GLenum colourFormat) {
  c.frontRenderbuffer = MakeRenderbuffer(colourFormat, c.params.backBufferWidth, c.params.backBufferHeight, 0);
  gl.GenFramebuffers(1, &c.frontFbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, c.frontFbo);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c.frontRenderbuffer);
  gl.ClearColor(0, 0, 0, 1);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  c.boundFramebuffer = 0;
  c.glDirty |= dirty::Framebuffer | dirty::Raster;
}

HRESULT CreateBackBuffer(Core& c, const std::shared_ptr<Core>& self) {
  const unsigned w = c.params.backBufferWidth, h = c.params.backBufferHeight;
  const int samples = SamplesOf(c);
  const GLenum colourFormat = GlBackBufferFormatOf(c.params.backBufferFormat);
  c.backInWindow = WindowCanHoldBackBuffer(c, samples);
  SurfaceDesc desc;
  desc.format = c.params.backBufferFormat;
  desc.usage = usage::RenderTarget;
  desc.pool = Pool::Default;
  desc.multiSampleType = c.params.multiSampleType;
  desc.multiSampleQuality = c.params.multiSampleQuality;
  desc.width = w;
  desc.height = h;
  c.backBuffer = Access::MakeSurface(self, desc);
  if (!c.backInWindow) Access::SetRenderbuffer(*c.backBuffer, MakeRenderbuffer(colourFormat, w, h, samples));
  if (c.params.enableAutoDepthStencil) {
    SurfaceDesc depth = desc;
    depth.format = c.params.autoDepthStencilFormat;
    depth.usage = usage::DepthStencil;
    c.autoDepth = Access::MakeSurface(self, depth);
    if (!c.backInWindow)
      Access::SetRenderbuffer(*c.autoDepth, MakeRenderbuffer(GlDepthFormatOf(depth.format), w, h, samples));
  }
  if (c.backInWindow) {
    c.boundFramebuffer = 0;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    c.glDirty |= dirty::Framebuffer | dirty::Raster;
  } else {
    CreateFrontBuffer(c, colourFormat);
  }
  return gl.GetError() == GL_NO_ERROR ? S_OK : OutOfVideoMemory;
}

// The back buffer moves out of the window into buffers of the device's own, with the picture and depth
// drawn so far, for a pairing the window's framebuffer cannot give (the back buffer with another depth
// surface, or the automatic depth surface with another target). It stays out until the next reset.
void LeaveWindow(Core& c) {
  const unsigned w = c.params.backBufferWidth, h = c.params.backBufferHeight;
  const GLenum colourFormat = GlBackBufferFormatOf(c.params.backBufferFormat);
  c.backInWindow = false;
  Access::SetRenderbuffer(*c.backBuffer, MakeRenderbuffer(colourFormat, w, h, 0));
  if (c.autoDepth)
    Access::SetRenderbuffer(*c.autoDepth,
                            MakeRenderbuffer(GlDepthFormatOf(c.params.autoDepthStencilFormat), w, h, 0));
  CreateFrontBuffer(c, colourFormat);
  const GLuint fbo = FramebufferFor(c, c.backBuffer.get(), c.autoDepth.get());
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.DepthMask(GL_TRUE);
  gl.StencilMask(0xFFFFFFFFu);
  const GLint iw = static_cast<GLint>(w), ih = static_cast<GLint>(h);
  // Rows turn from bottom first to top first. Depth goes across only where the formats match exactly.
  gl.BlitFramebuffer(0, ih, iw, 0, 0, 0, iw, ih, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (c.autoDepth) {
    gl.BlitFramebuffer(0, ih, iw, 0, 0, 0, iw, ih, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    gl.GetError();
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  c.boundFramebuffer = fbo;
  c.glDirty |= dirty::All;
  ++c.versions[GroupViewport];
}

void DestroyBackBuffer(Core& c) {
  ++c.writes;  // a new back buffer holds no clear of its own yet
  if (c.frameFence) gl.DeleteSync(static_cast<GLsync>(c.frameFence));
  c.frameFence = nullptr;
  for (auto& [key, fbo] : c.framebuffers) gl.DeleteFramebuffers(1, &fbo);
  c.framebuffers.clear();
  c.boundFramebuffer = 0;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  c.renderTarget = nullptr;
  c.depthSurface = nullptr;
  c.backBuffer.reset();
  c.autoDepth.reset();
  if (c.frontFbo) gl.DeleteFramebuffers(1, &c.frontFbo);
  if (c.frontRenderbuffer) gl.DeleteRenderbuffers(1, &c.frontRenderbuffer);
  c.frontFbo = c.frontRenderbuffer = 0;
}

void AttachColour(const Surface* colour) {
  if (!colour) return;
  const BaseTexture* container = colour->GetContainer();
  if (container) {
    GLenum target = GL_TEXTURE_2D;
    if (container->GetType() == ResourceType::CubeTexture)
      target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + Access::Face(*colour);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, Access::TextureName(*container),
                            static_cast<GLint>(Access::Level(*colour)));
  } else {
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                               Access::Renderbuffer(*colour));
  }
}

GLuint FramebufferFor(Core& c, const Surface* colour, const Surface* depth) {
  if (c.backInWindow && (colour == c.backBuffer.get() || (depth && depth == c.autoDepth.get()))) {
    if (colour == c.backBuffer.get() && (!depth || depth == c.autoDepth.get())) return 0;
    LeaveWindow(c);
  }
  const auto key = std::make_pair(colour, depth);
  auto it = c.framebuffers.find(key);
  if (it != c.framebuffers.end()) return it->second;
  GLuint fbo = 0;
  gl.GenFramebuffers(1, &fbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  AttachColour(colour);
  if (depth) {
    SurfaceDesc d;
    depth->GetDesc(d);
    const GLenum attachment = (d.format == fmt::D16 || d.format == fmt::D16Lockable ||
                               d.format == fmt::D24X8 || d.format == fmt::D32)
                                  ? GL_DEPTH_ATTACHMENT
                                  : GL_DEPTH_STENCIL_ATTACHMENT;
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, Access::Renderbuffer(*depth));
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // A depth surface that does not fit the target (other sample count): draw without depth.
      std::fprintf(stderr, "gpu: depth surface does not fit the render target; drawing without depth\n");
      gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
    }
  }
  c.framebuffers[key] = fbo;
  c.boundFramebuffer = fbo;
  return fbo;
}

void ApplyFramebuffer(Core& c) {
  const GLuint fbo = FramebufferFor(c, c.renderTarget, c.depthSurface);
  if (c.boundFramebuffer != fbo) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    c.boundFramebuffer = fbo;
  }
}

void TargetSize(const Core& c, unsigned& width, unsigned& height) {
  width = height = 0;
  if (!c.renderTarget) return;
  SurfaceDesc d;
  c.renderTarget->GetDesc(d);
  width = d.width;
  height = d.height;
}

// ---- Fixed GL state ----

void ApplyGlState(Core& c) {
  std::uint32_t d = c.glDirty;
  if (!d) return;
  auto rs = [&](RenderState s) { return c.rs[static_cast<std::uint32_t>(s)]; };
  if (d & dirty::Framebuffer) {
    ApplyFramebuffer(c);
    d |= c.glDirty;  // a back buffer that left the window needs every state again
  }
  // The window's framebuffer always has depth; with no depth surface set, it is left alone.
  const bool noDepth = c.backInWindow && !c.depthSurface && c.renderTarget == c.backBuffer.get();
  if (d & dirty::Depth) {
    if (rs(RenderState::ZEnable) && !noDepth)
      gl.Enable(GL_DEPTH_TEST);
    else
      gl.Disable(GL_DEPTH_TEST);
    gl.DepthFunc(GlCompare(rs(RenderState::ZFunc)));
    gl.DepthMask(rs(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
  }
  if (d & dirty::Blend) {
    if (rs(RenderState::AlphaBlendEnable))
      gl.Enable(GL_BLEND);
    else
      gl.Disable(GL_BLEND);
    gl.BlendFunc(GlBlend(rs(RenderState::SrcBlend)), GlBlend(rs(RenderState::DestBlend)));
    gl.BlendEquation(GlBlendOp(rs(RenderState::BlendOp)));
  }
  if (d & dirty::Raster) {
    // Rows stored bottom first are drawn with the clip origin at the upper left, which mirrors the
    // picture, the winding and the rasteriser's edge rule together; what comes out matches the rows
    // stored top first.
    if (gl.ClipControl) gl.ClipControl(RowsBottomFirst(c) ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    switch (static_cast<CullMode>(rs(RenderState::CullMode))) {
      case CullMode::Cw:
        gl.Enable(GL_CULL_FACE);
        gl.CullFace(GL_FRONT);
        break;
      case CullMode::Ccw:
        gl.Enable(GL_CULL_FACE);
        gl.CullFace(GL_BACK);
        break;
      default:
        gl.Disable(GL_CULL_FACE);
        break;
    }
    switch (static_cast<FillMode>(rs(RenderState::FillMode))) {
      case FillMode::Point:
        gl.PolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        break;
      case FillMode::Wireframe:
        gl.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
      default:
        gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    }
    if (rs(RenderState::DitherEnable))
      gl.Enable(GL_DITHER);
    else
      gl.Disable(GL_DITHER);
    if (rs(RenderState::MultiSampleAntialias))
      gl.Enable(GL_MULTISAMPLE);
    else
      gl.Disable(GL_MULTISAMPLE);
    const std::uint32_t mask = rs(RenderState::ColorWriteEnable);
    gl.ColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    gl.Disable(GL_SCISSOR_TEST);
  }
  if (d & dirty::Stencil) {
    if (rs(RenderState::StencilEnable) && !noDepth)
      gl.Enable(GL_STENCIL_TEST);
    else
      gl.Disable(GL_STENCIL_TEST);
    gl.StencilFunc(GlCompare(rs(RenderState::StencilFunc)), static_cast<GLint>(rs(RenderState::StencilRef)),
                   rs(RenderState::StencilMask));
    gl.StencilOp(GlStencilOp(rs(RenderState::StencilFail)), GlStencilOp(rs(RenderState::StencilZFail)),
                 GlStencilOp(rs(RenderState::StencilPass)));
    gl.StencilMask(rs(RenderState::StencilWriteMask));
  }
  if (d & dirty::Viewport) {
    gl.Viewport(static_cast<GLint>(c.viewport.x), TargetRowY(c, c.viewport.y, c.viewport.height),
                static_cast<GLsizei>(c.viewport.width), static_cast<GLsizei>(c.viewport.height));
    gl.DepthRange(c.viewport.minZ, c.viewport.maxZ);
  }
  c.glDirty = 0;
}

void ApplySamplers(Core& c) {
  std::uint32_t pending = c.samplerDirty;
  c.samplerDirty = 0;
  while (pending) {
    const unsigned stage = static_cast<unsigned>(__builtin_ctz(pending));
    pending &= pending - 1;
    const auto& s = c.ss[stage];
    const GLuint sampler = c.samplers[stage];
    const auto mag = static_cast<TextureFilter>(s[static_cast<int>(SamplerState::MagFilter)]);
    const auto min = static_cast<TextureFilter>(s[static_cast<int>(SamplerState::MinFilter)]);
    const auto mip = static_cast<TextureFilter>(s[static_cast<int>(SamplerState::MipFilter)]);
    gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                         mag == TextureFilter::Point ? GL_NEAREST : GL_LINEAR);
    const bool linear = min != TextureFilter::Point && min != TextureFilter::None;
    GLenum minFilter = linear ? GL_LINEAR : GL_NEAREST;
    if (mip == TextureFilter::Point)
      minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mip == TextureFilter::Linear || mip == TextureFilter::Anisotropic)
      minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                         static_cast<GLint>(GlAddress(s[static_cast<int>(SamplerState::AddressU)])));
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                         static_cast<GLint>(GlAddress(s[static_cast<int>(SamplerState::AddressV)])));
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_R,
                         static_cast<GLint>(GlAddress(s[static_cast<int>(SamplerState::AddressW)])));
    float border[4];
    ArgbToFloats(s[static_cast<int>(SamplerState::BorderColor)], border);
    gl.SamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    gl.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS,
                         BitsFloat(s[static_cast<int>(SamplerState::MipMapLodBias)]));
    gl.SamplerParameterf(sampler, GL_TEXTURE_MIN_LOD,
                         static_cast<float>(s[static_cast<int>(SamplerState::MaxMipLevel)]));
    if (c.anisotropy) {
      float aniso = 1.0f;
      if (min == TextureFilter::Anisotropic || mag == TextureFilter::Anisotropic)
        aniso = std::clamp(static_cast<float>(s[static_cast<int>(SamplerState::MaxAnisotropy)]), 1.0f,
                           c.maxAnisotropy);
      gl.SamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, aniso);
    }
  }
}

void ApplyTextures(Core& c) {
  std::uint32_t pending = c.textureDirty;
  c.textureDirty = 0;
  while (pending) {
    const unsigned stage = static_cast<unsigned>(__builtin_ctz(pending));
    pending &= pending - 1;
    const BaseTexture* texture = c.textures[stage];
    const GLuint name = texture ? Access::TextureName(*texture) : 0;
    const GLenum target =
        texture && texture->GetType() == ResourceType::CubeTexture ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    if (c.appliedTexture[stage] == name && c.appliedTarget[stage] == target) continue;
    if (c.activeUnit != stage) {
      gl.ActiveTexture(GL_TEXTURE0 + stage);
      c.activeUnit = stage;
    }
    if (c.appliedTexture[stage] != 0 && c.appliedTarget[stage] != target)
      gl.BindTexture(c.appliedTarget[stage], 0);
    gl.BindTexture(target, name);
    c.appliedTexture[stage] = name;
    c.appliedTarget[stage] = target;
  }
}

// ---- Programs ----

void ComputeKey(Core& c, bool points) {
  ProgramKey k;
  auto rs = [&](RenderState s) { return c.rs[static_cast<std::uint32_t>(s)]; };
  const VertexLayout& l = c.layout;
  k.hasNormal = l.normal >= 0;
  k.hasDiffuse = l.diffuse >= 0;
  k.hasSpecular = l.specular >= 0;
  k.hasPointSize = l.pointSize >= 0;
  k.pretransformed = l.pretransformed;
  k.lighting = rs(RenderState::Lighting) && !l.pretransformed;
  k.specular = rs(RenderState::SpecularEnable) != 0;
  if (k.lighting) {
    k.localViewer = rs(RenderState::LocalViewer) != 0;
    k.normalizeNormals = rs(RenderState::NormalizeNormals) != 0;
    k.colorVertex = rs(RenderState::ColorVertex) != 0;
    k.diffuseSource = static_cast<std::uint8_t>(rs(RenderState::DiffuseMaterialSource) & 3);
    k.specularSource = static_cast<std::uint8_t>(rs(RenderState::SpecularMaterialSource) & 3);
    k.ambientSource = static_cast<std::uint8_t>(rs(RenderState::AmbientMaterialSource) & 3);
    k.emissiveSource = static_cast<std::uint8_t>(rs(RenderState::EmissiveMaterialSource) & 3);
    for (unsigned i = 0; i < MaxActiveLights; ++i)
      k.lights[i] = c.lightEnabled[i] ? static_cast<std::uint8_t>(c.lights[i].type) : 0;
  } else {
    k.normalizeNormals = rs(RenderState::NormalizeNormals) != 0 && k.hasNormal;
  }
  if (rs(RenderState::FogEnable)) {
    k.fogEnable = 1;
    k.fogTable = static_cast<std::uint8_t>(rs(RenderState::FogTableMode) & 3);
    if (!k.fogTable) {
      k.fogVertex = static_cast<std::uint8_t>(rs(RenderState::FogVertexMode) & 3);
      k.rangeFog = k.fogVertex && rs(RenderState::RangeFogEnable) != 0;
    }
  }
  if (rs(RenderState::AlphaTestEnable)) {
    const std::uint32_t f = rs(RenderState::AlphaFunc);
    k.alphaFunc = (f >= 1 && f <= 7) ? static_cast<std::uint8_t>(f) : 0;
  }
  k.flatShade = rs(RenderState::ShadeMode) == static_cast<std::uint32_t>(ShadeMode::Flat);
  k.pointSprite = points && rs(RenderState::PointSpriteEnable) != 0;
  int count = 0;
  for (unsigned i = 0; i < MaxTextureStages; ++i) {
    const auto& t = c.tss[i];
    const std::uint32_t colorOp = t[static_cast<int>(TextureStageState::ColorOp)];
    if (colorOp == static_cast<std::uint32_t>(TextureOp::Disable) || colorOp == 0) break;
    StageKey& s = k.stages[i];
    s.colorOp = static_cast<std::uint8_t>(colorOp);
    s.colorArg0 = static_cast<std::uint8_t>(t[static_cast<int>(TextureStageState::ColorArg0)]);
    s.colorArg1 = static_cast<std::uint8_t>(t[static_cast<int>(TextureStageState::ColorArg1)]);
    s.colorArg2 = static_cast<std::uint8_t>(t[static_cast<int>(TextureStageState::ColorArg2)]);
    s.alphaOp = static_cast<std::uint8_t>(t[static_cast<int>(TextureStageState::AlphaOp)]);
    s.alphaArg0 = static_cast<std::uint8_t>(t[static_cast<int>(TextureStageState::AlphaArg0)]);
    s.alphaArg1 = static_cast<std::uint8_t>(t[static_cast<int>(TextureStageState::AlphaArg1)]);
    s.alphaArg2 = static_cast<std::uint8_t>(t[static_cast<int>(TextureStageState::AlphaArg2)]);
    const std::uint32_t index = t[static_cast<int>(TextureStageState::TexCoordIndex)];
    s.texCoordSet = static_cast<std::uint8_t>(index & 7);
    s.texGen = static_cast<std::uint8_t>((index >> 16) & 3);
    const std::uint32_t flags = t[static_cast<int>(TextureStageState::TextureTransformFlags)];
    s.transformCount = static_cast<std::uint8_t>(flags & 7);
    s.projected = (flags & ttf::Projected) != 0;
    const BaseTexture* texture = c.textures[i];
    s.textureKind = texture ? (texture->GetType() == ResourceType::CubeTexture ? 2 : 1) : 0;
    s.sourceFloats =
        static_cast<std::uint8_t>(s.texCoordSet < l.texCoordCount ? l.texCoordFloats[s.texCoordSet] : 0);
    s.resultTemp = (t[static_cast<int>(TextureStageState::ResultArg)] & ta::SelectMask) == ta::Temp;
    ++count;
  }
  k.stageCount = static_cast<std::uint8_t>(count);
  c.lastDrawPoints = points;
  c.keyDirty = false;
  if (c.program && k == c.key) return;
  c.key = k;
  c.program = nullptr;
}

GLuint Compile(GLenum kind, const std::string& source) {
  GLuint shader = gl.CreateShader(kind);
  const char* text = source.c_str();
  gl.ShaderSource(shader, 1, &text, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "gpu: shader compilation failed: %s\n%s\n", log, source.c_str());
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

const char* const UniformNames[UniformCount] = {"uWvp",
                                                "uWv",
                                                "uNormalMatrix",
                                                "uViewport",
                                                "uMaterial",
                                                "uLightDiffuse",
                                                "uLightSpecular",
                                                "uLightAmbient",
                                                "uLightPosition",
                                                "uLightDirection",
                                                "uLightAttenuation",
                                                "uLightSpot",
                                                "uFogParams",
                                                "uFogColor",
                                                "uFogW",
                                                "uTexMatrix",
                                                "uPointSize",
                                                "uTFactor",
                                                "uStageConstant",
                                                "uAlphaRef"};

Program* BuildProgram(Core& c, const ProgramKey& key) {
  auto found = c.programs.find(key);
  if (found != c.programs.end()) return found->second.get();
  std::string vertexSource, fragmentSource;
  GenerateProgramSource(key, vertexSource, fragmentSource);
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
  if (!vs || !fs) {
    if (vs) gl.DeleteShader(vs);
    if (fs) gl.DeleteShader(fs);
    return nullptr;
  }
  const GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  gl.BindFragDataLocation(program, 0, "fragColor");
  gl.LinkProgram(program);
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
    std::fprintf(stderr, "gpu: program link failed: %s\n", log);
    gl.DeleteProgram(program);
    return nullptr;
  }
  auto entry = std::make_unique<Program>();
  entry->name = program;
  for (int u = 0; u < UniformCount; ++u) entry->location[u] = gl.GetUniformLocation(program, UniformNames[u]);
  // Samplers never change: stage n reads texture unit n.
  gl.UseProgram(program);
  for (int stage = 0; stage < MaxTextureStages; ++stage) {
    const GLint location = gl.GetUniformLocation(program, ("uTexture" + std::to_string(stage)).c_str());
    if (location >= 0) gl.Uniform1i(location, stage);
  }
  if (!c.OnWorker())
    c.boundProgram = program;
  else
    gl.UseProgram(0);
  Program* raw = entry.get();
  c.programs.emplace(key, std::move(entry));
  return raw;
}

void UpdateDerived(Core& c) {
  if (c.derivedTransformsDirty) {
    const Matrix wv = Multiply(c.world, c.view);
    Store(Multiply(wv, c.projection), c.wvp);
    Store(wv, c.wv);
    Inverse3(wv, c.normalMatrix);
    c.derivedTransformsDirty = false;
  }
  if (c.derivedLightsDirty) {
    for (unsigned i = 0; i < MaxActiveLights; ++i) {
      TransformPoint(c.view, c.lights[i].position, c.lightPosition[i]);
      TransformDirection(c.view, c.lights[i].direction, c.lightDirection[i]);
    }
    c.derivedLightsDirty = false;
  }
}

void UploadUniforms(Core& c, Program& p) {
  const GLint* loc = p.location;
  auto rs = [&](RenderState s) { return c.rs[static_cast<std::uint32_t>(s)]; };
  if (p.versions[GroupTransform] != c.versions[GroupTransform]) {
    UpdateDerived(c);
    gl.UniformMatrix4fv(loc[UWvp], 1, GL_FALSE, c.wvp);
    if (loc[UWv] >= 0) gl.UniformMatrix4fv(loc[UWv], 1, GL_FALSE, c.wv);
    if (loc[UNormalMatrix] >= 0) gl.UniformMatrix3fv(loc[UNormalMatrix], 1, GL_TRUE, c.normalMatrix);
    p.versions[GroupTransform] = c.versions[GroupTransform];
  }
  if (p.versions[GroupViewport] != c.versions[GroupViewport]) {
    gl.Uniform4f(loc[UViewport], static_cast<float>(c.viewport.x), static_cast<float>(c.viewport.y),
                 static_cast<float>(std::max(1u, c.viewport.width)),
                 static_cast<float>(std::max(1u, c.viewport.height)));
    if (loc[UFogW] >= 0) {
      // Table fog runs on eye distance (w) with a perspective projection, on depth otherwise.
      const bool wFog = c.projection.m[2][3] != 0.0f && c.projection.m[3][3] == 0.0f;
      gl.Uniform1f(loc[UFogW], wFog ? 1.0f : 0.0f);
    }
    p.versions[GroupViewport] = c.versions[GroupViewport];
  }
  if (p.versions[GroupLights] != c.versions[GroupLights]) {
    if (loc[ULightDiffuse] >= 0) {
      UpdateDerived(c);
      float diffuse[32], specular[32], ambient[32], attenuation[32], position[24], direction[24], spot[24];
      for (unsigned i = 0; i < MaxActiveLights; ++i) {
        const Light& l = c.lights[i];
        const ColorValue* colours[3] = {&l.diffuse, &l.specular, &l.ambient};
        float* targets[3] = {diffuse, specular, ambient};
        for (int k = 0; k < 3; ++k) {
          targets[k][i * 4 + 0] = colours[k]->r;
          targets[k][i * 4 + 1] = colours[k]->g;
          targets[k][i * 4 + 2] = colours[k]->b;
          targets[k][i * 4 + 3] = colours[k]->a;
        }
        attenuation[i * 4 + 0] = l.attenuation0;
        attenuation[i * 4 + 1] = l.attenuation1;
        attenuation[i * 4 + 2] = l.attenuation2;
        attenuation[i * 4 + 3] = l.range;
        std::memcpy(position + i * 3, c.lightPosition[i], sizeof(float) * 3);
        std::memcpy(direction + i * 3, c.lightDirection[i], sizeof(float) * 3);
        spot[i * 3 + 0] = std::cos(l.theta * 0.5f);
        spot[i * 3 + 1] = std::cos(l.phi * 0.5f);
        spot[i * 3 + 2] = l.falloff;
      }
      gl.Uniform4fv(loc[ULightDiffuse], MaxActiveLights, diffuse);
      if (loc[ULightSpecular] >= 0) gl.Uniform4fv(loc[ULightSpecular], MaxActiveLights, specular);
      if (loc[ULightAmbient] >= 0) gl.Uniform4fv(loc[ULightAmbient], MaxActiveLights, ambient);
      if (loc[ULightAttenuation] >= 0) gl.Uniform4fv(loc[ULightAttenuation], MaxActiveLights, attenuation);
      if (loc[ULightPosition] >= 0) gl.Uniform3fv(loc[ULightPosition], MaxActiveLights, position);
      if (loc[ULightDirection] >= 0) gl.Uniform3fv(loc[ULightDirection], MaxActiveLights, direction);
      if (loc[ULightSpot] >= 0) gl.Uniform3fv(loc[ULightSpot], MaxActiveLights, spot);
    }
    p.versions[GroupLights] = c.versions[GroupLights];
  }
  if (p.versions[GroupMaterial] != c.versions[GroupMaterial]) {
    if (loc[UMaterial] >= 0) {
      const DeviceMaterial& m = c.material;
      float packed[24] = {m.diffuse.r,
                          m.diffuse.g,
                          m.diffuse.b,
                          m.diffuse.a,
                          m.ambient.r,
                          m.ambient.g,
                          m.ambient.b,
                          m.ambient.a,
                          m.specular.r,
                          m.specular.g,
                          m.specular.b,
                          m.specular.a,
                          m.emissive.r,
                          m.emissive.g,
                          m.emissive.b,
                          m.emissive.a,
                          m.power,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0};
      ArgbToFloats(rs(RenderState::Ambient), packed + 20);
      gl.Uniform4fv(loc[UMaterial], 6, packed);
    }
    p.versions[GroupMaterial] = c.versions[GroupMaterial];
  }
  if (p.versions[GroupFog] != c.versions[GroupFog]) {
    const float start = BitsFloat(rs(RenderState::FogStart)), end = BitsFloat(rs(RenderState::FogEnd));
    const float density = BitsFloat(rs(RenderState::FogDensity));
    const float range = end - start;
    const float scale = range != 0.0f ? 1.0f / range : 1e30f;
    if (loc[UFogParams] >= 0) gl.Uniform4f(loc[UFogParams], start, end, density, scale);
    if (loc[UFogColor] >= 0) {
      float colour[4];
      ArgbToFloats(rs(RenderState::FogColor), colour);
      gl.Uniform4fv(loc[UFogColor], 1, colour);
    }
    p.versions[GroupFog] = c.versions[GroupFog];
  }
  if (p.versions[GroupStage] != c.versions[GroupStage]) {
    if (loc[UTexMatrix] >= 0) {
      float matrices[16 * MaxTextureStages];
      for (unsigned i = 0; i < MaxTextureStages; ++i) Store(c.textureMatrix[i], matrices + 16 * i);
      gl.UniformMatrix4fv(loc[UTexMatrix], MaxTextureStages, GL_FALSE, matrices);
    }
    if (loc[UPointSize] >= 0)
      gl.Uniform3f(loc[UPointSize], BitsFloat(rs(RenderState::PointSize)),
                   BitsFloat(rs(RenderState::PointSizeMin)), BitsFloat(rs(RenderState::PointSizeMax)));
    if (loc[UTFactor] >= 0) {
      float f[4];
      ArgbToFloats(rs(RenderState::TextureFactor), f);
      gl.Uniform4fv(loc[UTFactor], 1, f);
    }
    if (loc[UStageConstant] >= 0) {
      float constants[4 * MaxTextureStages];
      for (unsigned i = 0; i < MaxTextureStages; ++i)
        ArgbToFloats(c.tss[i][static_cast<int>(TextureStageState::Constant)], constants + 4 * i);
      gl.Uniform4fv(loc[UStageConstant], MaxTextureStages, constants);
    }
    if (loc[UAlphaRef] >= 0)
      gl.Uniform1f(loc[UAlphaRef], static_cast<float>(rs(RenderState::AlphaRef) & 0xFF));
    p.versions[GroupStage] = c.versions[GroupStage];
  }
}

// ---- Vertex input ----

// Sets up a vertex array for the current vertex format from a buffer, unless it already is.
void ApplyAttributes(Core& c, GLuint vao, std::uint32_t& vaoFvf, std::uint32_t& vaoOffset,
                     std::uint32_t& vaoStride, std::uint32_t& vaoEnabled, std::uint64_t& vaoGeneration,
                     GLuint buffer, std::uint32_t offset, std::uint32_t stride) {
  if (c.boundVao != vao) {
    gl.BindVertexArray(vao);
    c.boundVao = vao;
  }
  if (vaoFvf == c.fvf && vaoOffset == offset && vaoStride == stride && vaoGeneration == c.vaoGeneration)
    return;
  const VertexLayout& l = c.layout;
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  std::uint32_t wanted = 0;
  auto pointer = [&](int location, int size, GLenum type, bool normalised, int at) {
    if (at < 0) return;
    wanted |= 1u << location;
    gl.VertexAttribPointer(static_cast<GLuint>(location), size, type, normalised ? GL_TRUE : GL_FALSE,
                           static_cast<GLsizei>(stride),
                           reinterpret_cast<const void*>(std::uintptr_t(offset) + at));
  };
  pointer(AttribPosition, l.positionFloats, GL_FLOAT, false, l.position);
  pointer(AttribNormal, 3, GL_FLOAT, false, l.normal);
  pointer(AttribPointSize, 1, GL_FLOAT, false, l.pointSize);
  pointer(AttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, true, l.diffuse);
  pointer(AttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, true, l.specular);
  for (int set = 0; set < l.texCoordCount; ++set)
    pointer(AttribTexCoord0 + set, l.texCoordFloats[set], GL_FLOAT, false, l.texCoord[set]);
  const std::uint32_t change = wanted ^ vaoEnabled;
  for (int location = 0; location < 16; ++location) {
    if (!(change & (1u << location))) continue;
    if (wanted & (1u << location))
      gl.EnableVertexAttribArray(static_cast<GLuint>(location));
    else
      gl.DisableVertexAttribArray(static_cast<GLuint>(location));
  }
  vaoEnabled = wanted;
  vaoFvf = c.fvf;
  vaoOffset = offset;
  vaoStride = stride;
  vaoGeneration = c.vaoGeneration;
}

// Everything a draw needs: context, GL state, program, uniforms, textures. False when nothing can be
// drawn (device lost or the program failed to build).
HRESULT PrepareDraw(Core& c, PrimitiveType type) {
  if (c.OnWorker()) return InvalidCall;
  if (!c.MakeCurrent()) return DeviceLost;
  ++c.writes;
  if (c.fvf == 0 || c.layout.position < 0) return InvalidCall;
  const bool points = type == PrimitiveType::PointList;
  if (c.keyDirty || (points != c.lastDrawPoints && c.rs[static_cast<int>(RenderState::PointSpriteEnable)]))
    ComputeKey(c, points);
  if (!c.program) {
    c.program = BuildProgram(c, c.key);
    if (!c.program) return InvalidCall;
  }
  if (c.boundProgram != c.program->name) {
    gl.UseProgram(c.program->name);
    c.boundProgram = c.program->name;
  }
  ApplyGlState(c);
  if (c.samplerDirty) ApplySamplers(c);
  if (c.textureDirty) ApplyTextures(c);
  UploadUniforms(c, *c.program);
  return S_OK;
}

}  // namespace

// The vertex buffer's own vertex array, made on first use.
void detail::Access::ApplyStream(Core& c, VertexBuffer& vb, std::uint32_t stride) {
  if (vb.vao_ == 0) gl.GenVertexArrays(1, &vb.vao_);
  ApplyAttributes(c, vb.vao_, vb.vaoFvf_, vb.vaoOffset_, vb.vaoStride_, vb.vaoEnabled_, vb.vaoGeneration_,
                  vb.buffer_, c.streamOffset, stride);
}

// ---- Creation ----------------------------------------------------------------------------------------

namespace detail {

HRESULT OpenDevice(unsigned adapter, DeviceType type, platform::window::Window* window,
                   std::uint32_t behaviorFlags, PresentParameters& params, const Caps& caps,
                   const std::vector<int>& sampleCounts, std::shared_ptr<Core>& out) {
  auto core = std::make_shared<Core>();
  Core& c = *core;
  c.owner = std::this_thread::get_id();
  c.window = window;
  c.adapter = adapter;
  c.type = type;
  c.behaviorFlags = behaviorFlags;
  c.caps = caps;
  c.sampleCounts = sampleCounts;

  if (!params.windowed) {
    if (!window->SetFullScreen(true, static_cast<int>(params.backBufferWidth),
                               static_cast<int>(params.backBufferHeight),
                               static_cast<int>(params.fullScreenRefreshRate)))
      return NotAvailable;
  } else if (window->IsFullScreen()) {
    window->SetFullScreen(false);
  }
  if (params.windowed && (params.backBufferWidth == 0 || params.backBufferHeight == 0)) {
    int w = 0, h = 0;
    window->GetDrawableSize(w, h);
    if (params.backBufferWidth == 0) params.backBufferWidth = static_cast<std::uint32_t>(std::max(1, w));
    if (params.backBufferHeight == 0) params.backBufferHeight = static_cast<std::uint32_t>(std::max(1, h));
  }
  if (params.backBufferCount == 0) params.backBufferCount = 1;
  c.params = params;

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  // Framebuffer attributes stay SDL's defaults: windows made earlier have surfaces of that
  // configuration, and a context of another one could not be made current on them.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  c.context = SDL_GL_CreateContext(window->Native());
  if (!c.context) {
    std::fprintf(stderr, "gpu: no GL 3.3 core context: %s\n", SDL_GetError());
    return NotAvailable;
  }
  if (!LoadGl()) {
    SDL_GL_DeleteContext(c.context);
    return NotAvailable;
  }
  // The loader thread's context shares objects with this one and lives on a hidden surface of its own.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  c.workerWindow = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (c.workerWindow) {
    c.workerContext = SDL_GL_CreateContext(c.workerWindow);
    if (!c.workerContext) {
      SDL_DestroyWindow(c.workerWindow);
      c.workerWindow = nullptr;
    }
  }
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  SDL_GL_MakeCurrent(window->Native(), c.context);

  GLint extensions = 0;
  gl.GetIntegerv(GL_NUM_EXTENSIONS, &extensions);
  for (GLint i = 0; i < extensions; ++i) {
    const std::string name =
        reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (name == "GL_EXT_texture_compression_s3tc") c.s3tc = true;
    if (name == "GL_EXT_texture_filter_anisotropic" || name == "GL_ARB_texture_filter_anisotropic")
      c.anisotropy = true;
  }
  if (c.anisotropy) gl.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &c.maxAnisotropy);

  gl.GenVertexArrays(1, &c.vao);
  gl.BindVertexArray(c.vao);
  gl.GenBuffers(1, &c.streamingBuffer);
  gl.GenSamplers(MaxTextureStages, c.samplers);
  for (unsigned unit = 0; unit < MaxTextureStages; ++unit) gl.BindSampler(unit, c.samplers[unit]);
  gl.VertexAttrib4f(AttribDiffuse, 1, 1, 1, 1);
  gl.VertexAttrib4f(AttribSpecular, 0, 0, 0, 0);
  gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  gl.Enable(GL_PROGRAM_POINT_SIZE);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  SDL_GL_SetSwapInterval(params.presentationInterval == present::IntervalImmediate ? 0 : 1);

  if (Failed(CreateBackBuffer(c, core))) {
    c.alive = false;
    return OutOfVideoMemory;
  }
  SetDefaultStates(c);

  std::weak_ptr<Core> weak = core;
  c.windowListener = window->AddListener([weak](const platform::window::Message& m) {
    auto self = weak.lock();
    if (!self || !self->alive) return;
    using namespace platform::window;
    switch (m.message) {
      case msg::Destroy:
        self->windowGone = true;
        break;
      case msg::ActivateApp:
        if (!self->params.windowed) {
          if (m.wParam == 0)
            self->loss = Loss::Lost;
          else if (self->loss == Loss::Lost)
            self->loss = Loss::NotReset;
        }
        break;
      case msg::Size:
        if (m.wParam == sizekind::Minimized) {
          if (!self->params.windowed) self->loss = Loss::Lost;
        } else if (self->params.windowed) {
          const auto w = static_cast<std::uint32_t>(m.lParam & 0xFFFF);
          const auto h = static_cast<std::uint32_t>((m.lParam >> 16) & 0xFFFF);
          if (w != 0 && h != 0) self->resized = true;
        }
        break;
      default:
        break;
    }
  });
  out = std::move(core);
  return S_OK;
}

}  // namespace detail

Device::Device(std::shared_ptr<Core> core) : core_(std::move(core)) {}

Device::~Device() {
  Core& c = *core_;
  if (!c.alive) return;
  if (c.window && !c.windowGone) c.window->RemoveListener(c.windowListener);
  if (c.MakeCurrent() && !c.OnWorker()) {
    for (auto& [key, program] : c.programs) gl.DeleteProgram(program->name);
    c.programs.clear();
    DestroyBackBuffer(c);
    gl.DeleteSamplers(MaxTextureStages, c.samplers);
    gl.DeleteBuffers(1, &c.streamingBuffer);
    gl.DeleteVertexArrays(1, &c.vao);
    if (void* fence = c.pendingFence.exchange(nullptr)) gl.DeleteSync(static_cast<GLsync>(fence));
  }
  c.alive = false;
  SDL_GL_MakeCurrent(nullptr, nullptr);
  if (c.workerContext) SDL_GL_DeleteContext(c.workerContext);
  if (c.workerWindow) SDL_DestroyWindow(c.workerWindow);
  SDL_GL_DeleteContext(c.context);
  if (!c.params.windowed && c.window && !c.windowGone) c.window->SetFullScreen(false);
}

// ---- Presentation and loss -----------------------------------------------------------------------

HRESULT Device::TestCooperativeLevel() {
  const Core& c = *core_;
  if (c.windowGone) return DeviceLost;
  switch (c.loss) {
    case Loss::Lost:
      return DeviceLost;
    case Loss::NotReset:
      return DeviceNotReset;
    default:
      return c.resized ? DeviceNotReset : S_OK;
  }
}

HRESULT Device::Reset(PresentParameters& params) {
  Core& c = *core_;
  if (c.windowGone) return DeviceLost;
  if (c.loss == Loss::Lost) return DeviceLost;
  if (c.defaultPoolCount > 0) {
    std::fprintf(stderr, "gpu: reset refused, %zu default-pool resources are still alive\n",
                 c.defaultPoolCount);
    c.loss = Loss::NotReset;
    return InvalidCall;
  }
  if (GlBackBufferFormatOf(params.backBufferFormat) == 0 &&
      !(params.windowed && params.backBufferFormat == fmt::Unknown))
    return InvalidCall;
  if (params.enableAutoDepthStencil && GlDepthFormatOf(params.autoDepthStencilFormat) == 0)
    return InvalidCall;
  if (!c.MakeCurrent()) return DeviceLost;
  if (params.windowed) {
    if (c.window->IsFullScreen()) c.window->SetFullScreen(false);
    if (params.backBufferFormat == fmt::Unknown) params.backBufferFormat = c.params.backBufferFormat;
    int w = 0, h = 0;
    c.window->GetDrawableSize(w, h);
    if (params.backBufferWidth == 0) params.backBufferWidth = static_cast<std::uint32_t>(std::max(1, w));
    if (params.backBufferHeight == 0) params.backBufferHeight = static_cast<std::uint32_t>(std::max(1, h));
  } else if (!c.window->SetFullScreen(true, static_cast<int>(params.backBufferWidth),
                                      static_cast<int>(params.backBufferHeight),
                                      static_cast<int>(params.fullScreenRefreshRate))) {
    return NotAvailable;
  }
  if (params.backBufferCount == 0) params.backBufferCount = 1;
  DestroyBackBuffer(c);
  c.params = params;
  if (!params.deviceWindow) c.params.deviceWindow = c.window;
  SDL_GL_SetSwapInterval(params.presentationInterval == present::IntervalImmediate ? 0 : 1);
  if (Failed(CreateBackBuffer(c, core_))) return OutOfVideoMemory;
  SetDefaultStates(c);
  c.loss = Loss::Ok;
  c.resized = false;
  c.inScene = false;
  return S_OK;
}

namespace {

// After a present the back buffer's picture becomes the front buffer by exchanging the two buffers'
// storage, as a flip chain does; the framebuffers that draw into the back buffer follow it.
void FlipFrontAndBack(Core& c) {
  const GLuint presented = Access::Renderbuffer(*c.backBuffer);
  Access::SetRenderbuffer(*c.backBuffer, c.frontRenderbuffer);
  c.frontRenderbuffer = presented;
  gl.BindFramebuffer(GL_FRAMEBUFFER, c.frontFbo);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, presented);
  for (const auto& [key, fbo] : c.framebuffers) {
    if (key.first != c.backBuffer.get()) continue;
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    AttachColour(c.backBuffer.get());
  }
}

}  // namespace

HRESULT Device::Present() {
  Core& c = *core_;
  if (c.windowGone || !c.window) return DeviceLost;
  if (c.loss != Loss::Ok) return DeviceLost;
  if (c.OnWorker() || !c.MakeCurrent()) return DeviceLost;
  const GLint w = static_cast<GLint>(c.params.backBufferWidth),
              h = static_cast<GLint>(c.params.backBufferHeight);
  const GLuint back = FramebufferFor(c, c.backBuffer.get(), nullptr);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // A multisampled picture is resolved into the front buffer before it can be scaled to the window, and
  // a copy swap keeps the back buffer as it was; otherwise the back buffer goes to the window directly
  // and becomes the front buffer, which saves a full-screen copy each frame.
  if (c.backInWindow) {
    // The picture is already in the window. A window of one buffer (an off-screen surface) swaps
    // nothing and holds nothing back, so the frame is sent to the driver here and, as a swap chain
    // does, at most one frame waits for the driver while the next is drawn.
    if (!c.windowDoubleBuffered) {
      if (c.frameFence) {
        gl.ClientWaitSync(static_cast<GLsync>(c.frameFence), GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000u);
        gl.DeleteSync(static_cast<GLsync>(c.frameFence));
      }
      c.frameFence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
      gl.Flush();
    }
    SDL_GL_SwapWindow(c.window->Native());
    c.presentedAt = ++c.writes;
    return gl.GetError() == GL_NO_ERROR ? S_OK : DriverInternalError;
  }
  const bool copyToFront = SamplesOf(c) > 1 || c.params.swapEffect == SwapEffect::Copy;
  if (copyToFront) {
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, back);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, c.frontFbo);
    gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(c.window->Native(), &dw, &dh);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, copyToFront ? c.frontFbo : back);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Rows are stored top first; the window's origin is at the bottom.
  gl.BlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                     (dw == w && dh == h) ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(c.window->Native());
  if (!copyToFront) FlipFrontAndBack(c);
  ++c.writes;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  c.boundFramebuffer = 0;
  c.glDirty |= dirty::Framebuffer | dirty::Raster;
  return gl.GetError() == GL_NO_ERROR ? S_OK : DriverInternalError;
}

namespace {

// Reads rows of a framebuffer into a surface's memory, top row first.
HRESULT ReadInto(Core& c, GLuint fbo, unsigned width, unsigned height, Surface& destination) {
  SurfaceDesc d;
  destination.GetDesc(d);
  if (d.width < width || d.height < height) return InvalidCall;
  const GlFormat format = GlFormatOf(d.format);
  if (!format.ok || format.compressed) return InvalidCall;
  LockedRect rect;
  if (Failed(destination.LockRect(rect, nullptr, 0))) return InvalidCall;
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(d.width));
  gl.ReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), format.format, format.type,
                rect.bits);
  gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, c.boundFramebuffer);
  if (fbo == 0) {
    // The window's rows run bottom first.
    auto* bytes = static_cast<std::uint8_t*>(rect.bits);
    const std::size_t rowBytes = std::size_t(width) * BytesPerPixel(d.format);
    for (unsigned y = 0; y < height / 2; ++y)
      std::swap_ranges(bytes + std::size_t(y) * rect.pitch, bytes + std::size_t(y) * rect.pitch + rowBytes,
                       bytes + std::size_t(height - 1 - y) * rect.pitch);
  }
  if (d.format == fmt::A8R8G8B8 && d.format != c.params.backBufferFormat && (fbo == c.frontFbo || fbo == 0)) {
    auto* bytes = static_cast<std::uint8_t*>(rect.bits);
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x) bytes[std::size_t(y) * rect.pitch + x * 4 + 3] = 0xFF;
  }
  destination.UnlockRect();
  return gl.GetError() == GL_NO_ERROR ? S_OK : DriverInternalError;
}

}  // namespace

HRESULT Device::GetFrontBufferData(unsigned swapChain, Surface* destination) {
  Core& c = *core_;
  if (swapChain != 0 || !destination) return InvalidCall;
  SurfaceDesc d;
  destination->GetDesc(d);
  if (d.format != fmt::A8R8G8B8) return InvalidCall;
  if (c.OnWorker() || !c.MakeCurrent()) return DeviceLost;
  // A window of one buffer keeps the presented picture until the next frame draws; in a window of two,
  // what the back buffer holds after a swap is up to the driver.
  if (d.width < c.params.backBufferWidth || d.height < c.params.backBufferHeight) return InvalidCall;
  if (c.backInWindow && (c.windowDoubleBuffered || c.writes != c.presentedAt)) return NotAvailable;
  return ReadInto(c, c.backInWindow ? 0 : c.frontFbo, c.params.backBufferWidth, c.params.backBufferHeight,
                  *destination);
}

HRESULT Device::GetRenderTargetData(Surface* renderTarget, Surface* destination) {
  Core& c = *core_;
  if (!renderTarget || !destination) return InvalidCall;
  SurfaceDesc source, target;
  renderTarget->GetDesc(source);
  destination->GetDesc(target);
  if (source.width != target.width || source.height != target.height || source.format != target.format)
    return InvalidCall;
  if (!(source.usage & usage::RenderTarget)) return InvalidCall;
  if (c.OnWorker() || !c.MakeCurrent()) return DeviceLost;
  GLuint fbo = FramebufferFor(c, renderTarget, nullptr);
  if (source.multiSampleType != MultiSampleNone) {
    // Resolve into a single-sampled copy first.
    GLuint rb = MakeRenderbuffer(GlBackBufferFormatOf(source.format), source.width, source.height, 0);
    if (!c.scratchFbo) gl.GenFramebuffers(1, &c.scratchFbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, c.scratchFbo);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl.Disable(GL_SCISSOR_TEST);
    gl.BlitFramebuffer(0, 0, static_cast<GLint>(source.width), static_cast<GLint>(source.height), 0, 0,
                       static_cast<GLint>(source.width), static_cast<GLint>(source.height),
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    c.boundFramebuffer = c.scratchFbo;
    const HRESULT hr = ReadInto(c, c.scratchFbo, source.width, source.height, *destination);
    gl.DeleteRenderbuffers(1, &rb);
    c.glDirty |= dirty::Framebuffer;
    return hr;
  }
  c.glDirty |= dirty::Framebuffer;
  return ReadInto(c, fbo, source.width, source.height, *destination);
}

HRESULT Device::GetBackBuffer(unsigned swapChain, unsigned index, Surface** out) {
  if (swapChain != 0 || index != 0 || !out) return InvalidCall;
  *out = core_->backBuffer.get();
  return S_OK;
}

const PresentParameters& Device::GetPresentParameters() const {
  return core_->params;
}
std::uint32_t Device::GetBehaviorFlags() const {
  return core_->behaviorFlags;
}

HRESULT Device::GetDeviceCaps(Caps& out) const {
  out = core_->caps;
  return S_OK;
}

HRESULT Device::GetDisplayMode(unsigned swapChain, DisplayMode& out) const {
  if (swapChain != 0) return InvalidCall;
  const Core& c = *core_;
  out.width = c.params.backBufferWidth;
  out.height = c.params.backBufferHeight;
  out.refreshRate = c.params.fullScreenRefreshRate;
  out.format = c.params.backBufferFormat == fmt::A8R8G8B8   ? fmt::X8R8G8B8
               : c.params.backBufferFormat == fmt::A1R5G5B5 ? fmt::X1R5G5B5
                                                            : c.params.backBufferFormat;
  if (c.params.windowed) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(c.window->DisplayIndex(), &mode) == 0) {
      out.width = static_cast<std::uint32_t>(mode.w);
      out.height = static_cast<std::uint32_t>(mode.h);
      out.refreshRate = static_cast<std::uint32_t>(mode.refresh_rate);
    }
  }
  return S_OK;
}

std::uint32_t Device::GetAvailableTextureMem() const {
  const std::uint64_t budget = std::uint64_t(std::max(256, SDL_GetSystemRAM() / 2)) << 20;
  const std::uint64_t used = core_->textureBytes;
  const std::uint64_t available = budget > used ? budget - used : 0;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(available, 0xFFF00000ull) & ~0xFFFFFull);
}

HRESULT Device::EvictManagedResources() {
  return core_->alive ? S_OK : DeviceLost;
}

// ---- Frame -----------------------------------------------------------------------------------------

HRESULT Device::BeginScene() {
  Core& c = *core_;
  if (c.inScene) return InvalidCall;
  c.inScene = true;
  return S_OK;
}

HRESULT Device::EndScene() {
  Core& c = *core_;
  if (!c.inScene) return InvalidCall;
  c.inScene = false;
  return S_OK;
}

HRESULT Device::Clear(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, ArgbColor color,
                      float z, std::uint32_t stencil) {
  Core& c = *core_;
  if ((flags & (clear::ZBuffer | clear::Stencil)) && !c.depthSurface) return InvalidCall;
  if (!(flags & (clear::Target | clear::ZBuffer | clear::Stencil))) return InvalidCall;
  if (c.OnWorker()) return InvalidCall;
  if (!c.MakeCurrent()) return DeviceLost;
  ApplyFramebuffer(c);
  GLbitfield mask = 0;
  if (flags & clear::Target) {
    float f[4];
    ArgbToFloats(color, f);
    gl.ClearColor(f[0], f[1], f[2], f[3]);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & clear::ZBuffer) {
    gl.ClearDepth(std::clamp(z, 0.0f, 1.0f));
    gl.DepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & clear::Stencil) {
    gl.ClearStencil(static_cast<GLint>(stencil));
    gl.StencilMask(0xFFFFFFFFu);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  const Viewport& v = c.viewport;
  unsigned targetWidth = 0, targetHeight = 0;
  TargetSize(c, targetWidth, targetHeight);
  auto clearRect = [&](std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    left = std::max<std::int32_t>(left, static_cast<std::int32_t>(v.x));
    top = std::max<std::int32_t>(top, static_cast<std::int32_t>(v.y));
    right = std::min<std::int32_t>(right, static_cast<std::int32_t>(v.x + v.width));
    bottom = std::min<std::int32_t>(bottom, static_cast<std::int32_t>(v.y + v.height));
    if (right <= left || bottom <= top) return;
    // A clear of the whole target goes without the scissor, which lets the driver clear fast.
    const bool whole = left == 0 && top == 0 && static_cast<unsigned>(right) == targetWidth &&
                       static_cast<unsigned>(bottom) == targetHeight;
    if (whole) {
      gl.Disable(GL_SCISSOR_TEST);
    } else {
      gl.Enable(GL_SCISSOR_TEST);
      gl.Scissor(left, TargetRowY(c, static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(bottom - top)),
                 right - left, bottom - top);
    }
    gl.Clear(mask);
  };
  ++c.writes;
  if (rectCount == 0 || !rects) {
    clearRect(static_cast<std::int32_t>(v.x), static_cast<std::int32_t>(v.y),
              static_cast<std::int32_t>(v.x + v.width), static_cast<std::int32_t>(v.y + v.height));
    if ((flags & clear::Target) && c.renderTarget == c.backBuffer.get() && v.x == 0 && v.y == 0 &&
        v.width == targetWidth && v.height == targetHeight) {
      c.freshClearAt = c.writes;
      c.freshClearColour = color;
    }
  } else {
    for (std::uint32_t i = 0; i < rectCount; ++i)
      clearRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
  }
  gl.Disable(GL_SCISSOR_TEST);
  c.glDirty |= dirty::Raster | dirty::Depth | dirty::Stencil;
  return S_OK;
}

bool Device::DrawsIntoWindow() const {
  return core_->backInWindow;
}

bool Device::IsFreshlyCleared(ArgbColor& colour) const {
  const Core& c = *core_;
  if (c.freshClearAt != c.writes || c.renderTarget != c.backBuffer.get()) return false;
  colour = c.freshClearColour;
  return true;
}

HRESULT Device::StretchRect(Surface* source, const Rect* sourceRect, Surface* destination,
                            const Rect* destRect, TextureFilter filter) {
  Core& c = *core_;
  if (!source || !destination || source == destination) return InvalidCall;
  SurfaceDesc from, to;
  source->GetDesc(from);
  destination->GetDesc(to);
  if (!(from.usage & usage::RenderTarget) || !(to.usage & usage::RenderTarget)) return InvalidCall;
  const Rect whole[2] = {
      {0, 0, static_cast<std::int32_t>(from.width), static_cast<std::int32_t>(from.height)},
      {0, 0, static_cast<std::int32_t>(to.width), static_cast<std::int32_t>(to.height)}};
  const Rect s = sourceRect ? *sourceRect : whole[0];
  const Rect d = destRect ? *destRect : whole[1];
  const auto inside = [](const Rect& r, const Rect& bounds) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= bounds.right &&
           r.bottom <= bounds.bottom;
  };
  if (!inside(s, whole[0]) || !inside(d, whole[1])) return InvalidCall;
  const bool sameSize = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
  // A multisampled picture is only resolved, never scaled.
  if ((from.multiSampleType != MultiSampleNone || to.multiSampleType != MultiSampleNone) && !sameSize)
    return InvalidCall;
  if (c.OnWorker()) return InvalidCall;
  if (!c.MakeCurrent()) return DeviceLost;
  const GLuint read = FramebufferFor(c, source, nullptr);
  const GLuint draw = FramebufferFor(c, destination, nullptr);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, read);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
  // Rows stored top first are addressed as they are; in the window's framebuffer, from the bottom.
  const auto rows = [&](GLuint fbo, const Rect& r, unsigned height, GLint& y0, GLint& y1) {
    y0 = fbo == 0 ? static_cast<GLint>(height) - r.top : r.top;
    y1 = fbo == 0 ? static_cast<GLint>(height) - r.bottom : r.bottom;
  };
  GLint sy0, sy1, dy0, dy1;
  rows(read, s, from.height, sy0, sy1);
  rows(draw, d, to.height, dy0, dy1);
  gl.BlitFramebuffer(s.left, sy0, s.right, sy1, d.left, dy0, d.right, dy1, GL_COLOR_BUFFER_BIT,
                     sameSize || filter == TextureFilter::Point ? GL_NEAREST : GL_LINEAR);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  c.boundFramebuffer = 0;
  c.glDirty |= dirty::Framebuffer | dirty::Raster;
  ++c.writes;
  return gl.GetError() == GL_NO_ERROR ? S_OK : InvalidCall;
}

HRESULT Device::SetViewport(const Viewport& viewport) {
  Core& c = *core_;
  unsigned w = 0, h = 0;
  TargetSize(c, w, h);
  if (viewport.width == 0 || viewport.height == 0 || viewport.x + viewport.width > w ||
      viewport.y + viewport.height > h || viewport.minZ < 0 || viewport.maxZ > 1 ||
      viewport.minZ > viewport.maxZ)
    return InvalidCall;
  c.viewport = viewport;
  c.glDirty |= dirty::Viewport;
  ++c.versions[GroupViewport];
  return S_OK;
}

HRESULT Device::GetViewport(Viewport& out) const {
  out = core_->viewport;
  return S_OK;
}

HRESULT Device::SetRenderTarget(unsigned index, Surface* target) {
  Core& c = *core_;
  if (index != 0) return InvalidCall;
  if (!target) target = c.backBuffer.get();
  SurfaceDesc d;
  target->GetDesc(d);
  if (!(d.usage & usage::RenderTarget)) return InvalidCall;
  c.renderTarget = target;
  c.viewport = Viewport{0, 0, d.width, d.height, 0.0f, 1.0f};
  // The row order, and with it the winding and the depth test, may change with the target.
  c.glDirty |= dirty::Framebuffer | dirty::Viewport | dirty::Raster | dirty::Depth | dirty::Stencil;
  ++c.versions[GroupViewport];
  return S_OK;
}

HRESULT Device::GetRenderTarget(unsigned index, Surface** out) {
  if (index != 0 || !out) return InvalidCall;
  *out = core_->renderTarget;
  return S_OK;
}

HRESULT Device::SetDepthStencilSurface(Surface* depth) {
  Core& c = *core_;
  if (depth) {
    SurfaceDesc d;
    depth->GetDesc(d);
    if (!(d.usage & usage::DepthStencil)) return InvalidCall;
  }
  c.depthSurface = depth;
  c.glDirty |= dirty::Framebuffer | dirty::Depth | dirty::Stencil;
  return S_OK;
}

HRESULT Device::GetDepthStencilSurface(Surface** out) {
  if (!out) return InvalidCall;
  *out = core_->depthSurface;
  return *out ? S_OK : NotAvailable;
}

// ---- Resources -------------------------------------------------------------------------------------

namespace {
bool GpuPool(Pool pool) {
  return pool == Pool::Default || pool == Pool::Managed;
}
}  // namespace

HRESULT Device::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                                   std::unique_ptr<VertexBuffer>& out) {
  Core& c = *core_;
  if (length == 0 || length > (1u << 30)) return InvalidCall;
  std::unique_ptr<VertexBuffer> buffer(new VertexBuffer(core_, length, usage, fvf, pool));
  if (GpuPool(pool)) {
    if (!c.MakeCurrent()) return DeviceLost;
    gl.GenBuffers(1, &buffer->buffer_);
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer->buffer_);
    gl.BufferData(GL_COPY_WRITE_BUFFER, length, buffer->shadow_.data(),
                  (usage & usage::Dynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
    if (gl.GetError() != GL_NO_ERROR) return OutOfVideoMemory;
    c.FenceIfWorker();
  }
  if (pool == Pool::Default) {
    buffer->counted_ = true;
    ++c.defaultPoolCount;
  }
  out = std::move(buffer);
  return S_OK;
}

HRESULT Device::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                                  std::unique_ptr<IndexBuffer>& out) {
  Core& c = *core_;
  if (length == 0 || length > (1u << 30) || (format != fmt::Index16 && format != fmt::Index32))
    return InvalidCall;
  std::unique_ptr<IndexBuffer> buffer(new IndexBuffer(core_, length, usage, format, pool));
  if (GpuPool(pool)) {
    if (!c.MakeCurrent()) return DeviceLost;
    gl.GenBuffers(1, &buffer->buffer_);
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer->buffer_);
    gl.BufferData(GL_COPY_WRITE_BUFFER, length, buffer->shadow_.data(),
                  (usage & usage::Dynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
    if (gl.GetError() != GL_NO_ERROR) return OutOfVideoMemory;
    c.FenceIfWorker();
  }
  if (pool == Pool::Default) {
    buffer->counted_ = true;
    ++c.defaultPoolCount;
  }
  out = std::move(buffer);
  return S_OK;
}

namespace {

HRESULT CheckTextureRequest(const Core& c, std::uint32_t width, std::uint32_t height, std::uint32_t usage,
                            Format format, Pool pool) {
  if (width == 0 || height == 0 || width > c.caps.maxTextureWidth || height > c.caps.maxTextureHeight)
    return InvalidCall;
  if (!GlFormatOf(format).ok) return InvalidCall;
  if (usage & usage::RenderTarget) {
    if (pool != Pool::Default || IsCompressed(format) || GlBackBufferFormatOf(format) == 0) {
      if (!(format == fmt::A4R4G4B4 || format == fmt::X4R4G4B4) || pool != Pool::Default) return InvalidCall;
    }
  }
  if (usage & usage::DepthStencil) return InvalidCall;
  return S_OK;
}

}  // namespace

HRESULT Device::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                              std::uint32_t usage, Format format, Pool pool, std::unique_ptr<Texture>& out) {
  Core& c = *core_;
  if (const HRESULT hr = CheckTextureRequest(c, width, height, usage, format, pool); Failed(hr)) return hr;
  if (GpuPool(pool) && !c.MakeCurrent()) return DeviceLost;
  std::unique_ptr<Texture> texture(new Texture(core_, width, height, levels, usage, format, pool));
  if (GpuPool(pool) && texture->texture_ == 0) return OutOfVideoMemory;
  if (pool == Pool::Default) {
    texture->counted_ = true;
    ++c.defaultPoolCount;
  }
  out = std::move(texture);
  return S_OK;
}

HRESULT Device::CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                  Format format, Pool pool, std::unique_ptr<CubeTexture>& out) {
  Core& c = *core_;
  if (const HRESULT hr = CheckTextureRequest(c, edge, edge, usage, format, pool); Failed(hr)) return hr;
  if (GpuPool(pool) && !c.MakeCurrent()) return DeviceLost;
  std::unique_ptr<CubeTexture> texture(new CubeTexture(core_, edge, levels, usage, format, pool));
  if (GpuPool(pool) && texture->texture_ == 0) return OutOfVideoMemory;
  if (pool == Pool::Default) {
    texture->counted_ = true;
    ++c.defaultPoolCount;
  }
  out = std::move(texture);
  return S_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format,
                                            Pool pool, std::unique_ptr<Surface>& out) {
  Core& c = *core_;
  if (width == 0 || height == 0 || width > 16384 || height > 16384 || IsDepthFormat(format))
    return InvalidCall;
  if (!GlFormatOf(format).ok) return InvalidCall;
  SurfaceDesc d;
  d.format = format;
  d.pool = pool;
  d.width = width;
  d.height = height;
  std::unique_ptr<Surface> surface(new Surface(core_, d));
  surface->memory_.assign(LevelSize(format, width, height), 0);
  if (pool == Pool::Default) {
    surface->counted_ = true;
    ++c.defaultPoolCount;
  }
  out = std::move(surface);
  return S_OK;
}

HRESULT Device::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                          MultiSampleType multiSample, std::uint32_t quality, bool,
                                          std::unique_ptr<Surface>& out) {
  Core& c = *core_;
  const GLenum internal = GlDepthFormatOf(format);
  if (width == 0 || height == 0 || internal == 0 || width > c.caps.maxTextureWidth ||
      height > c.caps.maxTextureHeight)
    return InvalidCall;
  int samples = 0;
  if (multiSample == MultiSampleNonMaskable) {
    if (quality >= c.sampleCounts.size()) return InvalidCall;
    samples = c.sampleCounts[quality];
  } else if (multiSample >= 2) {
    if (std::find(c.sampleCounts.begin(), c.sampleCounts.end(), static_cast<int>(multiSample)) ==
        c.sampleCounts.end())
      return InvalidCall;
    samples = static_cast<int>(multiSample);
  }
  if (c.OnWorker()) return InvalidCall;
  if (!c.MakeCurrent()) return DeviceLost;
  SurfaceDesc d;
  d.format = format;
  d.usage = usage::DepthStencil;
  d.pool = Pool::Default;
  d.multiSampleType = multiSample;
  d.multiSampleQuality = quality;
  d.width = width;
  d.height = height;
  std::unique_ptr<Surface> surface(new Surface(core_, d));
  surface->renderbuffer_ = MakeRenderbuffer(internal, width, height, samples);
  surface->counted_ = true;
  ++c.defaultPoolCount;
  out = std::move(surface);
  return S_OK;
}

HRESULT Device::UpdateSurface(Surface* source, const Rect* sourceRect, Surface* destination, int destX,
                              int destY) {
  if (!source || !destination || source == destination) return InvalidCall;
  ++core_->writes;
  SurfaceDesc s, d;
  source->GetDesc(s);
  destination->GetDesc(d);
  if (s.format != d.format || IsCompressed(s.format) || BytesPerPixel(s.format) == 0) return InvalidCall;
  Rect from = sourceRect
                  ? *sourceRect
                  : Rect{0, 0, static_cast<std::int32_t>(s.width), static_cast<std::int32_t>(s.height)};
  const std::int32_t w = from.right - from.left, h = from.bottom - from.top;
  if (w <= 0 || h <= 0 || destX < 0 || destY < 0 || static_cast<std::uint32_t>(destX + w) > d.width ||
      static_cast<std::uint32_t>(destY + h) > d.height)
    return InvalidCall;
  Rect to{destX, destY, destX + w, destY + h};
  LockedRect in, outRect;
  if (Failed(source->LockRect(in, &from, lock::ReadOnly))) return InvalidCall;
  if (Failed(destination->LockRect(outRect, &to, 0))) {
    source->UnlockRect();
    return InvalidCall;
  }
  const std::size_t rowBytes = std::size_t(w) * BytesPerPixel(s.format);
  for (std::int32_t y = 0; y < h; ++y)
    std::memcpy(static_cast<std::uint8_t*>(outRect.bits) + std::size_t(y) * outRect.pitch,
                static_cast<const std::uint8_t*>(in.bits) + std::size_t(y) * in.pitch, rowBytes);
  destination->UnlockRect();
  source->UnlockRect();
  return S_OK;
}

// ---- States ----------------------------------------------------------------------------------------

HRESULT Device::SetRenderState(RenderState state, std::uint32_t value) {
  Core& c = *core_;
  const auto index = static_cast<std::uint32_t>(state);
  if (index >= RenderStateCount) return InvalidCall;
  if (c.rs[index] == value) return S_OK;
  c.rs[index] = value;
  switch (state) {
    case RenderState::ZEnable:
    case RenderState::ZFunc:
    case RenderState::ZWriteEnable:
      c.glDirty |= dirty::Depth;
      break;
    case RenderState::AlphaBlendEnable:
    case RenderState::SrcBlend:
    case RenderState::DestBlend:
    case RenderState::BlendOp:
      c.glDirty |= dirty::Blend;
      break;
    case RenderState::CullMode:
    case RenderState::FillMode:
    case RenderState::DitherEnable:
    case RenderState::MultiSampleAntialias:
    case RenderState::ColorWriteEnable:
      c.glDirty |= dirty::Raster;
      break;
    case RenderState::StencilEnable:
    case RenderState::StencilFail:
    case RenderState::StencilZFail:
    case RenderState::StencilPass:
    case RenderState::StencilFunc:
    case RenderState::StencilRef:
    case RenderState::StencilMask:
    case RenderState::StencilWriteMask:
      c.glDirty |= dirty::Stencil;
      break;
    case RenderState::Lighting:
    case RenderState::SpecularEnable:
    case RenderState::LocalViewer:
    case RenderState::NormalizeNormals:
    case RenderState::ColorVertex:
    case RenderState::DiffuseMaterialSource:
    case RenderState::SpecularMaterialSource:
    case RenderState::AmbientMaterialSource:
    case RenderState::EmissiveMaterialSource:
    case RenderState::FogEnable:
    case RenderState::FogTableMode:
    case RenderState::FogVertexMode:
    case RenderState::RangeFogEnable:
    case RenderState::AlphaTestEnable:
    case RenderState::AlphaFunc:
    case RenderState::ShadeMode:
    case RenderState::PointSpriteEnable:
      c.keyDirty = true;
      break;
    case RenderState::Ambient:
      ++c.versions[GroupMaterial];
      break;
    case RenderState::FogColor:
    case RenderState::FogStart:
    case RenderState::FogEnd:
    case RenderState::FogDensity:
      ++c.versions[GroupFog];
      break;
    case RenderState::TextureFactor:
    case RenderState::AlphaRef:
    case RenderState::PointSize:
    case RenderState::PointSizeMin:
    case RenderState::PointSizeMax:
      ++c.versions[GroupStage];
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT Device::GetRenderState(RenderState state, std::uint32_t& out) const {
  const auto index = static_cast<std::uint32_t>(state);
  if (index >= RenderStateCount) return InvalidCall;
  out = core_->rs[index];
  return S_OK;
}

HRESULT Device::SetTextureStageState(unsigned stage, TextureStageState state, std::uint32_t value) {
  Core& c = *core_;
  const auto index = static_cast<std::uint32_t>(state);
  if (stage >= MaxTextureStages || index >= TextureStageStateCount) return InvalidCall;
  if (c.tss[stage][index] == value) return S_OK;
  c.tss[stage][index] = value;
  if (state == TextureStageState::Constant)
    ++c.versions[GroupStage];
  else
    c.keyDirty = true;
  return S_OK;
}

HRESULT Device::GetTextureStageState(unsigned stage, TextureStageState state, std::uint32_t& out) const {
  const auto index = static_cast<std::uint32_t>(state);
  if (stage >= MaxTextureStages || index >= TextureStageStateCount) return InvalidCall;
  out = core_->tss[stage][index];
  return S_OK;
}

HRESULT Device::SetSamplerState(unsigned sampler, SamplerState state, std::uint32_t value) {
  Core& c = *core_;
  const auto index = static_cast<std::uint32_t>(state);
  if (sampler >= MaxTextureStages || index >= SamplerStateCount) return InvalidCall;
  if (c.ss[sampler][index] == value) return S_OK;
  c.ss[sampler][index] = value;
  c.samplerDirty |= 1u << sampler;
  return S_OK;
}

HRESULT Device::GetSamplerState(unsigned sampler, SamplerState state, std::uint32_t& out) const {
  const auto index = static_cast<std::uint32_t>(state);
  if (sampler >= MaxTextureStages || index >= SamplerStateCount) return InvalidCall;
  out = core_->ss[sampler][index];
  return S_OK;
}

HRESULT Device::SetTexture(unsigned stage, BaseTexture* texture) {
  Core& c = *core_;
  if (stage >= MaxTextureStages) return InvalidCall;
  if (texture && (texture->GetPool() == Pool::SystemMem || texture->GetPool() == Pool::Scratch))
    return InvalidCall;
  BaseTexture* old = c.textures[stage];
  if (old == texture) return S_OK;
  const bool oldCube = old && old->GetType() == ResourceType::CubeTexture;
  const bool newCube = texture && texture->GetType() == ResourceType::CubeTexture;
  if (!old || !texture || oldCube != newCube) c.keyDirty = true;
  c.textures[stage] = texture;
  c.textureDirty |= 1u << stage;
  return S_OK;
}

BaseTexture* Device::GetTexture(unsigned stage) const {
  return stage < MaxTextureStages ? core_->textures[stage] : nullptr;
}

HRESULT Device::SetTransform(TransformState state, const Matrix& matrix) {
  Core& c = *core_;
  switch (state) {
    case TransformState::World:
      c.world = matrix;
      break;
    case TransformState::View:
      c.view = matrix;
      c.derivedLightsDirty = true;
      ++c.versions[GroupLights];
      break;
    case TransformState::Projection:
      c.projection = matrix;
      break;
    default: {
      const auto index =
          static_cast<std::uint32_t>(state) - static_cast<std::uint32_t>(TransformState::Texture0);
      if (index >= MaxTextureStages) return InvalidCall;
      c.textureMatrix[index] = matrix;
      ++c.versions[GroupStage];
      return S_OK;
    }
  }
  c.derivedTransformsDirty = true;
  ++c.versions[GroupTransform];
  return S_OK;
}

HRESULT Device::GetTransform(TransformState state, Matrix& out) const {
  const Core& c = *core_;
  switch (state) {
    case TransformState::World:
      out = c.world;
      return S_OK;
    case TransformState::View:
      out = c.view;
      return S_OK;
    case TransformState::Projection:
      out = c.projection;
      return S_OK;
    default: {
      const auto index =
          static_cast<std::uint32_t>(state) - static_cast<std::uint32_t>(TransformState::Texture0);
      if (index >= MaxTextureStages) return InvalidCall;
      out = c.textureMatrix[index];
      return S_OK;
    }
  }
}

HRESULT Device::MultiplyTransform(TransformState state, const Matrix& matrix) {
  Matrix current;
  if (const HRESULT hr = GetTransform(state, current); Failed(hr)) return hr;
  return SetTransform(state, Multiply(matrix, current));
}

HRESULT Device::SetMaterial(const DeviceMaterial& material) {
  Core& c = *core_;
  if (std::memcmp(&c.material, &material, sizeof material) == 0) return S_OK;
  c.material = material;
  ++c.versions[GroupMaterial];
  return S_OK;
}

HRESULT Device::GetMaterial(DeviceMaterial& out) const {
  out = core_->material;
  return S_OK;
}

HRESULT Device::SetLight(unsigned index, const Light& light) {
  Core& c = *core_;
  const auto type = static_cast<std::uint32_t>(light.type);
  if (index >= MaxActiveLights || type < 1 || type > 3) return InvalidCall;
  if (light.type != LightType::Directional && light.range < 0) return InvalidCall;
  const bool typeChanged = c.lights[index].type != light.type;
  c.lights[index] = light;
  if (typeChanged && c.lightEnabled[index]) c.keyDirty = true;
  c.derivedLightsDirty = true;
  ++c.versions[GroupLights];
  return S_OK;
}

HRESULT Device::GetLight(unsigned index, Light& out) const {
  if (index >= MaxActiveLights) return InvalidCall;
  out = core_->lights[index];
  return S_OK;
}

HRESULT Device::LightEnable(unsigned index, bool enable) {
  Core& c = *core_;
  if (index >= MaxActiveLights) return InvalidCall;
  if (c.lightEnabled[index] == enable) return S_OK;
  c.lightEnabled[index] = enable;
  c.keyDirty = true;
  return S_OK;
}

HRESULT Device::GetLightEnable(unsigned index, bool& out) const {
  if (index >= MaxActiveLights) return InvalidCall;
  out = core_->lightEnabled[index];
  return S_OK;
}

HRESULT Device::SetVertexShader(VertexShader* shader) {
  return shader ? InvalidCall : S_OK;
}

HRESULT Device::SetFvf(std::uint32_t fvf) {
  Core& c = *core_;
  if (c.fvf == fvf) return S_OK;
  VertexLayout layout;
  if (!DecodeVertexFormat(fvf, layout)) return InvalidCall;
  c.fvf = fvf;
  c.layout = layout;
  c.keyDirty = true;
  return S_OK;
}

HRESULT Device::GetFvf(std::uint32_t& out) const {
  out = core_->fvf;
  return S_OK;
}

// ---- Drawing ---------------------------------------------------------------------------------------

HRESULT Device::SetStreamSource(unsigned stream, VertexBuffer* buffer, std::uint32_t offset,
                                std::uint32_t stride) {
  Core& c = *core_;
  if (stream != 0) return InvalidCall;
  if (buffer && (buffer->GetPool() == Pool::SystemMem || buffer->GetPool() == Pool::Scratch))
    return InvalidCall;
  if (c.stream == buffer && c.streamOffset == offset && c.streamStride == stride) return S_OK;
  c.stream = buffer;
  c.streamOffset = offset;
  c.streamStride = stride;
  return S_OK;
}

HRESULT Device::SetIndices(IndexBuffer* indices) {
  Core& c = *core_;
  if (c.indices == indices) return S_OK;
  c.indices = indices;
  return S_OK;
}

std::uint32_t VertexCountOf(PrimitiveType type, std::uint32_t primitiveCount) {
  switch (type) {
    case PrimitiveType::PointList:
      return primitiveCount;
    case PrimitiveType::LineList:
      return primitiveCount * 2;
    case PrimitiveType::LineStrip:
      return primitiveCount + 1;
    case PrimitiveType::TriangleList:
      return primitiveCount * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
      return primitiveCount + 2;
  }
  return 0;
}

HRESULT Device::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) {
  Core& c = *core_;
  if (!ValidPrimitive(type) || !c.stream) return InvalidCall;
  if (primitiveCount == 0) return S_OK;
  const std::uint32_t stride = c.streamStride ? c.streamStride : c.layout.stride;
  const std::uint64_t count = VertexCountOf(type, primitiveCount);
  if (stride == 0 || c.streamOffset + (std::uint64_t(startVertex) + count - 1) * stride + c.layout.stride >
                         c.stream->GetLength())
    return InvalidCall;
  if (const HRESULT hr = PrepareDraw(c, type); Failed(hr)) return hr;
  Access::ApplyStream(c, *c.stream, stride);
  gl.DrawArrays(GlPrimitive(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
  return S_OK;
}

HRESULT Device::DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertexIndex, std::uint32_t,
                                     std::uint32_t, std::uint32_t startIndex, std::uint32_t primitiveCount) {
  Core& c = *core_;
  if (!ValidPrimitive(type) || !c.stream || !c.indices) return InvalidCall;
  if (primitiveCount == 0) return S_OK;
  const std::uint32_t stride = c.streamStride ? c.streamStride : c.layout.stride;
  const std::uint32_t indexSize = c.indices->GetFormat() == fmt::Index32 ? 4 : 2;
  const std::uint64_t count = VertexCountOf(type, primitiveCount);
  if (stride == 0 || (std::uint64_t(startIndex) + count) * indexSize > c.indices->GetLength())
    return InvalidCall;
  if (const HRESULT hr = PrepareDraw(c, type); Failed(hr)) return hr;
  VertexBuffer& vb = *c.stream;
  const bool stale = vb.vaoGeneration_ != c.vaoGeneration;
  Access::ApplyStream(c, vb, stride);
  if (vb.vaoIndices_ != c.indices->buffer_ || stale) {
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.indices->buffer_);
    vb.vaoIndices_ = c.indices->buffer_;
  }
  gl.DrawElementsBaseVertex(
      GlPrimitive(type), static_cast<GLsizei>(count), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
      reinterpret_cast<const void*>(std::uintptr_t(startIndex) * indexSize), baseVertexIndex);
  return S_OK;
}

// Size of the buffer that draws from caller memory are streamed through.
constexpr std::uint32_t StreamingCapacity = 1u << 20;

HRESULT Device::DrawPrimitiveUp(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                                std::uint32_t stride) {
  Core& c = *core_;
  if (!ValidPrimitive(type) || !vertices || stride == 0) return InvalidCall;
  if (primitiveCount == 0) return S_OK;
  const std::uint32_t count = VertexCountOf(type, primitiveCount);
  if (const HRESULT hr = PrepareDraw(c, type); Failed(hr)) return hr;
  const std::uint32_t bytes = count * stride;
  gl.BindBuffer(GL_ARRAY_BUFFER, c.streamingBuffer);
  std::uint32_t offset = 0;
  if (bytes > StreamingCapacity) {
    gl.BufferData(GL_ARRAY_BUFFER, bytes, vertices, GL_STREAM_DRAW);
    c.streamingSize = c.streamingUsed = bytes;
  } else {
    offset = (c.streamingUsed + 15u) & ~15u;
    if (c.streamingSize != StreamingCapacity || offset + bytes > c.streamingSize) {
      gl.BufferData(GL_ARRAY_BUFFER, StreamingCapacity, nullptr, GL_STREAM_DRAW);
      c.streamingSize = StreamingCapacity;
      offset = 0;
    }
    // Unsynchronised: the range written is one no queued draw reads.
    void* memory =
        gl.MapBufferRange(GL_ARRAY_BUFFER, offset, bytes,
                          GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (memory) {
      std::memcpy(memory, vertices, bytes);
      gl.UnmapBuffer(GL_ARRAY_BUFFER);
    } else {
      gl.BufferSubData(GL_ARRAY_BUFFER, offset, bytes, vertices);
    }
    c.streamingUsed = offset + bytes;
  }
  std::uint64_t generation = 0;  // the attributes point into the buffer at this draw's offset
  std::uint32_t appliedOffset = 0;
  c.streamingFvf = 0xFFFFFFFFu;
  ApplyAttributes(c, c.vao, c.streamingFvf, appliedOffset, c.streamingStride, c.streamingEnabled, generation,
                  c.streamingBuffer, offset, stride);
  gl.DrawArrays(GlPrimitive(type), 0, static_cast<GLsizei>(count));
  c.stream = nullptr;
  c.streamOffset = c.streamStride = 0;
  return S_OK;
}

// ---- Program cache ---------------------------------------------------------------------------------

HRESULT Device::PrebuildProgram(std::uint32_t fvf) {
  Core& c = *core_;
  VertexLayout layout;
  if (!DecodeVertexFormat(fvf, layout)) return InvalidCall;
  if (!c.MakeCurrent()) return DeviceLost;
  const std::uint32_t savedFvf = c.fvf;
  const VertexLayout savedLayout = c.layout;
  const ProgramKey savedKey = c.key;
  Program* savedProgram = c.program;
  c.fvf = fvf;
  c.layout = layout;
  ComputeKey(c, false);
  const bool ok = BuildProgram(c, c.key) != nullptr;
  c.fvf = savedFvf;
  c.layout = savedLayout;
  c.key = savedKey;
  c.program = savedProgram;
  c.keyDirty = true;
  if (c.OnWorker()) c.FenceIfWorker();
  return ok ? S_OK : InvalidCall;
}

std::size_t Device::GetProgramCount() const {
  return core_->programs.size();
}

// ---- Loader thread ---------------------------------------------------------------------------------

HRESULT Device::BeginWorkerThread() {
  Core& c = *core_;
  if (!c.OnWorker()) return InvalidCall;
  if (!c.workerContext) return NotAvailable;
  if (SDL_GL_MakeCurrent(c.workerWindow, c.workerContext) != 0) return NotAvailable;
  c.workerThread = std::this_thread::get_id();
  return S_OK;
}

void Device::EndWorkerThread() {
  Core& c = *core_;
  if (!c.OnWorker() || SDL_GL_GetCurrentContext() != c.workerContext) return;
  c.FenceIfWorker();
  SDL_GL_MakeCurrent(nullptr, nullptr);
}

std::size_t Device::GetDefaultPoolResourceCount() const {
  return core_->defaultPoolCount;
}

}  // namespace platform::gpu
