// Text: the glyph atlas, colour codes, line feeds, batching, measuring and the font file.
#include "engine/graphics/text.h"

#include <cstring>

#include "tests/support/file_io.h"
#include "tests/support/graphics_fixture.h"

using namespace graphics_test;

namespace {

// Renders strings into a frame, reads the pixels back and compares them with the glyph table the
// renderer itself holds, so the expected positions follow whatever the font rasterised to. The
// fixture gives each of its tests a new renderer with a 20-unit font, made on the application the
// base fixture provides. Width and Height turn atlas coordinates into pen advances, and Brightest
// and LitBounds reduce a captured frame to one colour or one box. Drawing has to sit between
// BeginText and EndFrame, with ReadFrame after that. The FontFile tests need no device: they work
// on serialised bytes and single texels.
class Text : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the renderer would be built on an application that may not be there.
    if (HasFatalFailure()) return;
    text_ = std::make_unique<TextRenderer>(app_.get());
    ASSERT_TRUE(text_->CreateFont("Verdana", 20, false, false, false));
  }
  void TearDown() override {
    // The renderer was built on app_, which belongs to the base fixture, so it has to go before
    // the base tears down.
    text_.reset();
    GraphicsTest::TearDown();
  }
  // Advance of a character in texels.
  float Width(char c) const {
    // The glyph table starts at the space, code 32, so 'A' (65) is entry 33. A character below 32
    // would turn into a huge index.
    const Glyph& g = text_->GetGlyphs()[static_cast<std::size_t>(c - 32)];
    // The u span is a fraction of the atlas: a span of 0.0625 in a texture 256 wide at scale 1 is
    // 16 texels.
    return (g.u1 - g.u0) * static_cast<float>(text_->GetTextureWidth()) / text_->GetTextScale();
  }
  float Height(char c) const {
    const Glyph& g = text_->GetGlyphs()[static_cast<std::size_t>(c - 32)];
    return (g.v1 - g.v0) * static_cast<float>(text_->GetTextureHeight()) / text_->GetTextScale();
  }
  void BeginText() {
    Begin2DFrame();
    app_->SetAlphaBlend(true);
  }

  std::unique_ptr<TextRenderer> text_;
};

// The pixel with the largest channel sum in [x0, x1) x [y0, y1) (y counted up from the bottom).
std::uint32_t Brightest(const Frame& f, int x0, int x1, int y0, int y1) {
  std::uint32_t best = 0;
  // Starting below zero lets a black pixel, whose sum is 0, count as the first best. An empty
  // range returns 0, and on a tie the first pixel found stays.
  int bestSum = -1;
  for (int y = std::max(0, y0); y < std::min(int(f.height), y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(int(f.width), x1); ++x) {
      const std::uint32_t p = f.AtUp(unsigned(x), unsigned(y));
      const int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
      if (sum > bestSum) {
        bestSum = sum;
        best = p;
      }
    }
  }
  return best;
}

struct Box {
  // The bounds start inside out, so the first lit pixel sets all four. A right of -1 means nothing
  // was lit, which callers must check before comparing boxes.
  int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
};
// Bounds of the pixels brighter than half in the band of rows [y0, y1) (y up).
Box LitBounds(const Frame& f, int y0, int y1) {
  Box b;
  for (int y = std::max(0, y0); y < std::min(int(f.height), y1); ++y) {
    for (int x = 0; x < int(f.width); ++x) {
      // The lowest byte alone is tested, which is enough for white text on a dark ground. The
      // resulting bounds are inclusive, unlike the row range passed in.
      if ((f.AtUp(unsigned(x), unsigned(y)) & 0xFF) < 128) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.bottom = std::min(b.bottom, y);
      b.top = std::max(b.top, y);
    }
  }
  return b;
}

}  // namespace

