// The device's fixed-function state: the defaults a device starts and resets with, the public calls that
// set and read render, texture-stage and sampler states, textures, transforms, material and lights, and
// sending what changed to GL before a draw.
#include <algorithm>
#include <cstring>

#include "platform/gpu/device.h"
#include "platform/gpu/device_local.h"

namespace platform::gpu {

using namespace detail;

namespace detail {

// ---- Defaults ----

void SetDefaultStates(Core& c) {
  // Every state not named below starts at zero, which leaves blending, stencil, fog, scissor and
  // alpha test off.
  std::fill(std::begin(c.rs), std::end(c.rs), 0u);
  // Writes the array directly, past SetRenderState and its dirty marks; the blanket marks at the
  // end of the function make up for that.
  auto rs = [&](RenderState s, std::uint32_t v) { c.rs[static_cast<std::uint32_t>(s)] = v; };
  // Depth testing starts on only when the device was asked for a depth surface of its own, so
  // c.params has to be final before this runs.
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
  // States that hold floats keep their bit pattern in the 32-bit slot: 1.0f is stored as
  // 0x3F800000, not as 1. Callers of SetRenderState have to pass them the same way.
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
  // A cap of zero or less would make the upper limit useless, so 64 stands in for it.
  rs(RenderState::PointSizeMax, FloatBits(c.caps.maxPointSize > 0 ? c.caps.maxPointSize : 64.0f));
  rs(RenderState::MultiSampleAntialias, 1);
  // One bit per channel: 1 red, 2 green, 4 blue, 8 alpha. 0xF writes all four.
  rs(RenderState::ColorWriteEnable, 0xF);
  rs(RenderState::BlendOp, static_cast<std::uint32_t>(BlendOp::Add));

  // Stage 0 multiplies its texture with the current colour and takes alpha from the texture; the
  // later stages start disabled, so a fresh device draws with one texture at most.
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
    // Stage n reads coordinate set n until told otherwise.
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
    // A limit of 1 means no anisotropic filtering; ApplySamplers treats 1 as its lower bound too.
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
  // Plain pointers into surfaces that DestroyBackBuffer gives up. OpenDevice and Reset therefore
  // call this after CreateBackBuffer; run earlier, it would leave the targets pointing at the old
  // surfaces or at none.
  c.renderTarget = c.backBuffer.get();
  c.depthSurface = c.autoDepth.get();
  // Viewport and scissor cover the whole back buffer, from the size in c.params. Reset stores the
  // new parameters first, so a changed size is picked up here.
  c.viewport = Viewport{0, 0, c.params.backBufferWidth, c.params.backBufferHeight, 0.0f, 1.0f};
  c.scissor = Rect{0, 0, static_cast<std::int32_t>(c.params.backBufferWidth),
                   static_cast<std::int32_t>(c.params.backBufferHeight)};
  // Everything above was written without the setters, so each kind of change is marked by hand
  // from here on: program key, GL state, samplers, textures, derived values and uniform groups. A
  // new field in the defaults needs its mark here as well.
  c.keyDirty = true;
  c.glDirty = dirty::All;
  // One bit per stage: 0xFF marks stages 0 to 7, and the apply loops use the bit number as an
  // array index.
  c.samplerDirty = c.textureDirty = 0xFF;
  c.derivedTransformsDirty = c.derivedLightsDirty = true;
  // The versions count up instead of returning to zero, so a number noted before a reset does not
  // turn up again and pass for current.
  for (auto& v : c.versions) ++v;
  // The vertex format, stream and indices were cleared above without a setter, so this generation
  // moves on with them.
  ++c.vaoGeneration;
}

// ---- Sending changed state to GL before a draw ----

void ApplyGlState(Core& c) {
  // Works on a copy because ApplyFramebuffer can add bits to c.glDirty while the groups are being
  // sent. With nothing marked, a draw costs just this test.
  std::uint32_t d = c.glDirty;
  if (!d) return;
  auto rs = [&](RenderState s) { return c.rs[static_cast<std::uint32_t>(s)]; };
  // The framebuffer goes first: the row order, and with it the clip origin, scissor and viewport
  // rows below, depends on the target being drawn into.
  if (d & dirty::Framebuffer) {
    ApplyFramebuffer(c);
    d |= c.glDirty;  // a back buffer that left the window needs every state again
  }
  // The window's framebuffer always has depth; with no depth surface set, it is left alone.
  const bool noDepth = c.backInWindow && !c.depthSurface && c.renderTarget == c.backBuffer.get();
  // The answer in noDepth depends on the targets and not on a render state, so a change of target
  // has to mark Depth and Stencil too if it changes that answer.
  if (d & dirty::Depth) {
    // In GL a disabled depth test also stops depth writes, so the window's depth stays untouched
    // under noDepth whatever mask is set below.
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
    // Factors and equation are sent even while blending is off. The group goes out as a whole, so
    // GL matches c.rs afterwards whichever of its states had changed.
    gl.BlendFunc(GlBlend(rs(RenderState::SrcBlend)), GlBlend(rs(RenderState::DestBlend)));
    gl.BlendEquation(GlBlendOp(rs(RenderState::BlendOp)));
  }
  if (d & dirty::Raster) {
    // Rows stored bottom first are drawn with the clip origin at the upper left, which mirrors the
    // picture, the winding and the rasteriser's edge rule together; what comes out matches the rows
    // stored top first.
    if (gl.ClipControl)
      gl.ClipControl(RowsBottomFirst(c) ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    // The faces look swapped but are not. GL's default front face is counter-clockwise, and rows
    // stored top first mirror the picture vertically, so a triangle seen as clockwise reaches GL
    // as counter-clockwise: Cw culls GL_FRONT and Ccw culls GL_BACK.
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
    // GL starts with dithering on while the default here is off, so the disable has to be sent
    // explicitly.
    if (rs(RenderState::DitherEnable))
      gl.Enable(GL_DITHER);
    else
      gl.Disable(GL_DITHER);
    if (rs(RenderState::MultiSampleAntialias))
      gl.Enable(GL_MULTISAMPLE);
    else
      gl.Disable(GL_MULTISAMPLE);
    // A mask of 7, for example, writes red, green and blue and leaves the target's alpha alone.
    // PresentFrame opens the mask and turns the scissor off for its blits, then marks Raster so
    // that this block restores both.
    const std::uint32_t mask = rs(RenderState::ColorWriteEnable);
    gl.ColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    if (rs(RenderState::ScissorTestEnable)) {
      const Rect& r = c.scissor;
      gl.Enable(GL_SCISSOR_TEST);
      // The rectangle counts rows from the top and GL wants the lowest row plus a size. A
      // rectangle with top 10 and bottom 110 has height 100, and TargetRowY finds the starting row
      // for the target's row order.
      gl.Scissor(
          r.left,
          TargetRowY(c, static_cast<std::uint32_t>(r.top), static_cast<std::uint32_t>(r.bottom - r.top)),
          r.right - r.left, r.bottom - r.top);
    } else {
      gl.Disable(GL_SCISSOR_TEST);
    }
  }
  if (d & dirty::Stencil) {
    // As with depth, the test stays off when the window has a stencil the caller did not ask for.
    if (rs(RenderState::StencilEnable) && !noDepth)
      gl.Enable(GL_STENCIL_TEST);
    else
      gl.Disable(GL_STENCIL_TEST);
    // Two different masks are in play: StencilMask limits the bits compared here, StencilWriteMask
    // the bits written further down.
    gl.StencilFunc(GlCompare(rs(RenderState::StencilFunc)), static_cast<GLint>(rs(RenderState::StencilRef)),
                   rs(RenderState::StencilMask));
    gl.StencilOp(GlStencilOp(rs(RenderState::StencilFail)), GlStencilOp(rs(RenderState::StencilZFail)),
                 GlStencilOp(rs(RenderState::StencilPass)));
    gl.StencilMask(rs(RenderState::StencilWriteMask));
  }
  if (d & dirty::Viewport) {
    gl.Viewport(static_cast<GLint>(c.viewport.x), TargetRowY(c, c.viewport.y, c.viewport.height),
                static_cast<GLsizei>(c.viewport.width), static_cast<GLsizei>(c.viewport.height));
    // Depth inside the viewport is squeezed into minZ to maxZ; the default 0 to 1 leaves the full
    // range.
    gl.DepthRange(c.viewport.minZ, c.viewport.maxZ);
  }
  // Cleared last, so that bits ApplyFramebuffer added are dropped too; they were merged into the
  // local copy and have been handled.
  c.glDirty = 0;
}

// Brings the sampler objects of the marked stages up to date. SetUpMainContext bound one to each
// unit for good, so changing its parameters is enough: no rebinding and no change of the active
// unit. A bound sampler object overrides the texture's own filter and wrap settings.
void ApplySamplers(Core& c) {
  std::uint32_t pending = c.samplerDirty;
  c.samplerDirty = 0;
  while (pending) {
    // Takes the lowest set bit as the stage, and the next line clears it. With pending 5 (binary
    // 101) the loop visits stage 0, then stage 2, and ends.
    const unsigned stage = static_cast<unsigned>(__builtin_ctz(pending));
    pending &= pending - 1;
    const auto& s = c.ss[stage];
    const GLuint sampler = c.samplers[stage];
    const auto mag = static_cast<TextureFilter>(s[static_cast<int>(SamplerState::MagFilter)]);
    const auto min = static_cast<TextureFilter>(s[static_cast<int>(SamplerState::MinFilter)]);
    const auto mip = static_cast<TextureFilter>(s[static_cast<int>(SamplerState::MipFilter)]);
    gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                         mag == TextureFilter::Point ? GL_NEAREST : GL_LINEAR);
    // Anisotropic counts as linear here; the degree of anisotropy is set separately below.
    const bool linear = min != TextureFilter::Point && min != TextureFilter::None;
    GLenum minFilter = linear ? GL_LINEAR : GL_NEAREST;
    // GL folds both filters into one enum. Linear within a level and Point between levels gives
    // GL_LINEAR_MIPMAP_NEAREST. With a mip filter of None the plain filter stays, and GL samples
    // the base level alone.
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
    // The colour is stored packed, alpha in the top byte: 0x80FF0000 becomes red 1, green 0, blue
    // 0, alpha about 0.5.
    ArgbToFloats(s[static_cast<int>(SamplerState::BorderColor)], border);
    gl.SamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    // The bias is a float kept as its bits, unlike the level on the next call, which is a plain
    // integer and is converted by value.
    gl.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS,
                         BitsFloat(s[static_cast<int>(SamplerState::MipMapLodBias)]));
    // Level 0 is the largest image, so a MaxMipLevel of 2 becomes a minimum LOD of 2 and keeps
    // mipmapped sampling away from levels 0 and 1.
    gl.SamplerParameterf(sampler, GL_TEXTURE_MIN_LOD,
                         static_cast<float>(s[static_cast<int>(SamplerState::MaxMipLevel)]));
    // Without the extension GL would reject this parameter as an invalid enum and leave an error
    // behind, which PresentFrame would then report as a failure.
    if (c.anisotropy) {
      float aniso = 1.0f;
      if (min == TextureFilter::Anisotropic || mag == TextureFilter::Anisotropic)
        aniso = std::clamp(static_cast<float>(s[static_cast<int>(SamplerState::MaxAnisotropy)]), 1.0f,
                           c.maxAnisotropy);
      gl.SamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, aniso);
    }
  }
}

