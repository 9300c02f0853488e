// TextRenderer: font creation, the glyph texture, layout of strings with colour codes and line feeds,
// and batched drawing.
#include "engine/graphics/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/frame/vyr.h"
#include "platform/gpu/device.h"
#include "platform/system/atomic_file.h"

namespace gpu = platform::gpu;

namespace {

// Turns strings into textured triangles, using glyph rectangles and a texture made by CreateFont
// or read by LoadFont. Both hand a PackedFont to UploadTexture, which fills the texture and the
// metrics that Layout reads. Layout alone walks the text; Measure runs it with empty callbacks and
// DrawPass with ones that fill and draw the vertex buffer, so measured and drawn text follow the
// same rules. The vertex buffer has to be dropped with Invalidate before a device reset and made
// again with Restore, while the texture is kept.
constexpr std::uint32_t CodeColours[10] = {0,           0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                           0xFFFFFFB8u, 0xFF888888u, 0xFFAAAAAAu, 0xFF7A3F9Au, 0xFFFFFFFFu};

}  // namespace

std::uint32_t TextRenderer::CodeColour(int digit, std::uint32_t base) {
  // Code 0 and anything outside 1 to 9 give the base colour, so entry 0 of the table is never
  // read.
  if (digit <= 0 || digit > 9) return base;
  return CodeColours[digit];
}

TextRenderer::TextRenderer(VYR* app) : app_(app), device_(app ? app->GetDevice() : nullptr) {
  CreateBuffer();
}

TextRenderer::~TextRenderer() {
  Release();
}

// The buffer holds 300 vertices of 24 bytes, 7200 bytes in all, which is exactly one batch of 100
// triangles. It lives in the default pool, hence the Invalidate and Restore pair.
bool TextRenderer::CreateBuffer() {
  buffer_.reset();
  if (!device_) return false;
  if (Failed(device_->CreateVertexBuffer(BufferVertices * sizeof(TextVertex),
                                         gpu::usage::Dynamic | gpu::usage::WriteOnly, 0, gpu::Pool::Default,
                                         buffer_))) {
    buffer_.reset();
    return false;
  }
  return buffer_ != nullptr;
}

// Until Restore succeeds, the draw methods only measure, because DrawPass tests buffer_.
void TextRenderer::Invalidate() {
  buffer_.reset();
}

bool TextRenderer::Restore() {
  return CreateBuffer();
}

void TextRenderer::Release() {
  buffer_.reset();
  texture_.reset();
}

// The old texture is dropped first, so a failure leaves none. Sizes, glyphs and scale are replaced
// only once the pixels are in, and until then they still describe the previous font.
bool TextRenderer::UploadTexture(const PackedFont& font) {
  texture_.reset();
  if (!device_) return false;
  if (Failed(device_->CreateTexture(font.width, font.height, 1, 0, gpu::fmt::A4R4G4B4, gpu::Pool::Managed,
                                    texture_)) ||
      !texture_) {
    texture_.reset();
    return false;
  }
  gpu::LockedRect locked;
  if (Failed(texture_->LockRect(0, locked, nullptr, 0))) {
    texture_.reset();
    return false;
  }
  for (std::uint32_t row = 0; row < font.height; ++row) {
    // The pitch is in bytes and may exceed the row's own size, so the row address is found on a
    // byte pointer before the cast to 16-bit texels.
    auto* dst = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(locked.bits) +
                                                 static_cast<std::ptrdiff_t>(row) * locked.pitch);
    const std::uint32_t* src = font.pixels.data() + static_cast<std::size_t>(row) * font.width;
    for (std::uint32_t col = 0; col < font.width; ++col) dst[col] = GlyphTexel(src[col]);
  }
  texture_->UnlockRect(0);
  width_ = font.width;
  height_ = font.height;
  glyphs_ = font.glyphs;
  textScale_ = font.textScale;
  fontSize_ = font.fontSize;
  return true;
}

namespace {

// The texture edge for a size in points, shrunk (with the scale it needs) to what the device takes.
std::uint32_t FontEdge(gpu::Device* device, float size, float& textScale) {
  // The limits are exclusive: 20 points still gets 256 and 40 still gets 512.
  std::uint32_t edge = size > 40 ? 1024 : size > 20 ? 512 : 256;
  textScale = 1.0f;
  gpu::Caps caps;
  if (device && Succeeded(device->GetDeviceCaps(caps)) && caps.maxTextureWidth > 0 &&
      caps.maxTextureWidth < edge) {
    // For 48 points on a device limited to 512, the edge drops from 1024 to 512 and the scale
    // becomes 0.5. Layout divides by this scale, so the text keeps its size on screen and loses
    // only detail.
    textScale = static_cast<float>(caps.maxTextureWidth) / static_cast<float>(edge);
    edge = caps.maxTextureWidth;
  }
  return edge;
}

}  // namespace