TEST_F(Text, ColourCodesSwitchTheColourAndDrawNothingThemselves) {
  const float x = 20, y = 300;
  BeginText();
  const TextRect r = text_->Draw(x, y, 0xFF0000FFu, "&2HHHHH&0HHHHHH", true);
  EndFrame();
  const float w = Width('H');
  // Eleven letters advance the pen, each by its width cut to whole pixels; the four characters of
  // the two codes add nothing.
  EXPECT_EQ(r.right, int(x) + 11 * int(w));
  // A colour change does not split a batch: the eleven letters of both colours go out in a single
  // call.
  EXPECT_EQ(text_->GetLastDrawCalls(), 1);
  const Frame f = ReadFrame();
  // Rows count upwards, so the glyph's bottom is y less the font size, 300 - 20 = 280, and its top
  // lies one glyph height above that.
  const int bottom = int(y - text_->GetFontSize()), top = int(y - text_->GetFontSize() + Height('H'));
  const std::uint32_t red = Brightest(f, int(x), int(x + 5 * w), bottom, top);
  // One column is left out at the border, so the last red letter cannot count as part of the blue
  // run.
  const std::uint32_t blue = Brightest(f, int(x + 5 * w) + 1, int(x + 11 * w), bottom, top);
  EXPECT_GT((red >> 16) & 0xFF, 200u);
  EXPECT_LT((red >> 8) & 0xFF, 40u);
  EXPECT_LT(red & 0xFF, 40u);
  EXPECT_GT(blue & 0xFF, 200u);
  EXPECT_LT((blue >> 16) & 0xFF, 40u);
  EXPECT_LT((blue >> 8) & 0xFF, 40u);
}

TEST_F(Text, EveryColourCodeHasItsColour) {
  // Code 0 hands back the colour passed in, so entry 0 repeats the argument, a value that none of
  // the nine fixed colours has.
  const std::uint32_t expected[10] = {0xFF123456u, 0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                      0xFFFFFFB8u, 0xFF888888u, 0xFFAAAAAAu, 0xFF7A3F9Au, 0xFFFFFFFFu};
  for (int d = 0; d < 10; ++d) EXPECT_EQ(TextRenderer::CodeColour(d, 0xFF123456u), expected[d]) << d;
}

TEST_F(Text, DrawsInBatchesOfOneHundredTriangles) {
  struct Case {
    std::string text;
    int calls;
  };
  // Two triangles a character make 50 characters a full batch: 60 take two calls, 101 take three.
  // Spaces take no room in a batch, as 120 of them before "AB" still need one call, and a string
  // that draws nothing makes no call.
  const Case cases[] = {
      {std::string(60, 'A'), 2},
      {std::string(50, 'A'), 1},
      {std::string(51, 'A'), 2},
      {std::string(100, 'A'), 2},
      {std::string(101, 'A'), 3},
      {std::string(120, ' ') + "AB", 1},
      {"", 0},
      {"&1&2&3", 0},
      {"A\nB\nC", 1},
  };
  BeginText();
  for (const Case& c : cases) {
    text_->Draw(0, 500, 0xFFFFFFFFu, c.text);
    EXPECT_EQ(text_->GetLastDrawCalls(), c.calls) << c.text;
  }
  EndFrame();
}

