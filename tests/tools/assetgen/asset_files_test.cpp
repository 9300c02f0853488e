// The generated files themselves: image headers and DXT blocks decoded back, the texture designs'
// rules (atlas cells, colour-keyed explosion frames, labelled buttons), and the WAVE sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/support/file_io.h"
#include "tests/tools/assetgen/asset_paths.h"
#include "tools/assetgen/image_files.h"
#include "tools/assetgen/music.h"
#include "tools/assetgen/sounds.h"
#include "tools/assetgen/textures.h"

namespace {

namespace fs = std::filesystem;
using assetgen::Image;
using assetgen::ImageFormat;

std::uint32_t U32(const std::string& s, std::size_t at) {
  return std::uint32_t(std::uint8_t(s[at])) | std::uint32_t(std::uint8_t(s[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(s[at + 2])) << 16 | std::uint32_t(std::uint8_t(s[at + 3])) << 24;
}
std::uint32_t U16(const std::string& s, std::size_t at) {
  return std::uint32_t(std::uint8_t(s[at])) | std::uint32_t(std::uint8_t(s[at + 1])) << 8;
}

// An independent DXT decoder: colour blocks in four-colour mode (the encoder never uses the other),
// alpha blocks with eight levels.
std::vector<std::uint8_t> DecodeDxt(const std::string& blocks, int width, int height, bool dxt5) {
  std::vector<std::uint8_t> out(std::size_t(width) * height * 4);
  std::size_t at = 0;
  for (int by = 0; by < height; by += 4) {
    for (int bx = 0; bx < width; bx += 4) {
      int alpha[16];
      for (int& a : alpha) a = 255;
      if (dxt5) {
        const int a0 = std::uint8_t(blocks[at]), a1 = std::uint8_t(blocks[at + 1]);
        int levels[8] = {a0, a1};
        for (int i = 1; i < 7; ++i) levels[i + 1] = a0 > a1 ? ((7 - i) * a0 + i * a1) / 7 : 0;
        std::uint64_t bits = 0;
        for (int i = 0; i < 6; ++i) bits |= std::uint64_t(std::uint8_t(blocks[at + 2 + i])) << (8 * i);
        for (int i = 0; i < 16; ++i) alpha[i] = levels[(bits >> (3 * i)) & 7];
        at += 8;
      }
      const std::uint32_t c0 = U16(blocks, at), c1 = U16(blocks, at + 2), idx = U32(blocks, at + 4);
      at += 8;
      int p[4][3];
      const auto expand = [](std::uint32_t v, int* c) {
        const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        c[0] = (r << 3) | (r >> 2);
        c[1] = (g << 2) | (g >> 4);
        c[2] = (b << 3) | (b >> 2);
      };
      expand(c0, p[0]);
      expand(c1, p[1]);
      for (int k = 0; k < 3; ++k) {
        p[2][k] = (2 * p[0][k] + p[1][k]) / 3;
        p[3][k] = (p[0][k] + 2 * p[1][k]) / 3;
      }
      for (int i = 0; i < 16; ++i) {
        const int x = bx + i % 4, y = by + i / 4;
        const int sel = (idx >> (2 * i)) & 3;
        std::uint8_t* px = &out[(std::size_t(y) * width + x) * 4];
        for (int k = 0; k < 3; ++k) px[k] = std::uint8_t(p[sel][k]);
        px[3] = std::uint8_t(alpha[i]);
      }
    }
  }
  return out;
}

Image TestPicture() {
  Image img(32, 16, {0, 0, 0, 1});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) img.At(x, y) = {x / 31.0f, y / 15.0f, 0.5f, (x + y) / 46.0f};
  img.FillRect(0, 0, 8, 8, {1, 1, 1, 1});  // two solid blocks, pure white and pure black
  img.FillRect(8, 0, 12, 4, {0, 0, 0, 1});
  return img;
}

TEST(ImageFiles, DxtBlocksDecodeCloseToTheImageAndSolidBlocksExactly) {
  const Image img = TestPicture();
  const std::vector<std::uint8_t> rgba = img.Rgba8();
  for (const bool dxt5 : {false, true}) {
    SCOPED_TRACE(dxt5 ? "DXT5" : "DXT1");
    const std::string blocks =
        dxt5 ? assetgen::CompressDxt5(rgba.data(), 32, 16) : assetgen::CompressDxt1(rgba.data(), 32, 16);
    ASSERT_EQ(blocks.size(), std::size_t(32 / 4) * (16 / 4) * (dxt5 ? 16 : 8));
    const auto back = DecodeDxt(blocks, 32, 16, dxt5);
    int worst = 0;
    double total = 0;
    int counted = 0;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
      if (i % 4 == 3 && !dxt5) continue;
      const int error = std::abs(int(back[i]) - int(rgba[i]));
      worst = std::max(worst, error);
      total += error;
      ++counted;
    }
    // A block holds one line of colours: colours spread over two directions lose some accuracy.
    EXPECT_LE(worst, 32) << "largest channel error";
    EXPECT_LE(total / counted, 6.0) << "mean channel error";
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const std::uint8_t* white = &back[(std::size_t(y) * 32 + x) * 4];
        const std::uint8_t* black = &back[(std::size_t(y) * 32 + x + 8) * 4];
        EXPECT_EQ(white[0] + white[1] + white[2], 3 * 255);
        EXPECT_EQ(black[0] + black[1] + black[2], 0);
      }
    }
  }
}