bool TextRenderer::CreateFont(const std::string& faceName, float size, bool bold, bool italic,
                              bool underline) {
  layoutMode_ = 1;
  // The previous font's texture goes before the new one is packed, so a failed call leaves no
  // texture to draw with.
  texture_.reset();
  textScale_ = 1.0f;
  float scale = 1.0f;
  const std::uint32_t edge = FontEdge(device_, size, scale);
  PackedFont font;
  std::string error;
  if (!PackFont(faceName, size, bold, italic, underline, edge, scale, font, &error)) {
    std::fprintf(stderr, "TextRenderer::CreateFont(\"%s\"): %s\n", faceName.c_str(), error.c_str());
    if (app_) app_->Item("<font color=\"red\">No font for \"" + faceName + "\":</font> " + error);
    return false;
  }
  if (app_) {
    if (font.fallback) {
      app_->Item("No installed face stands in for \"" + faceName +
                 "\"; the first face with Latin letters is used.");
    }
    char line[512];
    std::snprintf(line, sizeof line, "Font \"%s\" %g pt: %s%s (%s)", faceName.c_str(),
                  static_cast<double>(size), font.face.c_str(), font.substituted ? ", standing in" : "",
                  font.file.c_str());
    app_->Item(line);
  }
  faceName_ = faceName;
  bold_ = bold;
  italic_ = italic;
  underline_ = underline;
  return UploadTexture(font);
}

// The font is rasterised again from the remembered face and style, because the packed pixels are
// not kept after the upload and the texture holds only four bits of coverage. It returns false
// until CreateFont has packed a face.
bool TextRenderer::SaveFont(const std::string& fileName) {
  if (faceName_.empty()) return false;
  float scale = 1.0f;
  const std::uint32_t edge = FontEdge(device_, fontSize_, scale);
  PackedFont font;
  if (!PackFont(faceName_, fontSize_, bold_, italic_, underline_, edge, scale, font)) return false;
  const std::vector<std::uint8_t> bytes = SerializeFont(font);
  if (!platform::WriteFileAtomically(
          fileName, std::span<const char>(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    std::fputs("Failed to open the file.\n", stderr);
    return false;
  }
  return true;
}

bool TextRenderer::LoadFont(const std::string& fileName) {
  std::string bytes;
  if (!platform::ReadWholeFile(fileName, bytes)) return false;
  PackedFont font;
  // Parsing fills a local font, so an unreadable file leaves the current texture and metrics as
  // they were.
  if (!ParseFont(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), font)) return false;
  if (!UploadTexture(font)) return false;
  layoutMode_ = 1;
  return true;
}

template <typename Emit, typename Flush>
TextRect TextRenderer::Layout(float x, float y, std::uint32_t colour, std::string_view text, bool raw,
                              Emit&& emit, Flush&& flush, Pass pass) const {
  TextRect rect;
  rect.left = static_cast<int>(x);
  const int t = static_cast<int>(y) - 1024;
  rect.top = t + 1024;
  rect.bottom = t;
  rect.right = rect.left;

  const bool scale = !raw && app_;
  // The pass offset is added after scaling, so an outline's width is in pixels whatever the
  // virtual screen's scale. lineStart includes it, which shifts every line of the pass alike.
  float px = (scale ? app_->ScaleX(x) : x) + pass.dx;
  // y is the top of the block and grows upwards, so subtracting the font size gives the lower edge
  // of the first line.
  float py = (scale ? app_->ScaleY(y) : y) - fontSize_ + pass.dy;
  const float lineStart = px;
  std::uint32_t current = colour;
  const float texW = static_cast<float>(width_), texH = static_cast<float>(height_);
  unsigned n = 0;

  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto ch = static_cast<unsigned char>(text[i]);
    // "&2Hi" draws "Hi" in colour 2, and "&0" returns to the caller's colour. An ampersand with no
    // digit after it is drawn as itself, so "&&2" shows one ampersand and then switches colour.
    if (ch == '&' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
      // A one-colour pass still consumes the code, so its glyphs land where those of the coloured
      // pass do.
      if (!pass.oneColour) current = CodeColour(text[i + 1] - '0', colour);
      ++i;
      continue;
    }
    if (ch == '\n') {
      px = lineStart;
      float step = (glyphs_[0].v1 - glyphs_[0].v0) * texH;
      if (scale) step = app_->ScaleY(step);
      py -= step;
      rect.bottom -= static_cast<int>(fontSize_);
      continue;
    }
    // Characters without a glyph take no space at all. The unsigned cast above makes bytes from
    // 128 up fail this test instead of turning negative.
    if (ch < 32 || ch > 126) continue;
    const Glyph& g = glyphs_[ch - 32];
    // A glyph 0.05 of the texture wide gives 0.05 x 1024 / 1 = 51.2, and the same 51.2 from a
    // texture halved to 512 with scale 0.5.
    float w = (g.u1 - g.u0) * texW / textScale_;
    float h = (g.v1 - g.v0) * texH / textScale_;
    rect.right += static_cast<int>(w);
    if (scale) {
      w = app_->ScaleX(w);
      h = app_->ScaleY(h);
    }
    if (ch != ' ') {
      // The corners are lower left, upper left, lower right, then upper right, lower right, upper
      // left, so both triangles wind the same way. v runs down the image while y runs up, which is
      // why the lower corners take v1.
      emit(n, TextVertex{px - 0.5f, py - 0.5f, 0, current, g.u0, g.v1},
           TextVertex{px - 0.5f, py + h - 0.5f, 0, current, g.u0, g.v0},
           TextVertex{px + w - 0.5f, py - 0.5f, 0, current, g.u1, g.v1},
           TextVertex{px + w - 0.5f, py + h - 0.5f, 0, current, g.u1, g.v0},
           TextVertex{px + w - 0.5f, py - 0.5f, 0, current, g.u1, g.v1},
           TextVertex{px - 0.5f, py + h - 0.5f, 0, current, g.u0, g.v0});
      n += 2;
      // n counts triangles and grows by 2, so it hits 100 exactly, after 50 visible characters.
      // Flushing here keeps emit inside the buffer: 120 visible characters make batches of 50, 50
      // and 20.
      if (n == BatchTriangles) {
        flush(n, true);
        n = 0;
      }
    }
    px += w;
  }
  // This runs even with nothing pending, since the buffer is still locked and has to be unlocked.
  flush(n, false);
  return rect;
}