TEST_F(Text, MeasureFollowsTheCharactersDrawn) {
  struct Case {
    std::string text;
    std::string drawn;  // the characters that advance the pen
  };
  // An ampersand starts a code when a digit follows; otherwise it is drawn, also at the end of the
  // string. In "&&1" the first is drawn and the second opens a code. Control characters and bytes
  // from 0x7f up do not advance the pen. The literal is split after \xff because the B would
  // otherwise be read as another hex digit.
  const Case cases[] = {
      {"AB", "AB"},
      {"&%", "&%"},
      {"A&", "A&"},
      {"&5A", "A"},
      {"A\x7f\x80\xff"
       "B",
       "AB"},
      {"A\tB\r", "AB"},
      {"&&1", "&"},
      {"& x", "& x"},
  };
  for (const Case& c : cases) {
    int right = 10;
    // Each advance is cut to an integer before it is added. Two widths of 9.6 would give 18, where
    // cutting the sum would give 19.
    for (char ch : c.drawn) right += int(Width(ch));
    const TextRect r = text_->Measure(10, 700, c.text, true);
    EXPECT_EQ(r.right, right) << c.text;
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 700);
    // The box is 1024 high before any line feed counts, so its bottom goes negative here: 700 -
    // 1024 = -324.
    EXPECT_EQ(r.bottom, 700 - 1024);
  }
  // Line feeds lower the bottom by the whole font size each.
  EXPECT_EQ(text_->Measure(0, 700, "A\nB\nC", true).bottom, 700 - 1024 - 2 * 20);
  // Positions on the virtual screen are scaled the same whether measured or drawn.
  BeginText();
  const TextRect drawn = text_->Draw(64, 512, 0xFFFFFFFFu, "Hello &3World");
  EndFrame();
  const TextRect measured = text_->Measure(64, 512, "Hello &3World");
  EXPECT_EQ(drawn.left, measured.left);
  EXPECT_EQ(drawn.right, measured.right);
  EXPECT_EQ(drawn.bottom, measured.bottom);
}

TEST_F(Text, SecondLineStartsAtTheSameXOneSpaceHeightLower) {
  const float x = 100, y = 400;
  BeginText();
  text_->Draw(x, y, 0xFFFFFFFFu, "H\nH", true);
  EndFrame();
  const Frame f = ReadFrame();
  // With y at 400 and a size of 20 the split is row 380: the first line lies from there up, the
  // second below it.
  const int split = int(y - text_->GetFontSize());  // the first line's glyph bottom
  const Box first = LitBounds(f, split, int(y) + 10);
  const Box second = LitBounds(f, 0, split);
  // Two untouched boxes would compare equal, so both bands must be shown to hold lit pixels first.
  ASSERT_GE(first.right, 0);
  ASSERT_GE(second.right, 0);
  EXPECT_EQ(first.left, second.left);
  EXPECT_EQ(first.right, second.right);
  EXPECT_NEAR(first.top - second.top, Height(' '), 1.0f);
}

TEST_F(Text, TextureEdgeDependsOnTheFontSize) {
  struct Case {
    float size;
    std::uint32_t edge;
  };
  // The sizes sit on both sides of each step: 20 still fits an edge of 256 and 21 moves to 512, as
  // 40 and 41 do for 512 and 1024.
  const Case cases[] = {{10, 256}, {20, 256}, {21, 512}, {40, 512}, {41, 1024}};
  for (const Case& c : cases) {
    TextRenderer t(app_.get());
    ASSERT_TRUE(t.CreateFont("Verdana", c.size, false, false, false)) << c.size;
    EXPECT_EQ(t.GetTextureWidth(), c.edge) << c.size;
    EXPECT_EQ(t.GetTextureHeight(), c.edge) << c.size;
    EXPECT_EQ(t.GetTextScale(), 1.0f);
    EXPECT_EQ(t.GetLayoutMode(), 1);
    EXPECT_EQ(t.GetLineHeight(1.5f), 1.5f * c.size);
  }
}

TEST_F(Text, GlyphsArePackedInRowsWithoutOverlap) {
  const auto& glyphs = text_->GetGlyphs();
  const float edge = float(text_->GetTextureWidth());
  // The loop starts at 33 because each glyph is compared with the one before it.
  for (int c = 33; c <= 126; ++c) {
    const Glyph& g = glyphs[std::size_t(c - 32)];
    const Glyph& p = glyphs[std::size_t(c - 33)];
    EXPECT_GT(g.u1, g.u0) << char(c);
    EXPECT_LE(g.u1, 1.0f) << char(c);
    EXPECT_LE(g.v1, 1.0f) << char(c);
    // Glyphs of one row share exactly the same v0, so a different value marks the start of a new
    // row.
    if (g.v0 == p.v0) {
      EXPECT_NEAR((g.u0 - p.u1) * edge, 1.0f, 1e-3f) << char(c);  // one texel apart
    } else {
      EXPECT_EQ(g.u0, 0.0f) << char(c);  // a new row starts at the left
      EXPECT_NEAR((g.v0 - p.v1) * edge, 1.0f, 1e-3f) << char(c);
    }
  }
  // Entry 95 would be code 127, which is never packed, so its coordinates stay zero.
  const Glyph& last = glyphs[95];
  EXPECT_EQ(last.u0 + last.v0 + last.u1 + last.v1, 0.0f);
}