TEST(ImageFiles, HeadersDescribeTheImage) {
  const Image img = TestPicture();
  const auto rgba = img.Rgba8();
  const auto pixel = [&](int x, int y, int channel) {
    return std::uint8_t(rgba[(std::size_t(y) * 32 + x) * 4 + channel]);
  };

  const std::string bmp = assetgen::EncodeImage(img, ImageFormat::Bmp);
  ASSERT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(U32(bmp, 2), bmp.size());
  EXPECT_EQ(U32(bmp, 18), 32u);
  EXPECT_EQ(U32(bmp, 22), 16u);
  EXPECT_EQ(U16(bmp, 28), 24u);
  EXPECT_EQ(bmp.size(), 54u + 32 * 16 * 3);
  // Rows run from the bottom, pixels are blue, green, red.
  const std::size_t bottomLeftOfRow3 = 54 + std::size_t(15 - 3) * 32 * 3 + 5 * 3;
  EXPECT_EQ(std::uint8_t(bmp[bottomLeftOfRow3 + 0]), pixel(5, 3, 2));
  EXPECT_EQ(std::uint8_t(bmp[bottomLeftOfRow3 + 2]), pixel(5, 3, 0));

  const std::string tga = assetgen::EncodeImage(img, ImageFormat::Tga);
  EXPECT_EQ(tga[2], 2);
  EXPECT_EQ(U16(tga, 12), 32u);
  EXPECT_EQ(U16(tga, 14), 16u);
  EXPECT_EQ(std::uint8_t(tga[16]), 32);
  EXPECT_EQ(std::uint8_t(tga[17]), 0x28);  // alpha bits and rows from the top
  const std::size_t at = 18 + (std::size_t(3) * 32 + 5) * 4;
  EXPECT_EQ(std::uint8_t(tga[at + 0]), pixel(5, 3, 2));
  EXPECT_EQ(std::uint8_t(tga[at + 3]), pixel(5, 3, 3));

  const std::string png = assetgen::EncodeImage(img, ImageFormat::Png);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");

  for (const bool dxt5 : {false, true}) {
    const std::string dds = assetgen::EncodeImage(img, dxt5 ? ImageFormat::DdsDxt5 : ImageFormat::DdsDxt1);
    EXPECT_EQ(dds.substr(0, 4), "DDS ");
    EXPECT_EQ(U32(dds, 4), 124u);
    EXPECT_EQ(U32(dds, 12), 16u);  // height
    EXPECT_EQ(U32(dds, 16), 32u);  // width
    EXPECT_EQ(dds.substr(84, 4), dxt5 ? "DXT5" : "DXT1");
    EXPECT_EQ(dds.size(), 128u + U32(dds, 20));
    EXPECT_EQ(dds.substr(128), dxt5 ? assetgen::CompressDxt5(rgba.data(), 32, 16)
                                    : assetgen::CompressDxt1(rgba.data(), 32, 16));
  }
}