// Binds the textures of the marked stages, comparing them with a record of what each unit holds.
// Code that binds textures by other means has to keep appliedTexture, appliedTarget and activeUnit
// in step, or the comparisons below skip a bind that is needed.
void ApplyTextures(Core& c) {
  std::uint32_t pending = c.textureDirty;
  c.textureDirty = 0;
  while (pending) {
    const unsigned stage = static_cast<unsigned>(__builtin_ctz(pending));
    pending &= pending - 1;
    const BaseTexture* texture = c.textures[stage];
    // An empty stage becomes name 0 on the 2D target, which unbinds the unit.
    const GLuint name = texture ? Access::TextureName(*texture) : 0;
    const GLenum target =
        texture && texture->GetType() == ResourceType::CubeTexture ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    // A stage switched from one texture to another and back between two draws is marked but has
    // nothing to send.
    if (c.appliedTexture[stage] == name && c.appliedTarget[stage] == target) continue;
    if (c.activeUnit != stage) {
      gl.ActiveTexture(GL_TEXTURE0 + stage);
      c.activeUnit = stage;
    }
    // A GL unit has a separate binding for each target. Going from a cube map to a 2D texture
    // would leave the cube map bound beside it, so the old target is emptied first and the record
    // still describes the whole unit.
    if (c.appliedTexture[stage] != 0 && c.appliedTarget[stage] != target)
      gl.BindTexture(c.appliedTarget[stage], 0);
    gl.BindTexture(target, name);
    c.appliedTexture[stage] = name;
    c.appliedTarget[stage] = target;
  }
}

}  // namespace detail

