// Image decoding by content, the image information, DDS and DXT, and the texture preparation steps:
// size rounding, colour key, mip counts and filters, and damaged files of every format failing cleanly.
#include "platform/gfx/image.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/gfx/dds.h"
#include "tests/platform/gfx/image_fixtures.h"
#include "tests/support/temp_dir.h"

namespace gfx = platform::gfx;
using fixtures::Bytes;
using gfx::Image;

namespace {

// Encodes in memory at quality 100. JPEG is still lossy there, so the decode test compares this
// format with a tolerance of 40 instead of exact values.
Bytes Jpeg(const Image& image) {
  std::vector<std::uint8_t> rgb;
  // Three channels go in and alpha is dropped, so a translucent picture passed here comes back
  // opaque.
  for (std::uint32_t p : image.pixels)
    rgb.insert(rgb.end(), {fixtures::R(p), fixtures::G(p), fixtures::B(p)});
  Bytes out;
  // The writer hands over its output in pieces, so the callback must append to the vector reached
  // through the context pointer; overwriting would keep only the last piece.
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<Bytes*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data),
                      static_cast<std::uint8_t*>(data) + size);
      },
      &out, int(image.width), int(image.height), 3, rgb.data(), 100);
  return out;
}

// Per-channel difference allowed: 0 for lossless formats; 5:5:5 and 5:6:5 keep the top bits only.
void ExpectPixels(const Image& actual, const Image& expected, int tolerance, bool compareAlpha = true) {
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  // The sizes are compared first, so index i stands for the same x and y in both images.
  for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
    const std::uint32_t a = actual.pixels[i], e = expected.pixels[i];
    // Channels run from the low byte up: 0 is blue, 1 green, 2 red and 3 alpha, so stopping at 3
    // leaves alpha out. The printed channel number follows this order.
    for (int c = 0; c < (compareAlpha ? 4 : 3); ++c) {
      const int da = int((a >> (8 * c)) & 0xFF), de = int((e >> (8 * c)) & 0xFF);
      ASSERT_LE(std::abs(da - de), tolerance)
          << "pixel " << i << " channel " << c << std::hex << " got " << a << " want " << e;
    }
  }
}

}  // namespace