// Every texture in the run directory is one of the four formats, recognisable from its first bytes,
// with power-of-two sides and a size that matches its header.
TEST(GeneratedTextures, EveryFileIsAWellFormedImage) {
  const std::string run = TestRunDir();
  std::map<std::string, int> formats;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(run) / "base" / "tex")) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::string f = test_support::ReadFile(entry.path());
    ASSERT_GE(f.size(), 18u);
    std::uint32_t width = 0, height = 0;
    if (f.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) == 0) {
      ++formats["png"];
      width = __builtin_bswap32(U32(f, 16));
      height = __builtin_bswap32(U32(f, 20));
    } else if (f.compare(0, 2, "BM") == 0) {
      ++formats["bmp"];
      width = U32(f, 18);
      height = U32(f, 22);
      EXPECT_EQ(f.size(), 54u + ((width * 3 + 3) & ~3u) * height);
    } else if (f.compare(0, 4, "DDS ") == 0) {
      ++formats[f.substr(84, 4)];
      height = U32(f, 12);
      width = U32(f, 16);
      const std::uint32_t blockBytes = f.substr(84, 4) == "DXT5" ? 16 : 8;
      EXPECT_EQ(f.size(), 128u + std::max(1u, width / 4) * std::max(1u, height / 4) * blockBytes);
    } else {
      ++formats["tga"];
      ASSERT_EQ(f[2], 2) << "not a true-colour TGA";
      width = U16(f, 12);
      height = U16(f, 14);
      EXPECT_EQ(f.size(), 18u + width * height * 4);
    }
    EXPECT_TRUE(width >= 4 && (width & (width - 1)) == 0) << width;
    EXPECT_TRUE(height >= 4 && (height & (height - 1)) == 0) << height;
    ++count;
  }
  EXPECT_GT(count, 60);
  for (const char* format : {"png", "bmp", "tga", "DXT1", "DXT5"}) EXPECT_GT(formats[format], 0) << format;
}

// Draws one texture of the set by name.
Image Draw(const std::string& name) {
  for (const auto& t : assetgen::MakeTextures()) {
    if (t.name == name) return t.draw();
  }
  ADD_FAILURE() << "no texture " << name;
  return Image(1, 1);
}

// The GUI samples its atlas cells between 0, 0.33, 0.66 and 1: nothing may be drawn across those lines.
TEST(TextureDesigns, AtlasCellsStayInsideTheirBounds) {
  const Image atlas = Draw("TexPack.tex");
  for (const float edge : {0.33f, 0.66f}) {
    const int line = int(edge * atlas.Width());  // the pixel the edge runs through
    for (int d = 0; d <= 0; ++d) {
      for (int i = 0; i < atlas.Width(); ++i) {
        EXPECT_LT(atlas.At(line + d, i).a, 0.01f) << "column " << line + d << " row " << i;
        EXPECT_LT(atlas.At(i, line + d).a, 0.01f) << "row " << line + d << " column " << i;
      }
    }
  }
  // Each used cell holds a drawing; the cursor's hot spot is the top-left corner of its cell.
  const auto covered = [&](int column, int row) {
    int n = 0;
    for (int y = int(row * 0.33f * 256) + 3; y < int((row + 1) * 0.33f * 256) - 3; ++y)
      for (int x = int(column * 0.33f * 256) + 3; x < int((column + 1) * 0.33f * 256) - 3; ++x)
        n += atlas.At(x, y).a > 0.5f;
    return n;
  };
  for (int cell = 0; cell < 8; ++cell) EXPECT_GT(covered(cell % 3, cell / 3), 200) << "cell " << cell;
  const int cursorX = int(0.66f * 256) + 1, cursorY = int(0.33f * 256) + 1;
  EXPECT_GT(atlas.At(cursorX + 2, cursorY + 2).a, 0.5f);
}