// ---- Render, stage and sampler states, textures ----

HRESULT Device::SetRenderState(RenderState state, std::uint32_t value) {
  // Stores the value and marks what depends on it; no GL call is made until the next draw. The
  // cases fall into three kinds: states GL holds itself set a dirty bit, states that select a
  // different shader mark the program key, and plain numbers fed to the shader raise the version
  // of their uniform group.
  Core& c = *core_;
  const auto index = static_cast<std::uint32_t>(state);
  if (index >= RenderStateCount) return InvalidCall;
  // Setting a state to the value it already has marks nothing, so callers may repeat themselves at
  // little cost.
  if (c.rs[index] == value) return S_OK;
  c.rs[index] = value;
  // Stays set once stencil has been turned on: neither switching it off nor SetDefaultStates
  // clears it.
  if (state == RenderState::StencilEnable && value) c.stencilSeen = true;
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
    case RenderState::ScissorTestEnable:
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
      // Alpha testing shows the split: the compare function is part of the key, while AlphaRef
      // below is a uniform, so moving the threshold does not call for another program.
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
      // The remaining states, LastPixel and Clipping among them, are kept for GetRenderState and
      // change nothing in the drawing state here.
      break;
  }
  return S_OK;
}

// Answers from the device's own copy and not from GL, so it sees a value at once, even before a
// draw has sent it. Float states come back as bits.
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
  // Constant is a number the shader reads; the other stage states are treated as part of the
  // program's shape and mark the key.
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
  // The mark covers the whole stage: ApplySamplers sends all of its parameters again, however many
  // of them changed.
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
  // Textures in these two pools are not for drawing, so they are refused before anything is
  // changed.
  if (texture && (texture->GetPool() == Pool::SystemMem || texture->GetPool() == Pool::Scratch))
    return InvalidCall;
  BaseTexture* old = c.textures[stage];
  if (old == texture) return S_OK;
  const bool oldCube = old && old->GetType() == ResourceType::CubeTexture;
  const bool newCube = texture && texture->GetType() == ResourceType::CubeTexture;
  // For the program it matters whether a stage has a texture and whether that is a cube map.
  // Swapping one 2D texture for another changes just the binding; going from none to one, or from
  // 2D to cube, needs the key computed again.
  if (!old || !texture || oldCube != newCube) c.keyDirty = true;
  c.textures[stage] = texture;
  c.textureDirty |= 1u << stage;
  return S_OK;
}