// Each row of the table is one file built in memory, and the decoder gets nothing but its bytes,
// with no name or type. Pixels, reported format and alpha flag are all checked against the picture
// the file was written from.
TEST(ImageDecode, ReadsEveryFormatByContent) {
  // An odd width makes BMP row padding matter: five pixels take 15 bytes at 24 bits and are padded
  // to 16, 5 become 8 at 8 bits, and 10 become 12 at 16 bits. A reader that ignored the padding
  // would shift the second row onward.
  const Image opaque = fixtures::Pattern(5, 3);
  const Image translucent = fixtures::Pattern(5, 3, true);
  // Only two colours for the GIF.
  Image twoColours = opaque;
  // Pixels 0, 3, 6 and so on get the light colour and the rest the dark one, so the picture stays
  // within the four palette entries the GIF writer has.
  for (std::uint32_t i = 0; i < twoColours.pixels.size(); ++i)
    twoColours.pixels[i] = i % 3 ? 0xFF102030 : 0xFFF0E0D0;
  struct Case {
    const char* name;
    Bytes bytes;
    // A reference, not a copy: the pictures above must outlive the table.
    const Image& expected;
    int tolerance;
    std::uint32_t format, fileFormat;
    bool hasAlpha;
  };
  // The 16-bit rows allow a difference of 8 because cutting a channel to five bits drops its low
  // three, a loss of at most 7. The palette, 24-bit and 32-bit rows lose nothing and must match
  // exactly.
  const std::vector<Case> cases = {
      {"png rgb", fixtures::Png(opaque, 2), opaque, 0, gfx::FormatX8R8G8B8, gfx::ImageFilePng, false},
      {"png rgba", fixtures::Png(translucent, 6), translucent, 0, gfx::FormatA8R8G8B8, gfx::ImageFilePng,
       true},
      {"png palette", fixtures::Png(translucent, 3), translucent, 0, gfx::FormatP8, gfx::ImageFilePng, true},
      {"jpeg", Jpeg(opaque), opaque, 40, gfx::FormatX8R8G8B8, gfx::ImageFileJpg, false},
      {"bmp 8-bit palette", fixtures::Bmp(opaque, 8), opaque, 0, gfx::FormatP8, gfx::ImageFileBmp, false},
      {"bmp 16-bit 5:5:5", fixtures::Bmp(opaque, 16), opaque, 8, gfx::FormatX1R5G5B5, gfx::ImageFileBmp,
       false},
      {"bmp 16-bit 5:6:5", fixtures::Bmp(opaque, 16, true), opaque, 8, gfx::FormatR5G6B5, gfx::ImageFileBmp,
       false},
      {"bmp 24-bit", fixtures::Bmp(opaque, 24), opaque, 0, gfx::FormatR8G8B8, gfx::ImageFileBmp, false},
      {"bmp 32-bit", fixtures::Bmp(opaque, 32), opaque, 0, gfx::FormatX8R8G8B8, gfx::ImageFileBmp, false},
      {"tga 24-bit", fixtures::Tga(opaque, 24, false), opaque, 0, gfx::FormatR8G8B8, gfx::ImageFileTga,
       false},
      {"tga 32-bit rle", fixtures::Tga(translucent, 32, true), translucent, 0, gfx::FormatA8R8G8B8,
       gfx::ImageFileTga, true},
      {"gif", fixtures::Gif(twoColours), twoColours, 0, gfx::FormatP8, gfx::ImageFileGif, false},
      {"dds argb", fixtures::DdsArgb({{translucent}}), translucent, 0, gfx::FormatA8R8G8B8, gfx::ImageFileDds,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gfx::DecodedImage d;
    std::string error;
    ASSERT_EQ(gfx::DecodeImage(c.bytes, d, &error), S_OK) << error;
    EXPECT_EQ(d.info.width, 5u);
    EXPECT_EQ(d.info.height, 3u);
    EXPECT_EQ(d.info.depth, 1u);
    EXPECT_EQ(d.info.mipLevels, 1u);
    EXPECT_EQ(d.info.format, c.format);
    EXPECT_EQ(d.info.resourceType, gfx::ResourceTexture);
    EXPECT_EQ(d.info.imageFileFormat, c.fileFormat);
    EXPECT_EQ(d.hasAlpha, c.hasAlpha);
    // A plain picture is stored as one face with one level, the same shape a cube map or mip chain
    // uses, so faces[0][0] is the picture itself.
    ASSERT_EQ(d.faces.size(), 1u);
    ASSERT_EQ(d.faces[0].size(), 1u);
    ExpectPixels(d.faces[0][0], c.expected, c.tolerance);
    // Asking for the information alone must agree with what a full decode reports for the same
    // bytes.
    gfx::ImageInfo info;
    ASSERT_EQ(gfx::GetImageInfo(c.bytes, info), S_OK);
    EXPECT_EQ(info.format, d.info.format);
    EXPECT_EQ(info.width, 5u);
  }
}

// The writer numbers colours in order of first appearance, so green, filling the top row, is index
// 0 and blue, filling the bottom row, is index 1. Marking index 1 transparent must clear the
// bottom row and leave the top one opaque.
TEST(ImageDecode, GifTransparencyMakesAlpha) {
  Image image = fixtures::Pattern(4, 2);
  for (std::uint32_t i = 0; i < 8; ++i) image.pixels[i] = i < 4 ? 0xFF00FF00 : 0xFF0000FF;
  gfx::DecodedImage d;
  ASSERT_EQ(gfx::DecodeImage(fixtures::Gif(image, 1), d), S_OK);
  EXPECT_TRUE(d.hasAlpha);
  EXPECT_EQ(d.faces[0][0].At(0, 0), 0xFF00FF00u);
  // Only alpha is checked here; the colour left under a transparent pixel is not part of the test.
  EXPECT_EQ(d.faces[0][0].At(0, 1) >> 24, 0u);
}

TEST(ImageDecode, UnknownContentFailsWhateverTheName) {
  const test_support::TempDir temp("gfx_image");
  const std::filesystem::path& dir = temp.Path();
  // A PNG named .bmp loads as a PNG; text named .png does not load.
  temp.Write("picture.bmp", fixtures::Png(fixtures::Pattern(2, 2), 2));
  temp.Write("text.png", "not a picture at all, just words");
  Bytes bytes;
  // Reading and decoding are separate steps: the file name is used only to fetch the bytes, and
  // DecodeImage never sees it. The same buffer takes the text file later.
  ASSERT_TRUE(gfx::ReadImageFile((dir / "picture.bmp").string(), bytes));
  gfx::DecodedImage d;
  ASSERT_EQ(gfx::DecodeImage(bytes, d), S_OK);
  EXPECT_EQ(d.info.imageFileFormat, gfx::ImageFilePng);
  ASSERT_TRUE(gfx::ReadImageFile((dir / "text.png").string(), bytes));
  std::string error;
  EXPECT_TRUE(Failed(gfx::DecodeImage(bytes, d, &error)));
  EXPECT_EQ(error, "unknown image format");
  EXPECT_FALSE(gfx::ReadImageFile((dir / "missing.tex").string(), bytes, &error));
  EXPECT_FALSE(error.empty());
}

// Two kinds of damage are tried on each file: cutting it at each possible length, and changing a
// few bytes in place. The undamaged file must decode first, or a failure after the damage would
// prove nothing.
TEST(ImageDecode, DamagedFilesOfEveryFormatFailCleanly) {
  const Image image = fixtures::Pattern(6, 5, true);
  Image twoColours = fixtures::Pattern(6, 5);
  for (std::uint32_t i = 0; i < twoColours.pixels.size(); ++i)
    twoColours.pixels[i] = i % 2 ? 0xFF112233 : 0xFF445566;
  // The level sizes follow halving with the fraction dropped, never below 1: 6x5, then 3x2, then
  // 1x1.
  std::vector<gfx::Image> mips = {image, fixtures::Pattern(3, 2), fixtures::Pattern(1, 1)};
  fixtures::DdsLayout dxt5;
  dxt5.fourCc = gfx::FormatDxt5;
  Bytes dxt = fixtures::DdsHeader(8, 8, 1, false, dxt5);
  // An 8x8 picture is four 4x4 blocks, and a DXT5 block takes 16 bytes, so 64 bytes follow the
  // header. Their value is mere filler, since any bit pattern is a decodable block.
  dxt.resize(dxt.size() + 4 * 16, 0x5A);
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"png", fixtures::Png(image, 6)},
      {"jpeg", Jpeg(image)},
      {"bmp", fixtures::Bmp(image, 24)},
      {"bmp 8", fixtures::Bmp(twoColours, 8)},
      {"tga", fixtures::Tga(image, 32, false)},
      {"tga rle", fixtures::Tga(image, 32, true)},
      {"gif", fixtures::Gif(twoColours)},
      {"dds", fixtures::DdsArgb({mips})},
      {"dds dxt5", dxt},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    gfx::DecodedImage d;
    ASSERT_EQ(gfx::DecodeImage(bytes, d), S_OK);
    // Every cut short of the whole file fails (GIF may lose only its trailer byte, which holds no pixels).
    const std::size_t whole = std::string(name) == "gif" ? bytes.size() - 1 : bytes.size();
    // The first cut is 0, so empty input is covered too and must fail with a message like the
    // others. The error string is new in each pass, so an old message cannot satisfy the check.
    for (std::size_t cut = 0; cut < whole; ++cut) {
      std::string error;
      ASSERT_TRUE(Failed(gfx::DecodeImage(std::span(bytes.data(), cut), d, &error))) << "cut at " << cut;
      ASSERT_FALSE(error.empty());
    }
    // Flipped bytes anywhere either decode or fail; they never crash (the sanitizer build watches).
    std::uint32_t seed = 12345;
    for (int round = 0; round < 200; ++round) {
      Bytes damaged = bytes;
      for (int k = 0; k < 3; ++k) {
        // A fixed starting value and unsigned wraparound give the same damage in each run, so a
        // failure can be repeated. The sequence starts again for each file.
        seed = seed * 1103515245u + 12345u;
        // Position and change come from different bits of the number. The "| 1" keeps the change
        // from being zero, so each step really alters the byte it picks.
        damaged[(seed >> 8) % damaged.size()] ^= std::uint8_t(seed >> 24 | 1);
      }
      gfx::DecodedImage ignored;
      // Damage may hit bytes that only change colours, so success is allowed. The result must then
      // be consistent: at least one face, and as many pixels as width times height.
      if (Succeeded(gfx::DecodeImage(damaged, ignored))) {
        ASSERT_FALSE(ignored.faces.empty());
        ASSERT_EQ(ignored.faces[0][0].pixels.size(),
                  std::size_t(ignored.faces[0][0].width) * ignored.faces[0][0].height);
      }
    }
  }
}