// Black is the explosion sheets' colour key: the frame corners must be exactly black and opaque, and the
// fireball in the middle of the early frames must never be.
TEST(TextureDesigns, ExplosionFramesSitOnPureBlack) {
  for (const char* name : {"expo1.tex", "expo2.tex", "expo3.tex", "expo4.tex"}) {
    SCOPED_TRACE(name);
    const Image sheet = Draw(name);
    ASSERT_EQ(sheet.Width(), 512);
    const auto rgba = sheet.Rgba8();
    const auto at = [&](int x, int y) { return &rgba[(std::size_t(y) * 512 + x) * 4]; };
    for (int frame = 0; frame < 16; ++frame) {
      const int fx = (frame % 4) * 128, fy = (frame / 4) * 128;
      for (const auto& [x, y] :
           {std::pair{1, 1}, std::pair{126, 1}, std::pair{1, 126}, std::pair{126, 126}}) {
        const std::uint8_t* p = at(fx + x, fy + y);
        EXPECT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255) << "frame " << frame;
      }
      if (frame < 10) {
        const std::uint8_t* centre = at(fx + 64, fy + 64);
        EXPECT_GT(centre[0] + centre[1] + centre[2], 60) << "frame " << frame;
      }
    }
  }
}

TEST(TextureDesigns, ButtonsCarryTheirLabelsAndHoverLooksDiffer) {
  const char* const stems[] = {"ng", "opt", "qt", "cancel", "save", "continue", "yes", "no", "go", "purch"};
  for (const char* stem : stems) {
    SCOPED_TRACE(stem);
    const Image normal = Draw(std::string(stem) + "1.tex");
    const Image hover = Draw(std::string(stem) + "2.tex");
    ASSERT_EQ(normal.Width(), hover.Width());
    // The label is drawn in light colours across the middle row of the button.
    int light = 0;
    const int y = normal.Height() / 2;
    for (int x = 0; x < normal.Width(); ++x) light += normal.At(x, y).r > 0.8f && normal.At(x, y).b > 0.8f;
    EXPECT_GT(light, 6);
    // Corners are transparent so the rounded shape shows.
    EXPECT_LT(normal.At(0, 0).a, 0.05f);
    double difference = 0;
    for (int yy = 0; yy < normal.Height(); ++yy)
      for (int x = 0; x < normal.Width(); ++x)
        difference += std::fabs(normal.At(x, yy).r - hover.At(x, yy).r);
    EXPECT_GT(difference / (normal.Width() * normal.Height()), 0.1);
  }
  // Different labels give different pictures.
  const Image yes = Draw("yes1.tex");
  const Image no = Draw("no1.tex");
  int changed = 0;
  for (int y = 0; y < yes.Height(); ++y)
    for (int x = 0; x < yes.Width(); ++x) changed += std::fabs(yes.At(x, y).r - no.At(x, y).r) > 0.3f;
  EXPECT_GT(changed, 100);
}

TEST(TextureDesigns, FloorsTileWithoutSeams) {
  for (const char* name : {"floor_grass.tex", "floor_desert.tex", "floor_sea.tex", "floor_snow.tex",
                           "floor_jungle.tex", "floor_volcanic.tex"}) {
    SCOPED_TRACE(name);
    const Image img = Draw(name);
    const int w = img.Width(), h = img.Height();
    // The step across the wrap must look like any other step between neighbours.
    double inside = 0, across = 0;
    for (int i = 0; i < h; ++i) {
      inside += std::fabs(img.At(w / 2, i).g - img.At(w / 2 - 1, i).g);
      across += std::fabs(img.At(0, i).g - img.At(w - 1, i).g);
    }
    for (int i = 0; i < w; ++i) {
      inside += std::fabs(img.At(i, h / 2).g - img.At(i, h / 2 - 1).g);
      across += std::fabs(img.At(i, 0).g - img.At(i, h - 1).g);
    }
    EXPECT_LT(across, inside * 2.5 + 1.0);
  }
}

struct Wave {
  std::string bytes;
  std::vector<int> samples;
};

Wave ReadWave(const fs::path& path) {
  Wave w{test_support::ReadFile(path), {}};
  for (std::size_t at = 44; at + 1 < w.bytes.size(); at += 2)
    w.samples.push_back(std::int16_t(U16(w.bytes, at)));
  return w;
}