BaseTexture* Device::GetTexture(unsigned stage) const {
  // Null stands both for an empty stage and for a stage number out of range.
  return stage < MaxTextureStages ? core_->textures[stage] : nullptr;
}

// ---- Transforms, material and lights ----

HRESULT Device::SetTransform(TransformState state, const Matrix& matrix) {
  Core& c = *core_;
  switch (state) {
    case TransformState::World:
      c.world = matrix;
      break;
    case TransformState::View:
      c.view = matrix;
      // Lights are handed to the shader in eye space, so moving the camera changes them even
      // though the lights themselves did not move. World and projection have no such effect.
      c.derivedLightsDirty = true;
      ++c.versions[GroupLights];
      break;
    case TransformState::Projection:
      c.projection = matrix;
      break;
    default: {
      // The subtraction is unsigned: a state below Texture0 wraps round to a huge number, so the
      // single test below rejects values on either side of the texture range.
      const auto index =
          static_cast<std::uint32_t>(state) - static_cast<std::uint32_t>(TransformState::Texture0);
      if (index >= MaxTextureStages) return InvalidCall;
      c.textureMatrix[index] = matrix;
      ++c.versions[GroupStage];
      // Leaves early because texture matrices take no part in the derived transforms; raising the
      // stage group is enough.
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
  // The new matrix goes on the left, and with row vectors it therefore acts before the current
  // one. With a current translation of 10 along x and a new scale of 2, a point at x = 1 ends at 1
  // * 2 + 10 = 12, not 22. Going through SetTransform marks the same things as a direct set.
  return SetTransform(state, Multiply(matrix, current));
}

HRESULT Device::SetMaterial(const DeviceMaterial& material) {
  Core& c = *core_;
  // Compares raw bytes. Values that are equal but differ in their bits, such as 0 and -0, count as
  // a change, which costs one extra update and nothing more.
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
  // Both checks come before the store, so a refused light leaves the slot as it was.
  if (index >= MaxActiveLights || type < 1 || type > 3) return InvalidCall;
  // A directional light has no position to measure from, so its range is not looked at.
  if (light.type != LightType::Directional && light.range < 0) return InvalidCall;
  const bool typeChanged = c.lights[index].type != light.type;
  c.lights[index] = light;
  // The kind of an enabled light is part of the program key; a disabled one gets its mark from
  // LightEnable when it is switched on.
  if (typeChanged && c.lightEnabled[index]) c.keyDirty = true;
  c.derivedLightsDirty = true;
  // Raised for a disabled light as well, because LightEnable marks the key alone and relies on the
  // light's values having been marked here.
  ++c.versions[GroupLights];
  return S_OK;
}

// A slot that was not set since creation or the last reset succeeds too and returns the default
// light.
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
  // Turning a light on or off selects another program, whereas the light's values stay as SetLight
  // stored them and can be used again later.
  c.keyDirty = true;
  return S_OK;
}

HRESULT Device::GetLightEnable(unsigned index, bool& out) const {
  if (index >= MaxActiveLights) return InvalidCall;
  out = core_->lightEnabled[index];
  return S_OK;
}

}  // namespace platform::gpu