TextRect TextRenderer::Measure(float x, float y, std::string_view text, bool raw) const {
  return Layout(
      x, y, 0, text, raw, [](unsigned, auto&&...) {}, [](unsigned, bool) {});
}

TextRect TextRenderer::Draw(float x, float y, std::uint32_t colour, std::string_view text, bool raw) {
  lastDrawCalls_ = 0;
  return DrawPass(x, y, colour, text, raw, Pass{});
}

// Eight shifted passes come first and the text last, so the text lies on top. The diagonal factor
// 0.7 keeps those copies about as far away as the straight ones: width 2 gives (1.4, 1.4), a
// distance of about 1.98. The returned rectangle is the text's own, without the outline, and the
// draw call count covers all nine passes.
TextRect TextRenderer::DrawOutlined(float x, float y, std::uint32_t colour, std::uint32_t outline,
                                    std::string_view text, float width, bool raw) {
  lastDrawCalls_ = 0;
  static constexpr float Directions[8][2] = {{1, 0},       {-1, 0},       {0, 1},        {0, -1},
                                             {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
  for (const auto& d : Directions) DrawPass(x, y, outline, text, raw, Pass{d[0] * width, d[1] * width, true});
  return DrawPass(x, y, colour, text, raw, Pass{});
}

TextRect TextRenderer::DrawPass(float x, float y, std::uint32_t colour, std::string_view text, bool raw,
                                Pass pass) {
  // Without a device or buffer nothing is drawn, but the caller still gets the rectangle to lay
  // out with.
  if (!device_ || !buffer_) return Measure(x, y, text, raw);
  gpu::Device& d = *device_;
  if (app_) {
    app_->ResetWorld();
  } else {
    d.SetTransform(gpu::TransformState::World, Matrix{});
  }
  d.SetFvf(TextVertexFormat);
  d.SetStreamSource(0, buffer_.get(), 0, sizeof(TextVertex));
  TextVertex* locked = nullptr;
  auto lock = [&] {
    void* memory = nullptr;
    // Discard asks for fresh memory, so a batch can be written while the device may still be
    // reading the previous one. If the lock fails, locked stays null, emit drops the glyphs and
    // flush draws nothing, while the layout runs on.
    if (Failed(buffer_->Lock(0, 0, &memory, gpu::lock::Discard))) memory = nullptr;
    locked = static_cast<TextVertex*>(memory);
  };
  lock();
  d.SetTexture(0, texture_.get());

  auto emit = [&](unsigned n, const TextVertex& a, const TextVertex& b, const TextVertex& c,
                  const TextVertex& e, const TextVertex& f, const TextVertex& g) {
    if (!locked) return;
    // n triangles are already in the batch, each of 3 vertices, so n = 4 writes from vertex 12.
    TextVertex* v = locked + n * 3;
    v[0] = a;
    v[1] = b;
    v[2] = c;
    v[3] = e;
    v[4] = f;
    v[5] = g;
  };
  auto flush = [&](unsigned n, bool more) {
    // The buffer has to be unlocked before it is drawn from, and locked again only when more
    // glyphs follow.
    if (locked) buffer_->Unlock();
    if (n > 0 && locked) {
      d.DrawPrimitive(gpu::PrimitiveType::TriangleList, 0, n);
      ++lastDrawCalls_;
    }
    locked = nullptr;
    if (more) lock();
  };
  const TextRect rect = Layout(x, y, colour, text, raw, emit, flush, pass);
  d.SetTexture(0, nullptr);
  return rect;
}

TextRect TextRenderer::Printf(float x, float y, std::uint32_t colour, const char* format, ...) {
  // Output longer than 511 characters is cut off to fit the buffer with its terminator.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return Draw(x, y, colour, buffer, false);
}