TEST_F(Text, StylesChangeTheRasterisedGlyphs) {
  auto coverage = [](bool bold, bool italic, bool underline) {
    PackedFont font;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda with a
    // result does not allow.
    EXPECT_TRUE(PackFont("Verdana", 20, bold, italic, underline, 256, 1.0f, font));
    long long sum = 0;
    for (std::uint32_t p : font.pixels) sum += p & 0xFF;
    return std::make_pair(sum, font.pixels);
  };
  const auto plain = coverage(false, false, false);
  const auto bold = coverage(true, false, false);
  const auto italic = coverage(false, true, false);
  const auto underline = coverage(false, false, true);
  // Bold must add over a tenth: a plain sum of 1000 asks for more than 1100. A slant need not
  // change the sum, so italic is judged by its pixels.
  EXPECT_GT(bold.first, plain.first * 11 / 10);
  EXPECT_GT(underline.first, plain.first);
  EXPECT_NE(italic.second, plain.second);
  // White text on black: the three colour bytes agree.
  for (std::uint32_t p : plain.second) {
    ASSERT_EQ((p >> 8) & 0xFF, p & 0xFF);
    ASSERT_EQ((p >> 16) & 0xFF, p & 0xFF);
  }
}

TEST_F(Text, SavedFontLoadsBackToTheSameAtlas) {
  const std::string file = (work_->Path() / "verdana20.fnt").string();
  ASSERT_TRUE(text_->SaveFont(file));
  const auto bytes = test_support::ReadFile<std::vector<std::uint8_t>>(file);
  const std::size_t edge = text_->GetTextureWidth();
  // A 20-byte header, 96 glyphs of four floats and four bytes a pixel: for an edge of 256 that is
  // 20 + 1536 + 262144 = 263700 bytes.
  ASSERT_EQ(bytes.size(), 20 + 96 * 16 + edge * edge * 4);
  std::uint32_t magic = 0;
  std::memcpy(&magic, bytes.data(), 4);
  EXPECT_EQ(magic, 31337u);

  TextRenderer loaded(app_.get());
  ASSERT_TRUE(loaded.LoadFont(file));
  EXPECT_EQ(loaded.GetLayoutMode(), 1);
  EXPECT_EQ(loaded.GetFontSize(), text_->GetFontSize());
  EXPECT_EQ(loaded.GetTextureWidth(), text_->GetTextureWidth());
  EXPECT_EQ(loaded.GetTextScale(), text_->GetTextScale());
  for (std::size_t i = 0; i < 96; ++i) {
    EXPECT_EQ(std::memcmp(&loaded.GetGlyphs()[i], &text_->GetGlyphs()[i], sizeof(Glyph)), 0) << i;
  }
  gpu::LockedRect a, b;
  ASSERT_EQ(text_->GetTexture()->LockRect(0, a, nullptr, gpu::lock::ReadOnly), S_OK);
  ASSERT_EQ(loaded.GetTexture()->LockRect(0, b, nullptr, gpu::lock::ReadOnly), S_OK);
  int differing = 0, lit = 0;
  for (std::size_t y = 0; y < edge; ++y) {
    // Rows are stepped by each texture's own pitch, which may exceed the texels' width and differ
    // between the two.
    const auto* ra = reinterpret_cast<const std::uint16_t*>(static_cast<std::uint8_t*>(a.bits) + y * a.pitch);
    const auto* rb = reinterpret_cast<const std::uint16_t*>(static_cast<std::uint8_t*>(b.bits) + y * b.pitch);
    for (std::size_t x = 0; x < edge; ++x) {
      differing += ra[x] != rb[x];
      lit += ra[x] != 0;
    }
  }
  text_->GetTexture()->UnlockRect(0);
  loaded.GetTexture()->UnlockRect(0);
  EXPECT_EQ(differing, 0);
  // Two blank atlases would also show no difference, so a fair number of texels must be set.
  EXPECT_GT(lit, 500);
  // The same file again, byte for byte.
  const std::string again = (work_->Path() / "again.fnt").string();
  ASSERT_TRUE(text_->SaveFont(again));
  EXPECT_EQ(test_support::ReadFile<std::vector<std::uint8_t>>(again), bytes);
}

