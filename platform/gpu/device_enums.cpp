// The GL enums of the device's state values: comparisons, blend factors and operations, stencil
// operations, texture addressing and primitive types. Values the engine does not define fall back to
// GL's default for the state.
#include "platform/gpu/device_local.h"

namespace platform::gpu::detail {

// The state arrives as a raw 32-bit word and the cast does not check it, so the default case
// matters: CmpFunc::Always has no case of its own and shares GL_ALWAYS with every unlisted value.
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

// Used for both the source and the destination factor, so an unlisted value gives GL_ONE in either
// place.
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

// BlendOp::Add is handled by the default case, together with unlisted values.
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
    // The saturating pair stops at the ends of the range while Incr and Decr below wrap: in an
    // 8-bit stencil buffer, 255 stays 255 with GL_INCR but becomes 0 with GL_INCR_WRAP.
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
    // Mirrors once around zero and then holds the edge: coordinate -0.25 reads the texel at 0.25,
    // while -1.5 and 1.5 both read the edge at 1.
    case TextureAddress::MirrorOnce:
      return GL_MIRROR_CLAMP_TO_EDGE;
    default:
      return GL_REPEAT;
  }
}

// There is no default case, so a compiler can warn when an enumerator is added without a mapping.
// A number outside the enum reaches the return after the switch and is drawn as triangles.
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

// GlPrimitive cannot report a bad type, so callers that must refuse one need this test. It relies
// on the enumerators filling 1 to 6 without gaps; 0 and 7 are rejected.
bool ValidPrimitive(PrimitiveType type) {
  const auto t = static_cast<std::uint32_t>(type);
  return t >= 1 && t <= 6;
}

}  // namespace platform::gpu::detail