TEST(GeneratedSounds, EverySoundIsCanonicalPcmWave) {
  const std::string run = TestRunDir();
  int count = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(run) / "base" / "sfx")) {
    SCOPED_TRACE(entry.path().filename().string());
    const Wave w = ReadWave(entry.path());
    ASSERT_GE(w.bytes.size(), 44u);
    EXPECT_EQ(w.bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(U32(w.bytes, 4), w.bytes.size() - 8);
    EXPECT_EQ(w.bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32(w.bytes, 16), 16u);
    EXPECT_EQ(U16(w.bytes, 20), 1u);  // PCM
    EXPECT_EQ(U16(w.bytes, 22), 1u);  // mono, so it can be placed in 3D
    EXPECT_EQ(U32(w.bytes, 24), 22050u);
    EXPECT_EQ(U32(w.bytes, 28), 44100u);
    EXPECT_EQ(U16(w.bytes, 32), 2u);
    EXPECT_EQ(U16(w.bytes, 34), 16u);
    EXPECT_EQ(w.bytes.substr(36, 4), "data");
    EXPECT_EQ(U32(w.bytes, 40), w.bytes.size() - 44);
    int peak = 0;
    for (int s : w.samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 32767 / 3) << "too quiet";
    ++count;
  }
  EXPECT_EQ(count, 14);
}

Image TextureNamed(const std::string& name) {
  for (const assetgen::TextureFile& t : assetgen::MakeTextures()) {
    if (t.name == name) return t.draw();
  }
  ADD_FAILURE() << "no texture " << name;
  return Image(1, 1);
}

// Relative luminance and the contrast ratio of two colours, as readability guidelines measure them.
double Luminance(double r, double g, double b) {
  const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
double Contrast(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The play scene writes "You win!" in 0xFF0000DD at (400, 768) of the 1280 x 1024 screen, 32 high,
// and the bonus lines in white from (300, 620) down to (300, 470), over the full-screen won picture;
// the areas take in the text on either side of its anchor.
TEST(TextureDesigns, MissionWonTextsStandOutFromThePicture) {
  const Image won = TextureNamed("won.tex");
  const double sx = won.Width() / 1280.0, sy = won.Height() / 1024.0;
  const double title = Luminance(0, 0, 0xDD / 255.0), white = 1.0;
  struct Area {
    const char* text;
    double x0, x1, y0, y1;  // screen units, y up
    double textLuminance;
  };
  const Area areas[] = {{"You win!", 400, 540, 730, 800, title},
                        {"Ammo Bonus", 300, 640, 584, 652, white},
                        {"Total Credits", 300, 640, 434, 502, white}};
  for (const Area& a : areas) {
    double worst = 1e9;
    for (double y = a.y0; y <= a.y1; y += 2) {
      for (double x = a.x0; x <= a.x1; x += 2) {
        const auto& c = won.At(static_cast<int>(x * sx), static_cast<int>((1024 - y) * sy));
        worst = std::min(worst, Contrast(a.textLuminance, Luminance(c.r, c.g, c.b)));
      }
    }
    EXPECT_GE(worst, 4.5) << a.text << " is hard to read on the won picture";
  }
}

// Every mission's music: a minute or more, never silent for long, and the end runs into the start
// without a click when it loops.
TEST(GeneratedMusic, EveryPieceLoopsSeamlesslyForAtLeastAMinute) {
  const std::vector<assetgen::MusicFile> music = assetgen::MakeMusic();
  EXPECT_GE(music.size(), 8u);
  for (const assetgen::MusicFile& m : music) {
    SCOPED_TRACE(m.name);
    ASSERT_GE(m.samples.size(),
              static_cast<std::size_t>(assetgen::ShortestMusicSeconds * assetgen::MusicSampleRate));
    double typical = 0, peak = 0;
    for (std::size_t i = 1; i < m.samples.size(); ++i) {
      typical += std::abs(m.samples[i] - m.samples[i - 1]);
      peak = std::max(peak, static_cast<double>(std::abs(m.samples[i])));
    }
    typical /= static_cast<double>(m.samples.size() - 1);
    EXPECT_LE(peak, 1.0);
    EXPECT_GT(peak, 0.5);
    EXPECT_LE(std::abs(m.samples.front() - m.samples.back()), 4 * typical + 0.01);
    // Every second of it sounds.
    const std::size_t second = assetgen::MusicSampleRate;
    for (std::size_t at = 0; at + second <= m.samples.size(); at += second) {
      double energy = 0;
      for (std::size_t i = at; i < at + second; ++i) energy += m.samples[i] * m.samples[i];
      EXPECT_GT(std::sqrt(energy / static_cast<double>(second)), 0.02) << "quiet at " << at / second << " s";
    }
  }
}

TEST(GeneratedSounds, OneShotsStartAndEndQuietlyAndTheRotorLoopsSeamlessly) {
  const std::string run = TestRunDir();
  for (const auto& entry : fs::directory_iterator(fs::path(run) / "base" / "sfx")) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const Wave w = ReadWave(entry.path());
    ASSERT_GT(w.samples.size(), 100u);
    if (name == "chopper.sfx") {
      // Played looping: the jump from the last sample back to the first is no larger than the
      // ordinary steps between neighbours.
      double typical = 0;
      for (std::size_t i = 1; i < w.samples.size(); ++i) typical += std::abs(w.samples[i] - w.samples[i - 1]);
      typical /= double(w.samples.size() - 1);
      EXPECT_LE(std::abs(w.samples.front() - w.samples.back()), 4 * typical + 50);
      continue;
    }
    EXPECT_LT(std::abs(w.samples.front()), 330);
    EXPECT_LT(std::abs(w.samples.back()), 330);
  }
}

}  // namespace