TEST_F(Text, SaveFontIntoAMissingFolderFails) {
  EXPECT_FALSE(text_->SaveFont((work_->Path() / "no" / "such" / "x.fnt").string()));
  TextRenderer empty(app_.get());
  // The folder exists here, so the lack of a font is what makes the save fail.
  EXPECT_FALSE(empty.SaveFont((work_->Path() / "x.fnt").string()));  // no font made yet
}

TEST(FontFile, DamagedFilesAreRefused) {
  PackedFont font;
  font.fontSize = 20;
  font.width = font.height = 4;
  font.pixels.assign(16, 0x00FFFFFFu);
  font.glyphs[1] = {0.25f, 0, 0.5f, 0.5f};
  const std::vector<std::uint8_t> good = SerializeFont(font);
  PackedFont out;
  ASSERT_TRUE(ParseFont(good.data(), good.size(), out));
  EXPECT_EQ(out.pixels, font.pixels);
  EXPECT_EQ(out.glyphs[1].u1, 0.5f);

  struct Case {
    const char* what;
    std::size_t keep;     // bytes kept (truncation)
    std::size_t patchAt;  // offset of a 32-bit value to replace, or SIZE_MAX
    std::uint32_t patch;
  };
  const std::size_t none = SIZE_MAX;
  // The patched header values are the size at offset 4, width at 8, height at 12 and scale at 16.
  // Width 64 by height 4 would need 1024 bytes of pixels where the file holds 64. The huge height
  // times the width no longer fits in 32 bits.
  const Case cases[] = {
      {"empty", 0, none, 0},
      {"header cut", 10, none, 0},
      {"glyphs cut", 20 + 100, none, 0},
      {"pixels cut", good.size() - 1, none, 0},
      {"zero width", good.size(), 8, 0},
      {"huge height", good.size(), 12, 0x7FFFFFFFu},
      {"more pixels than the file", good.size(), 8, 64},
      {"zero scale", good.size(), 16, 0},
      {"NaN size", good.size(), 4, 0x7FC00000u},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes(good.begin(), good.begin() + std::ptrdiff_t(c.keep));
    if (c.patchAt != none) std::memcpy(bytes.data() + c.patchAt, &c.patch, 4);
    EXPECT_FALSE(ParseFont(bytes.data(), bytes.size(), out)) << c.what;
  }
  EXPECT_FALSE(ParseFont(nullptr, 100, out));
  // The first value is not checked.
  std::vector<std::uint8_t> otherMagic = good;
  otherMagic[0] = 1;
  EXPECT_TRUE(ParseFont(otherMagic.data(), otherMagic.size(), out));
}

TEST(FontFile, GlyphTexelsKeepTheTopFourBitsOfCoverage) {
  struct Case {
    std::uint32_t pixel;
    std::uint16_t texel;
  };
  // Coverage comes from the lowest byte: 0x10 gives 1 in the top four bits over a white 0xFFF, and
  // 0x80 gives 8 although the other colour bytes are 0. Coverage under 0x10 makes the whole texel
  // 0, not 0x0FFF.
  const Case cases[] = {{0x00000000u, 0},
                        {0x0000000Fu, 0},
                        {0x00FFFF10u, 0x1FFF},
                        {0x00FFFFFFu, 0xFFFF},
                        {0x00000080u, 0x8FFF}};
  for (const Case& c : cases) EXPECT_EQ(GlyphTexel(c.pixel), c.texel) << std::hex << c.pixel;
}