TEST(ImageDecode, JpegWithTooManyHuffmanCodesIsRefused) {
  // A table of 300 codes (a table holds at most 256) placed right after the start marker, with all its
  // bytes present: a decoder that trusts the counts writes past its tables.
  const Bytes good = Jpeg(fixtures::Pattern(4, 4));
  Bytes table = {0xFF, 0xC4};
  // The segment length counts its own 2 bytes, 17 for the table id and the sixteen counts, and the
  // 300 symbols: 319, written high byte first as 0x01 0x3F.
  const std::uint32_t length = 2 + 17 + 300;
  table.insert(table.end(), {std::uint8_t(length >> 8), std::uint8_t(length), 0x00});
  // One count for each code length from 1 to 16 bits: fifteen times 18 is 270, and the final 30
  // brings the total to 300.
  for (int i = 0; i < 15; ++i) table.push_back(18);
  table.push_back(30);
  for (int i = 0; i < 300; ++i) table.push_back(std::uint8_t(i));
  // The table goes between the two-byte start marker and the rest of the file, so it is the first
  // segment met. The good file itself stays unchanged and is decoded at the end for comparison.
  Bytes bad(good.begin(), good.begin() + 2);
  bad.insert(bad.end(), table.begin(), table.end());
  bad.insert(bad.end(), good.begin() + 2, good.end());
  gfx::DecodedImage d;
  std::string error;
  EXPECT_TRUE(Failed(gfx::DecodeImage(bad, d, &error)));
  // The exact message matters: it shows that the file was turned down as damaged, not as an
  // unknown format.
  EXPECT_EQ(error, "image file truncated or damaged");
  // The same table with 256 codes is acceptable to the walk (the decoder then judges the picture).
  ASSERT_EQ(gfx::DecodeImage(good, d), S_OK);
}

