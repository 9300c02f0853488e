// Format facts, vertex layouts and the DXT block decoder, without a device.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gpu/pixel_formats.h"
#include "platform/gpu/types.h"

namespace {

using namespace platform::gpu;

// Checks the pure lookup and decode functions of the GPU layer: format sizes, vertex layouts, the
// DXT decoder and the passing of floats as bits. Nothing here creates a device, so each test calls
// free functions on literal input and compares the results with values worked out by hand. The
// first two tests run tables of cases, and the DXT tests decode small blocks into byte vectors
// that Texel reads back.
TEST(Formats, SizesAndPitches) {
  struct Case {
    Format format;
    unsigned width, height, bytesPerPixel, pitch, size;
  } cases[] = {
      {fmt::A8R8G8B8, 5, 3, 4, 20, 60}, {fmt::R5G6B5, 5, 3, 2, 10, 30},  {fmt::L8, 5, 3, 1, 5, 15},
      {fmt::Dxt1, 5, 3, 0, 16, 16},     {fmt::Dxt5, 5, 3, 0, 32, 32},    {fmt::Dxt3, 8, 8, 0, 32, 64},
      {fmt::Dxt1, 1, 1, 0, 8, 8},       {fmt::A4R4G4B4, 4, 4, 2, 8, 32},
  };
  for (const auto& c : cases) {
    // Block formats expect 0 bytes per pixel, so their pitch counts whole 4x4 blocks. Dxt1 at 5x3
    // is two blocks of 8 bytes in one block row, giving pitch 16 and size 16.
    EXPECT_EQ(BytesPerPixel(c.format), c.bytesPerPixel) << FormatName(c.format);
    EXPECT_EQ(RowPitch(c.format, c.width), c.pitch) << FormatName(c.format);
    EXPECT_EQ(LevelSize(c.format, c.width, c.height), c.size) << FormatName(c.format);
  }
  // The value is the four characters "DXT1" with the first in the lowest byte: 0x44 is D and 0x31
  // is 1.
  EXPECT_EQ(fmt::Dxt1, 0x31545844u);
  EXPECT_EQ(fmt::Dxt5, 0x35545844u);
  EXPECT_STREQ(FormatName(fmt::D24S8), "D24S8");
  EXPECT_STREQ(FormatName(999), "UNKNOWN");
  EXPECT_TRUE(IsDepthFormat(fmt::D16));
  EXPECT_FALSE(IsDepthFormat(fmt::A8R8G8B8));
}

// Offsets are in bytes, and -1 marks an absent element. In the fifth row the position takes 12
// bytes, the two colours 4 each, set 0 two floats at 20 and set 1 three floats at 28, so the
// stride is 40.
TEST(Formats, VertexLayoutsOfTheEngineVertices) {
  struct Case {
    std::uint32_t fvf;
    std::uint32_t stride;
    int normal, diffuse, specular, texCount, tex0;
  } cases[] = {
      {fvf::MeshVertex, 32, 12, -1, -1, 1, 24},
      {fvf::TextVertex, 24, -1, 12, -1, 1, 16},
      {fvf::QuadVertex, 36, 12, 24, -1, 1, 28},
      {fvf::Xyzrhw | fvf::Diffuse, 20, -1, 16, -1, 0, -1},
      {fvf::Xyz | fvf::Diffuse | fvf::Specular | fvf::Tex2 | fvf::TexCoordSize3(1), 40, -1, 12, 16, 2, 20},
      {fvf::Xyzb2 | fvf::Normal, 32, 20, -1, -1, 0, -1},
  };
  for (const auto& c : cases) {
    VertexLayout l;
    ASSERT_TRUE(DecodeVertexFormat(c.fvf, l)) << std::hex << c.fvf;
    EXPECT_EQ(l.stride, c.stride) << std::hex << c.fvf;
    EXPECT_EQ(l.normal, c.normal) << std::hex << c.fvf;
    EXPECT_EQ(l.diffuse, c.diffuse) << std::hex << c.fvf;
    EXPECT_EQ(l.specular, c.specular) << std::hex << c.fvf;
    EXPECT_EQ(l.texCoordCount, c.texCount) << std::hex << c.fvf;
    EXPECT_EQ(l.texCoord[0], c.tex0) << std::hex << c.fvf;
    EXPECT_EQ(VertexSize(c.fvf), c.stride);
  }
  VertexLayout l;
  DecodeVertexFormat(fvf::Xyz | fvf::Tex2 | fvf::TexCoordSize3(1), l);
  // The size flag names set 1 only, so set 0 keeps the default of two floats.
  EXPECT_EQ(l.texCoordFloats[0], 2);
  EXPECT_EQ(l.texCoordFloats[1], 3);
  EXPECT_FALSE(DecodeVertexFormat(fvf::Normal | fvf::Tex1, l)) << "no position";
  EXPECT_FALSE(DecodeVertexFormat(fvf::Xyz | 0x900, l)) << "nine texture sets";
  // A format that cannot be decoded has size 0, so callers must not divide by the result
  // unchecked.
  EXPECT_EQ(VertexSize(0), 0u);
}

// Puts byte 3 on top, so a texel stored as blue, green, red, alpha reads as 0xAARRGGBB. Rows are
// taken as tightly packed, with width in texels.
std::uint32_t Texel(const std::vector<std::uint8_t>& rgba, unsigned width, unsigned x, unsigned y) {
  const std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
  return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

TEST(Formats, DxtBlocksDecodeToTheirEndpointsAndPalette) {
  // Red and blue endpoints; indices 0, 1, 2, 3 along each row.
  const std::uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
  std::vector<std::uint8_t> out(16 * 4);
  // The endpoints are little-endian 5:6:5 words, 0xF800 and 0x001F. Index byte 0xE4 is 11 10 01 00
  // in binary and is read from the low bits up.
  ASSERT_TRUE(detail::DecodeDxt(fmt::Dxt1, dxt1, 4, 4, out.data()));
  EXPECT_EQ(Texel(out, 4, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Texel(out, 4, 1, 0), 0xFF0000FFu);
  EXPECT_EQ(Texel(out, 4, 2, 2), 0xFFAA0055u) << "two thirds red";
  EXPECT_EQ(Texel(out, 4, 3, 3), 0xFF5500AAu);
  // Endpoints in the other order select the three-colour palette with transparent black.
  const std::uint8_t punch[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
  ASSERT_TRUE(detail::DecodeDxt(fmt::Dxt1, punch, 4, 4, out.data()));
  // Index 2 is now the midpoint, 255 / 2 = 127 = 0x7F, and index 3 has zero alpha.
  EXPECT_EQ(Texel(out, 4, 2, 0), 0xFF7F007Fu);
  EXPECT_EQ(Texel(out, 4, 3, 0), 0x00000000u);

  // Explicit 4-bit alpha: 0x0 .. 0xF across the block; white colour.
  std::uint8_t dxt3[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                           0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0};
  // The low nibble comes first and is widened by 17, so 0x10 gives alphas 0x00 and 0x11.
  ASSERT_TRUE(detail::DecodeDxt(fmt::Dxt3, dxt3, 4, 4, out.data()));
  EXPECT_EQ(Texel(out, 4, 0, 0), 0x00FFFFFFu);
  EXPECT_EQ(Texel(out, 4, 1, 0), 0x11FFFFFFu);
  EXPECT_EQ(Texel(out, 4, 3, 3), 0xFFFFFFFFu);

  // Interpolated alpha: endpoints 255 and 0, codes 0, 1, 2 and 7 in the first row.
  std::uint8_t dxt5[16] = {0xFF, 0x00, 0x88, 0x0E, 0, 0, 0, 0, 0xE0, 0x07, 0, 0, 0, 0, 0, 0};
  // Codes are three bits each, low bits first: 0x0E88 splits into 0, 1, 2, 7. Divisions round
  // down, so 1530 / 7 gives 218, which is 0xDA.
  ASSERT_TRUE(detail::DecodeDxt(fmt::Dxt5, dxt5, 4, 4, out.data()));
  EXPECT_EQ(Texel(out, 4, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(Texel(out, 4, 1, 0), 0x0000FF00u);
  EXPECT_EQ(Texel(out, 4, 2, 0), 0xDA00FF00u) << "(6 * 255 + 0) / 7";
  EXPECT_EQ(Texel(out, 4, 3, 0), 0x2400FF00u) << "(1 * 255 + 6 * 0) / 7";
}

TEST(Formats, DxtDecoderRefusesShortInputAndOtherFormats) {
  const std::uint8_t half[8] = {};
  std::vector<std::uint8_t> out(64 * 4);
  EXPECT_FALSE(detail::DecodeDxt(fmt::Dxt5, half, 4, 4, out.data())) << "a DXT5 block needs 16 bytes";
  EXPECT_FALSE(detail::DecodeDxt(fmt::Dxt1, half, 8, 4, out.data())) << "two blocks needed";
  // Eight bytes would cover one 32-bit texel, so it is the format that causes this refusal.
  EXPECT_FALSE(detail::DecodeDxt(fmt::A8R8G8B8, half, 1, 1, out.data()));
  // Sizes that are not multiples of four decode only the texels that exist.
  std::vector<std::uint8_t> small(4 * 4, 0xAB);
  const std::uint8_t red[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
  // The buffer holds exactly four texels, so writing the whole 4x4 block would run past its end.
  ASSERT_TRUE(detail::DecodeDxt(fmt::Dxt1, red, 2, 2, small.data()));
  EXPECT_EQ(Texel(small, 2, 1, 1), 0xFFFF0000u);
}

TEST(Formats, FloatStatesTravelAsBitPatterns) {
  // Exact equality is right here because the bits are copied, not converted.
  for (float f : {0.0f, 1.0f, -2.5f, 1000.0f, 1e-7f}) EXPECT_EQ(BitsFloat(FloatBits(f)), f);
  EXPECT_EQ(FloatBits(1.0f), 0x3F800000u);
}

}  // namespace