namespace {

// Draws every texture once, checks that none is blank, and lays them out on one contact sheet
// (build/contact/textures.png) for a person to look over.
TEST(TextureDesigns, NoTextureIsBlankAndAllFitOnAContactSheet) {
  const auto textures = assetgen::MakeTextures();
  constexpr int Cell = 128, Columns = 10;
  const int rows = int(textures.size() + Columns - 1) / Columns;
  Image sheet(Columns * Cell, rows * (Cell + 12), assetgen::Rgb(90, 90, 96));
  for (std::size_t i = 0; i < textures.size(); ++i) {
    SCOPED_TRACE(textures[i].name);
    const Image img = textures[i].draw();
    // Not one flat colour: the spread of brightness over the picture is visible.
    double sum = 0, sumSquares = 0;
    for (int y = 0; y < img.Height(); ++y) {
      for (int x = 0; x < img.Width(); ++x) {
        const auto& c = img.At(x, y);
        const double v = (c.r + c.g + c.b) / 3 * c.a;
        sum += v;
        sumSquares += v * v;
      }
    }
    const double n = double(img.Width()) * img.Height();
    EXPECT_GT(sumSquares / n - (sum / n) * (sum / n), 0.0004) << "looks blank";
    // Scaled into its cell over a checker board, so transparent parts show.
    const int cx = int(i % Columns) * Cell, cy = int(i / Columns) * (Cell + 12);
    const float scale = float(Cell - 4) / std::max(img.Width(), img.Height());
    for (int y = 0; y < int(img.Height() * scale); ++y) {
      for (int x = 0; x < int(img.Width() * scale); ++x) {
        const bool dark = ((x / 8) + (y / 8)) % 2;
        sheet.At(cx + 2 + x, cy + 2 + y) = dark ? assetgen::Rgb(60, 60, 60) : assetgen::Rgb(120, 120, 120);
        sheet.Blend(cx + 2 + x, cy + 2 + y, img.At(int(x / scale), int(y / scale)));
      }
    }
    sheet.Text(float(cx + 2), float(cy + Cell), textures[i].name.substr(0, 20), 1.0f,
               assetgen::Rgb(255, 255, 255));
  }
  const fs::path out = fs::path(TestRunDir()).parent_path() / "contact" / "textures.png";
  fs::create_directories(out.parent_path());
  std::ofstream(out, std::ios::binary) << assetgen::EncodeImage(sheet, ImageFormat::Png);
  EXPECT_TRUE(fs::exists(out));
}

}  // namespace