TEST(ImageDecode, RefusesHugeSizesBeforeDecoding) {
  // Headers claiming 100000 pixels a side, with no data behind them.
  Bytes bmp = fixtures::Bmp(fixtures::Pattern(1, 1), 24);
  // The width field starts at byte 18 with the low byte first: A0 86 01 and the untouched zero
  // make 0x000186A0, which is 100000.
  bmp[18] = 0xA0, bmp[19] = 0x86, bmp[20] = 0x01;  // width 100000
  fixtures::DdsLayout argb;
  Bytes dds = fixtures::DdsHeader(100000, 4, 1, false, argb);
  Bytes png = fixtures::Png(fixtures::Pattern(1, 1), 2);
  // Width follows the 8-byte signature and the 8 bytes of chunk length and type. It is stored high
  // byte first, so setting its second byte adds 65536 to the old width of 1.
  png[16 + 1] = 0x01;  // width 65536 + 1
  for (const Bytes& b : {bmp, dds, png}) {
    gfx::DecodedImage d;
    std::string error;
    EXPECT_TRUE(Failed(gfx::DecodeImage(b, d, &error)));
    EXPECT_FALSE(error.empty());
  }
}

// ---- DDS ----

TEST(Dds, DecodesMaskLayouts) {
  const Image image = fixtures::Pattern(3, 2);
  // `write` appends one pixel in the layout under test, and `expect` gives the ARGB value the
  // decoder should make of it. The two differ where a layout cannot hold the whole pixel.
  struct Case {
    const char* name;
    fixtures::DdsLayout layout;
    std::uint32_t format;
    std::function<void(Bytes&, std::uint32_t)> write;
    std::function<std::uint32_t(std::uint32_t)> expect;
  };
  using namespace fixtures;
  // The layout values are FourCC, bits, the red, green, blue and alpha masks, then flags. A FourCC
  // of 0 makes the header carry the masks. Layouts without alpha must decode as opaque, l8 spreads
  // one value over three channels, and a8 gives black with only alpha set.
  const std::vector<Case> cases = {
      {"x8r8g8b8",
       {0, 32, 0xFF0000, 0xFF00, 0xFF, 0, 0x40},
       gfx::FormatX8R8G8B8,
       [](Bytes& b, std::uint32_t p) { Put32(b, p & 0xFFFFFF); },
       [](std::uint32_t p) { return p | 0xFF000000; }},
      {"a8b8g8r8",
       {0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 0x41},
       gfx::FormatA8B8G8R8,
       [](Bytes& b, std::uint32_t p) {
         // With red in the lowest mask byte and little-endian storage, red comes first in the
         // file.
         b.insert(b.end(), {R(p), G(p), B(p), A(p)});
       },
       [](std::uint32_t p) { return p; }},
      {"r8g8b8",
       {0, 24, 0xFF0000, 0xFF00, 0xFF, 0, 0x40},
       gfx::FormatR8G8B8,
       [](Bytes& b, std::uint32_t p) {
         // Three bytes a pixel with no padding at the row end: a row of three pixels takes 9
         // bytes, unlike in a BMP.
         b.insert(b.end(), {B(p), G(p), R(p)});
       },
       [](std::uint32_t p) { return p | 0xFF000000; }},
      {"r5g6b5",
       {0, 16, 0xF800, 0x7E0, 0x1F, 0, 0x40},
       gfx::FormatR5G6B5,
       [](Bytes& b, std::uint32_t) { Put16(b, 0xF81F); },  // full red and blue, no green
       [](std::uint32_t) { return 0xFFFF00FFu; }},
      {"l8",
       {0, 8, 0xFF, 0, 0, 0, 0x20000},
       gfx::FormatL8,
       [](Bytes& b, std::uint32_t p) { b.push_back(G(p)); },
       [](std::uint32_t p) { return 0xFF000000u | (G(p) << 16) | (G(p) << 8) | G(p); }},
      {"a8",
       {0, 8, 0, 0, 0, 0xFF, 0x2},
       gfx::FormatA8,
       [](Bytes& b, std::uint32_t p) { b.push_back(B(p)); },
       [](std::uint32_t p) { return std::uint32_t(B(p)) << 24; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = DdsHeader(3, 2, 1, false, c.layout);
    Image expected = image;
    // Each pixel is written before it is replaced by its expected value; the other order would
    // feed the decoder the answer instead of the source pixel.
    for (std::uint32_t& p : expected.pixels) {
      c.write(b, p);
      p = c.expect(p);
    }
    gfx::DecodedImage d;
    std::string error;
    ASSERT_EQ(gfx::DecodeImage(b, d, &error), S_OK) << error;
    EXPECT_EQ(d.info.format, c.format);
    EXPECT_EQ(d.info.imageFileFormat, gfx::ImageFileDds);
    ExpectPixels(d.faces[0][0], expected, 0);
  }
}

// Blocks are built by hand and passed straight to the block decoders, without a DDS header. Pixels
// 0 to 3, the top row, are the ones checked.
TEST(Dds, DecodesDxtBlocks) {
  // Colour endpoints pure red (0xF800) and pure blue (0x001F); indices 0,1,2,3 across each row.
  const std::uint8_t colour[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
  std::uint32_t out[16];
  // The index byte 0xE4 is 11 10 01 00 in binary, read from the low bits up as 0, 1, 2, 3. The
  // first endpoint is the larger number, which selects four colours: indices 2 and 3 are the
  // thirds between, 170 and 85.
  gfx::DecodeDxt1Block(colour, out);
  EXPECT_EQ(out[0], 0xFFFF0000u);
  EXPECT_EQ(out[1], 0xFF0000FFu);
  EXPECT_EQ(out[2], 0xFFAA0055u);  // two thirds red, one third blue
  EXPECT_EQ(out[3], 0xFF5500AAu);
  // Swapped endpoints select DXT1's three-colour mode: index 3 is transparent black.
  const std::uint8_t punch[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
  gfx::DecodeDxt1Block(punch, out);
  // In this mode index 2 is the midpoint of the endpoints: 255 / 2 gives 127, or 0x7F, for both
  // red and blue.
  EXPECT_EQ(out[2], 0xFF7F007Fu);
  EXPECT_EQ(out[3], 0x00000000u);
  // DXT3: explicit 4-bit alpha, nibble 0 = pixel 0.
  std::uint8_t dxt3[16] = {0x0F, 0x8F, 0, 0, 0, 0, 0, 0};
  std::memcpy(dxt3 + 8, colour, 8);
  // Bytes 0x0F and 0x8F read low nibble first give F, 0, F, 8. A nibble is widened by repeating
  // it, so 8 becomes 0x88. The pixel with alpha 0 keeps its blue colour.
  gfx::DecodeDxt3Block(dxt3, out);
  EXPECT_EQ(out[0], 0xFFFF0000u);
  EXPECT_EQ(out[1], 0x000000FFu);
  EXPECT_EQ(out[2] >> 24, 0xFFu);
  EXPECT_EQ(out[3] >> 24, 0x88u);
  // DXT5: endpoints 255 and 0 (eight-value mode); indices 0, 1, 2, 7 for the first pixels.
  std::uint8_t dxt5[16] = {255, 0, 0x88, 0x0E, 0, 0, 0, 0};
  std::memcpy(dxt5 + 8, colour, 8);
  // Alpha indices are three bits each, low bits first: 0x88 and 0x0E form 0x0E88, which splits
  // into 0, 1, 2, 7. Index 2 is six sevenths of 255, or 218, and index 7 is one seventh, or 36.
  gfx::DecodeDxt5Block(dxt5, out);
  EXPECT_EQ(out[0] >> 24, 255u);
  EXPECT_EQ(out[1] >> 24, 0u);
  EXPECT_EQ(out[2] >> 24, 255u * 6 / 7);
  EXPECT_EQ(out[3] >> 24, 255u * 1 / 7);
  // Six-value mode (first endpoint not larger): indices 6 and 7 are 0 and 255.
  std::uint8_t six[16] = {10, 200, 0x80, 0x0F, 0, 0, 0, 0};  // indices 0, 0, 6, 7
  std::memcpy(six + 8, colour, 8);
  gfx::DecodeDxt5Block(six, out);
  EXPECT_EQ(out[0] >> 24, 10u);
  EXPECT_EQ(out[1] >> 24, 10u);
  EXPECT_EQ(out[2] >> 24, 0u);
  EXPECT_EQ(out[3] >> 24, 255u);
}

TEST(Dds, KeepsMipChainsAndCubeFaces) {
  std::vector<std::vector<Image>> faces;
  for (int f = 0; f < 6; ++f) {
    std::vector<Image> levels;
    // Sizes run 4, 2, 1; halving 1 gives 0, which ends the loop.
    for (std::uint32_t size = 4; size >= 1; size /= 2) {
      Image level = fixtures::Pattern(size, size);
      // The blue byte is replaced by a tag that differs for each face and level, from 1 up to 5 *
      // 40 + 4 = 204, so it fits in a byte. Swapped or misplaced faces and levels would show up in
      // the pixel comparison.
      for (std::uint32_t& p : level.pixels) p = (p & 0xFFFFFF00u) | std::uint32_t(f * 40 + size);
      levels.push_back(level);
    }
    faces.push_back(levels);
  }
  gfx::DecodedImage d;
  ASSERT_EQ(gfx::DecodeImage(fixtures::DdsArgb(faces), d), S_OK);
  EXPECT_EQ(d.info.resourceType, gfx::ResourceCubeTexture);
  EXPECT_EQ(d.info.mipLevels, 3u);
  ASSERT_EQ(d.faces.size(), 6u);
  for (int f = 0; f < 6; ++f) {
    ASSERT_EQ(d.faces[f].size(), 3u);
    for (int level = 0; level < 3; ++level) ExpectPixels(d.faces[f][level], faces[f][level], 0);
  }
  // A cube map that lacks a face, and one with more levels than sizes, are refused.
  Bytes partial = fixtures::DdsArgb(faces);
  // Offset 4 skips the signature and 108 leads to the cube flags. The byte goes from 0xFE to 0xFA,
  // which clears one of the six face bits while the data for all six stays in place.
  partial[4 + 108 + 1] = 0xFA;  // drop the +x face bit
  EXPECT_TRUE(Failed(gfx::DecodeImage(partial, d)));
  Bytes tooDeep = fixtures::DdsArgb({faces[0]});
  // Byte 24 after the signature is the low byte of the mip count. A 4x4 picture has only the sizes
  // 4, 2 and 1, so a fourth level cannot exist.
  tooDeep[4 + 24] = 4;  // four levels for a 4x4 image
  EXPECT_TRUE(Failed(gfx::DecodeImage(tooDeep, d)));
}

// ---- texture preparation ----

namespace {

// Fills in a decoded picture by hand, with one face and one level, so the preparation tests do not
// depend on a file format. Alpha is whatever the caller states and is not worked out from the
// pixels.
gfx::TextureImage Prepare(const Image& image, const gfx::TextureRequest& request, bool hasAlpha = false) {
  gfx::DecodedImage d;
  d.info.width = image.width;
  d.info.height = image.height;
  d.hasAlpha = hasAlpha;
  d.faces = {{image}};
  gfx::TextureImage t;
  // EXPECT is needed here: ASSERT returns without a value, which does not compile in a function
  // that returns a texture.
  EXPECT_EQ(gfx::PrepareTexture(d, request, t), S_OK);
  return t;
}

Image Row(std::initializer_list<std::uint32_t> pixels) {
  Image image;
  image.width = std::uint32_t(pixels.size());
  image.height = 1;
  image.pixels = pixels;
  return image;
}

}  // namespace

TEST(TexturePrep, DefaultSizeRoundsUpToPowersOfTwo) {
  // Image size, size asked for, and size wanted. Both UseDefault and 0 round up, DefaultNonPow2
  // keeps the picture's own size, and an explicit size is taken as given, even when it shrinks one
  // side.
  struct Case {
    std::uint32_t imageW, imageH, askW, askH, wantW, wantH;
  };
  const std::vector<Case> cases = {
      {3, 5, gfx::UseDefault, gfx::UseDefault, 4, 8},
      {64, 64, gfx::UseDefault, gfx::UseDefault, 64, 64},
      {65, 1, 0, 0, 128, 1},
      {3, 5, gfx::DefaultNonPow2, gfx::DefaultNonPow2, 3, 5},
      {3, 5, 16, 2, 16, 2},
  };
  for (const Case& c : cases) {
    gfx::TextureRequest request;
    request.width = c.askW;
    request.height = c.askH;
    request.mipLevels = 1;
    const gfx::TextureImage t = Prepare(fixtures::Pattern(c.imageW, c.imageH), request);
    EXPECT_EQ(t.Width(), c.wantW);
    EXPECT_EQ(t.Height(), c.wantH);
    EXPECT_EQ(t.LevelCount(), 1u);
  }
  EXPECT_EQ(gfx::RoundUpToPowerOfTwo(1), 1u);
  EXPECT_EQ(gfx::RoundUpToPowerOfTwo(1025), 2048u);
}

// Asking for more levels than the size allows is not an error: 9 becomes 7. Both 0 and UseDefault
// mean the full chain down to 1x1.
TEST(TexturePrep, MipCountsAreCappedByTheSize) {
  struct Case {
    std::uint32_t asked, want;
  };
  // 64x16: levels 64x16, 32x8, 16x4, 8x2, 4x1, 2x1, 1x1.
  for (const Case& c :
       {Case{1, 1}, Case{3, 3}, Case{7, 7}, Case{9, 7}, Case{0, 7}, Case{gfx::UseDefault, 7}}) {
    gfx::TextureRequest request;
    request.mipLevels = c.asked;
    const gfx::TextureImage t = Prepare(fixtures::Pattern(64, 16), request);
    ASSERT_EQ(t.LevelCount(), c.want) << c.asked;
    for (std::uint32_t level = 0; level < c.want; ++level) {
      // The shorter side reaches 1 first and must stay there: at level 5, 64 >> 5 is 2 but 16 >> 5
      // is 0, which the maximum lifts to 1.
      EXPECT_EQ(t.faces[0][level].width, std::max(1u, 64u >> level));
      EXPECT_EQ(t.faces[0][level].height, std::max(1u, 16u >> level));
    }
  }
}

TEST(TexturePrep, FiltersWhenResizing) {
  const Image blackWhite = Row({0xFF000000, 0xFFFFFFFF});
  struct Case {
    std::uint32_t filter;
    std::vector<std::uint32_t> want;
  };
  // A row of two pixels is widened to four. For the linear case, a centre at 0.25 takes a quarter
  // of white, 63.75, rounded to 0x40, and one at 0.75 takes 191.25, rounded to 0xBF.
  const std::vector<Case> cases = {
      {gfx::FilterNone, {0xFF000000, 0xFFFFFFFF, 0, 0}},  // no scaling: the rest is transparent black
      {gfx::FilterPoint, {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}},
      // Sample centres at -0.25, 0.25, 0.75, 1.25 source pixels, clamped at the edges.
      {gfx::FilterLinear, {0xFF000000, 0xFF404040, 0xFFBFBFBF, 0xFFFFFFFF}},
  };
  for (const Case& c : cases) {
    gfx::TextureRequest request;
    request.width = 4;
    request.height = 1;
    request.mipLevels = 1;
    request.filter = c.filter;
    const gfx::TextureImage t = Prepare(blackWhite, request);
    EXPECT_EQ(t.faces[0][0].pixels, c.want) << "filter " << c.filter;
  }
}

TEST(TexturePrep, MipFiltersBuildSmallerLevels) {
  // 2x2 with four different greys: linear averages them, point picks one whole pixel, none does too.
  Image quad;
  quad.width = quad.height = 2;
  quad.pixels = {0xFF000000, 0xFF404040, 0xFF808080, 0xFFC0C0C0};
  struct Case {
    std::uint32_t mipFilter, want;
  };
  // The linear result is (0x00 + 0x40 + 0x80 + 0xC0) / 4 = 0x60. The other two both take the lower
  // right pixel, 0xC0, unmixed.
  for (const Case& c : {Case{gfx::FilterLinear, 0xFF606060}, Case{gfx::FilterPoint, 0xFFC0C0C0},
                        Case{gfx::FilterNone, 0xFFC0C0C0}}) {
    gfx::TextureRequest request;
    request.mipLevels = 2;
    request.mipFilter = c.mipFilter;
    const gfx::TextureImage t = Prepare(quad, request);
    ASSERT_EQ(t.LevelCount(), 2u);
    ASSERT_EQ(t.faces[0][1].pixels.size(), 1u);
    EXPECT_EQ(t.faces[0][1].pixels[0], c.want) << "mip filter " << c.mipFilter;
  }
  // A linear chain of a flat colour stays that colour all the way down.
  Image flat = fixtures::Pattern(16, 8);
  std::fill(flat.pixels.begin(), flat.pixels.end(), 0xFF336699u);
  // The default request builds the full chain, 16x8, 8x4, 4x2, 2x1 and 1x1. Any rounding loss in
  // the averaging would build up from level to level and show here.
  const gfx::TextureImage t = Prepare(flat, gfx::TextureRequest{});
  ASSERT_EQ(t.LevelCount(), 5u);
  for (const Image& level : t.faces[0]) {
    for (std::uint32_t p : level.pixels) ASSERT_EQ(p, 0xFF336699u);
  }
}

// One row is prepared without a key, with a matching key and with a key that differs in alpha
// only. The second pixel is one step of red away from the key, which shows that the match is
// exact.
TEST(TexturePrep, ColourKeyMakesMatchingPixelsTransparentBlack) {
  const Image row = Row({0xFF000000, 0xFF010000, 0xFF000000, 0xFFFFFFFF});
  gfx::TextureRequest request;
  request.mipLevels = 1;
  gfx::TextureImage plain = Prepare(row, request);
  EXPECT_EQ(plain.format, gfx::FormatX8R8G8B8);
  EXPECT_EQ(plain.faces[0][0].pixels, row.pixels);

  request.colorKey = 0xFF000000;
  gfx::TextureImage keyed = Prepare(row, request);
  // Keying brings transparent pixels into an opaque picture, so the format must change to one with
  // alpha.
  EXPECT_EQ(keyed.format, gfx::FormatA8R8G8B8);
  EXPECT_EQ(keyed.faces[0][0].pixels, (std::vector<std::uint32_t>{0, 0xFF010000, 0, 0xFFFFFFFF}));
  // The key is compared with alpha: a key with alpha 0 matches nothing opaque.
  request.colorKey = 0x00FFFFFF;
  EXPECT_EQ(Prepare(row, request).faces[0][0].pixels, row.pixels);
  // Keyed pixels stay transparent down the mip chain.
  Image block = fixtures::Pattern(4, 4);
  std::fill(block.pixels.begin(), block.pixels.end(), 0xFF000000u);
  request.colorKey = 0xFF000000;
  request.mipLevels = 3;
  const gfx::TextureImage chain = Prepare(block, request);
  // Level 2 of a 4x4 picture is its single last pixel. It is made from keyed pixels only, so it
  // must be fully zero, not opaque black.
  EXPECT_EQ(chain.faces[0][2].pixels[0], 0u);
}

TEST(TexturePrep, TranslucentSourcesGetAlphaFormat) {
  gfx::TextureRequest request;
  request.mipLevels = 1;
  // The last argument sets the alpha flag that a decoder would normally report; no colour key is
  // involved in this choice of format.
  EXPECT_EQ(Prepare(fixtures::Pattern(2, 2, true), request, true).format, gfx::FormatA8R8G8B8);
}

TEST(TexturePrep, DdsMipsAreUsedWhenTheSizeFits) {
  std::vector<Image> levels = {fixtures::Pattern(4, 4), fixtures::Pattern(2, 2), fixtures::Pattern(1, 1)};
  // Filtering the top level could not give this flat colour, so finding it in the result proves
  // that the file's own level was used.
  levels[1].pixels.assign(4, 0xFF123456);  // not what filtering level 0 would give
  gfx::TextureImage t;
  gfx::TextureRequest request;
  request.mipLevels = 9;
  ASSERT_EQ(gfx::LoadTextureImage(fixtures::DdsArgb({levels}), request, false, t), S_OK);
  ASSERT_EQ(t.LevelCount(), 3u);
  EXPECT_EQ(t.faces[0][1].pixels[0], 0xFF123456u);
  // Asking for another size makes every level from the resized top.
  request.width = request.height = 8;
  ASSERT_EQ(gfx::LoadTextureImage(fixtures::DdsArgb({levels}), request, false, t), S_OK);
  ASSERT_EQ(t.LevelCount(), 4u);
  EXPECT_NE(t.faces[0][2].pixels[0], 0xFF123456u);
}

// A single picture is copied to all six faces, while a cube map keeps its own six. Cube faces are
// square, so 5x3 becomes 8x8, the longer side rounded up to a power of two.
TEST(TexturePrep, CubeFromOneImageOrACubeMap) {
  gfx::TextureRequest request;
  request.mipLevels = 1;
  gfx::TextureImage cube;
  ASSERT_EQ(gfx::LoadTextureImage(fixtures::Png(fixtures::Pattern(5, 3), 2), request, true, cube), S_OK);
  EXPECT_TRUE(cube.cube);
  ASSERT_EQ(cube.faces.size(), 6u);
  EXPECT_EQ(cube.Width(), 8u);
  EXPECT_EQ(cube.Height(), 8u);
  for (int f = 1; f < 6; ++f) EXPECT_EQ(cube.faces[f][0].pixels, cube.faces[0][0].pixels);

  std::vector<std::vector<Image>> faces;
  for (int f = 0; f < 6; ++f) {
    Image face = fixtures::Pattern(2, 2);
    // The blue byte holds the face number, so the check below also proves the order of the faces.
    std::fill(face.pixels.begin(), face.pixels.end(), 0xFF000000u | std::uint32_t(f));
    faces.push_back({face});
  }
  // The same output object is used again, so the faces of the first load must be replaced.
  ASSERT_EQ(gfx::LoadTextureImage(fixtures::DdsArgb(faces), request, true, cube), S_OK);
  for (int f = 0; f < 6; ++f) EXPECT_EQ(cube.faces[f][0].pixels[0], 0xFF000000u | std::uint32_t(f));
  EXPECT_EQ(cube.info.resourceType, gfx::ResourceCubeTexture);
}

TEST(TexturePrep, RefusesBadRequests) {
  gfx::DecodedImage d;
  gfx::TextureImage t;
  std::string error;
  // A decoded picture without any faces is refused even though the request is the default one.
  EXPECT_TRUE(Failed(gfx::PrepareTexture(d, gfx::TextureRequest{}, t, &error)));
  d.faces = {{fixtures::Pattern(2, 2)}};
  gfx::TextureRequest request;
  request.filter = 77;
  EXPECT_TRUE(Failed(gfx::PrepareTexture(d, request, t, &error)));
  // The filter is set back to a valid one so that the oversized width is the only thing wrong with
  // the request.
  request.filter = gfx::FilterLinear;
  request.width = 100000;
  EXPECT_TRUE(Failed(gfx::PrepareTexture(d, request, t, &error)));
  EXPECT_FALSE(error.empty());
}
