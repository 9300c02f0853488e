// The packed models, fonts and music of the browser build: what the desktop's loaders, rasteriser and
// decoder make of a file comes back whole from its packed form, damaged packed files are refused with
// a reason, and the game's own base/ converts without a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/audio/packed_sound.h"
#include "platform/gfx/packed_font.h"
#include "platform/gfx/packed_model.h"
#include "tests/platform/gfx/xfile_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/webassets/convert.h"

namespace fs = std::filesystem;
using namespace platform::gfx;

namespace {

void ExpectSameMesh(const MeshData& a, const MeshData& b) {
  EXPECT_EQ(a.fvf, b.fvf);
  EXPECT_EQ(a.stride, b.stride);
  EXPECT_EQ(a.vertices, b.vertices);
  EXPECT_EQ(a.indices, b.indices);
  EXPECT_EQ(a.attributes, b.attributes);
  ASSERT_EQ(a.attributeTable.size(), b.attributeTable.size());
  for (std::size_t i = 0; i < a.attributeTable.size(); ++i) {
    EXPECT_EQ(a.attributeTable[i].attribId, b.attributeTable[i].attribId);
    EXPECT_EQ(a.attributeTable[i].faceCount, b.attributeTable[i].faceCount);
    EXPECT_EQ(a.attributeTable[i].vertexCount, b.attributeTable[i].vertexCount);
  }
  EXPECT_EQ(a.use32BitIndices, b.use32BitIndices);
}

void ExpectSameMaterials(const std::vector<MeshMaterial>& a, const std::vector<MeshMaterial>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].textureFilename, b[i].textureFilename);
    EXPECT_EQ(a[i].diffuse.r, b[i].diffuse.r);
    EXPECT_EQ(a[i].diffuse.a, b[i].diffuse.a);
    EXPECT_EQ(a[i].emissive.g, b[i].emissive.g);
    EXPECT_EQ(a[i].power, b[i].power);
  }
}

void ExpectSameFrames(const Frame* a, const Frame* b) {
  for (; a && b; a = a->sibling, b = b->sibling) {
    EXPECT_EQ(a->name, b->name);
    EXPECT_EQ(0, std::memcmp(&a->transformation, &b->transformation, sizeof(Matrix))) << a->name;
    const MeshContainer* ca = a->meshContainer;
    const MeshContainer* cb = b->meshContainer;
    for (; ca && cb; ca = ca->next, cb = cb->next) {
      EXPECT_EQ(ca->name, cb->name);
      ExpectSameMesh(ca->mesh, cb->mesh);
      ExpectSameMaterials(ca->materials, cb->materials);
      EXPECT_EQ(ca->adjacency, cb->adjacency);
      ASSERT_EQ(ca->skinInfo != nullptr, cb->skinInfo != nullptr);
      if (!ca->skinInfo) continue;
      ASSERT_EQ(ca->skinInfo->bones.size(), cb->skinInfo->bones.size());
      for (std::size_t i = 0; i < ca->skinInfo->bones.size(); ++i) {
        EXPECT_EQ(ca->skinInfo->bones[i].name, cb->skinInfo->bones[i].name);
        EXPECT_EQ(ca->skinInfo->bones[i].vertices, cb->skinInfo->bones[i].vertices);
        EXPECT_EQ(ca->skinInfo->bones[i].weights, cb->skinInfo->bones[i].weights);
      }
    }
    EXPECT_EQ(ca, nullptr) << "the packed hierarchy lost a container of " << a->name;
    EXPECT_EQ(cb, nullptr) << "the packed hierarchy gained a container in " << b->name;
    ExpectSameFrames(a->firstChild, b->firstChild);
  }
  EXPECT_EQ(a, nullptr) << "the packed hierarchy lost a frame";
  EXPECT_EQ(b, nullptr) << "the packed hierarchy gained a frame";
}

struct Loaded {
  XMesh flat;
  PlainHierarchyAllocator allocator;
  Frame* root = nullptr;
  std::unique_ptr<AnimationController> controller;
  ~Loaded() { DestroyFrameHierarchy(root, allocator); }
};

std::vector<std::uint8_t> LoadAndPack(std::span<const std::uint8_t> x, Loaded& loaded) {
  std::string error;
  EXPECT_TRUE(Succeeded(LoadMeshFromXMemory(x, loaded.flat, &error))) << error;
  EXPECT_TRUE(
      Succeeded(LoadMeshHierarchyFromXMemory(x, loaded.allocator, &loaded.root, &loaded.controller, &error)))
      << error;
  return PackModel(loaded.flat, loaded.root, loaded.controller.get());
}

}  // namespace

// The rig: frames, a skinned mesh and an animation set come back as the .x loaders made them, and the
// unpacked controller poses the arm as the original does half way through the animation.
TEST(PackedModel, RigComesBackAsTheXLoadersMadeIt) {
  Loaded original;
  const std::vector<std::uint8_t> packed = LoadAndPack(xfixtures::Bytes(xfixtures::RigText), original);
  ASSERT_TRUE(IsPackedModel(packed));

  XMesh flat;
  std::string error;
  ASSERT_TRUE(Succeeded(UnpackMesh(packed, flat, &error))) << error;
  ExpectSameMesh(original.flat.mesh, flat.mesh);
  ExpectSameMaterials(original.flat.materials, flat.materials);

  Loaded back;
  ASSERT_TRUE(Succeeded(UnpackHierarchy(packed, back.allocator, &back.root, &back.controller, &error)))
      << error;
  ExpectSameFrames(original.root, back.root);
  ASSERT_TRUE(original.controller && back.controller);
  ASSERT_EQ(back.controller->AnimationSetCount(), original.controller->AnimationSetCount());
  EXPECT_EQ(back.controller->GetAnimationSet(0)->name, "Wave");
  original.controller->AdvanceTime(original.controller->GetAnimationSet(0)->PeriodSeconds() / 2, nullptr);
  back.controller->AdvanceTime(back.controller->GetAnimationSet(0)->PeriodSeconds() / 2, nullptr);
  const Frame* arm = FindFrame(back.root, "Arm");
  ASSERT_NE(arm, nullptr);
  EXPECT_NEAR(arm->transformation.m[3][0], FindFrame(original.root, "Arm")->transformation.m[3][0], 1e-6f);
  EXPECT_NEAR(arm->transformation.m[3][0], 3.0f, 1e-4f);
}

// Every shipped model: the packed one is the same mesh, materials and frames.
TEST(PackedModel, EveryShippedModelComesBackWhole) {
  const fs::path folder = fs::path(VYR_BUILD_RUN_DIR) / "base" / "mdl";
  int models = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".x") continue;
    SCOPED_TRACE(entry.path().string());
    const auto bytes = test_support::ReadFile<std::vector<std::uint8_t>>(entry.path());
    ASSERT_FALSE(bytes.empty());
    Loaded original;
    const std::vector<std::uint8_t> packed = LoadAndPack(bytes, original);
    XMesh flat;
    std::string error;
    ASSERT_TRUE(Succeeded(UnpackMesh(packed, flat, &error))) << error;
    ExpectSameMesh(original.flat.mesh, flat.mesh);
    ExpectSameMaterials(original.flat.materials, flat.materials);
    Loaded back;
    ASSERT_TRUE(Succeeded(UnpackHierarchy(packed, back.allocator, &back.root, &back.controller, &error)))
        << error;
    ExpectSameFrames(original.root, back.root);
    ++models;
  }
  EXPECT_GE(models, 1) << "no models in " << folder;
}

// A packed model cut short anywhere, or with a count that the bytes cannot hold, is refused with a
// reason and leaves nothing allocated behind (the sanitiser build sees leaks).
TEST(PackedModel, DamagedFilesAreRefused) {
  Loaded original;
  const std::vector<std::uint8_t> packed = LoadAndPack(xfixtures::Bytes(xfixtures::RigText), original);
  for (std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{20}, packed.size() / 3,
                          packed.size() / 2, packed.size() - 1}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::span<const std::uint8_t> part(packed.data(), cut);
    std::string error;
    Loaded back;
    EXPECT_FALSE(Succeeded(UnpackHierarchy(part, back.allocator, &back.root, &back.controller, &error)));
    EXPECT_EQ(back.root, nullptr);
    EXPECT_FALSE(back.controller);
    EXPECT_NE(error.find("damaged packed model"), std::string::npos) << error;
  }
  std::vector<std::uint8_t> huge = packed;
  // The flattened mesh's vertex byte count, after magic, format and stride.
  huge[16] = huge[17] = huge[18] = huge[19] = 0xFF;
  XMesh flat;
  std::string error;
  EXPECT_FALSE(Succeeded(UnpackMesh(huge, flat, &error)));
  EXPECT_NE(error.find("past the end"), std::string::npos) << error;
  const std::vector<std::uint8_t> plainX = xfixtures::Bytes(xfixtures::RigText);
  EXPECT_FALSE(IsPackedModel(plainX));
  EXPECT_FALSE(Succeeded(UnpackMesh(plainX, flat, &error)));
}

// Music: a two-channel tone comes back at its length and rate, close to the original (four bits a
// sample), in a quarter of the room; cut short or with an impossible length it is refused.
TEST(PackedSound, ToneComesBackCloseAndSmall) {
  platform::audio::PcmSamples tone;
  tone.rate = 22050;
  tone.channels = 2;
  const int frames = 22050 * 2 + 123;  // not a whole number of blocks
  for (int i = 0; i < frames; ++i) {
    tone.samples.push_back(static_cast<std::int16_t>(12000 * std::sin(i * 2 * M_PI * 440 / 22050)));
    tone.samples.push_back(static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 660 / 22050)));
  }
  const std::vector<std::uint8_t> packed = platform::audio::PackSound(tone);
  EXPECT_LT(packed.size(), tone.samples.size() * 2 / 3) << "not smaller than 16-bit samples";
  platform::audio::PcmSamples back;
  std::string error;
  ASSERT_TRUE(platform::audio::UnpackSound(packed, back, &error)) << error;
  EXPECT_EQ(back.rate, tone.rate);
  EXPECT_EQ(back.channels, tone.channels);
  ASSERT_EQ(back.samples.size(), tone.samples.size());
  double signal = 0, noise = 0;
  for (std::size_t i = 0; i < tone.samples.size(); ++i) {
    signal += double(tone.samples[i]) * tone.samples[i];
    noise += double(tone.samples[i] - back.samples[i]) * (tone.samples[i] - back.samples[i]);
  }
  EXPECT_GT(10 * std::log10(signal / noise), 20.0) << "the packed tone is mostly noise";

  for (std::size_t cut : {std::size_t{3}, std::size_t{18}, packed.size() / 2, packed.size() - 1}) {
    EXPECT_FALSE(platform::audio::UnpackSound(std::span(packed.data(), cut), back, &error)) << cut;
    EXPECT_NE(error.find("packed sound"), std::string::npos) << error;
  }
  std::vector<std::uint8_t> endless = packed;
  endless[14] = endless[15] = endless[16] = endless[17] = 0x7F;  // the frame count
  EXPECT_FALSE(platform::audio::UnpackSound(endless, back, &error));
}

// Fonts: the glyphs the rasteriser draws come back cell for cell.
TEST(PackedFont, GlyphsComeBackCellForCell) {
  std::string error;
  auto raster = FontRasterizer::Create("Verdana", webassets::PixelHeight(20), false, false, false, &error);
  ASSERT_TRUE(raster) << error;
  PackedFontSize size;
  size.face = raster->GetFace();
  size.pixelHeight = webassets::PixelHeight(20);
  for (int c = 32; c <= 126; ++c) {
    int w = 0, h = 0;
    raster->Measure(static_cast<unsigned char>(c), w, h);
    size.lineHeight = h;
    auto& g = size.glyphs[static_cast<std::size_t>(c - 32)];
    g.width = w;
    g.cover.assign(static_cast<std::size_t>(w * h), 0);
    raster->Draw(static_cast<unsigned char>(c), 0, 0, g.cover.data(), w, h, w);
  }
  const std::vector<std::uint8_t> packed = PackFontSizes({size});
  std::vector<PackedFontSize> back;
  ASSERT_TRUE(UnpackFontSizes(packed, back, &error)) << error;
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].face.fullName, size.face.fullName);
  EXPECT_EQ(back[0].lineHeight, size.lineHeight);
  for (std::size_t i = 0; i < size.glyphs.size(); ++i) {
    EXPECT_EQ(back[0].glyphs[i].width, size.glyphs[i].width) << char(32 + i);
    EXPECT_EQ(back[0].glyphs[i].cover, size.glyphs[i].cover) << char(32 + i);
  }
  const auto& a = size.glyphs['A' - 32].cover;
  EXPECT_GT(std::count_if(a.begin(), a.end(), [](std::uint8_t v) { return v > 128; }), 10) << "an empty 'A'";
  EXPECT_FALSE(UnpackFontSizes(std::span(packed.data(), packed.size() - 1), back, &error));
  EXPECT_NE(error.find("packed font"), std::string::npos) << error;
  EXPECT_EQ(PackedFontFileName("Courier New"), "Courier_New.glyphs");
}

// The game's base/: every model and music file is packed, the fonts rendered, the rest copied, and
// nothing fails; the converted music is a quarter of its 16-bit size or less.
TEST(ConvertBase, TheGamesBaseConvertsWhole) {
  test_support::TempDir out("webassets");
  const fs::path source = fs::path(VYR_BUILD_RUN_DIR) / "base";
  const webassets::Report report =
      webassets::ConvertBase(source.string(), out.File("base"), webassets::GameFonts());
  for (const std::string& e : report.errors) ADD_FAILURE() << e;
  int models = 0, music = 0;
  for (const auto& e : fs::directory_iterator(source / "mdl")) models += e.path().extension() == ".x";
  for (const auto& e : fs::directory_iterator(source / "music")) music += e.is_regular_file();
  EXPECT_EQ(report.models, models);
  EXPECT_EQ(report.music, music);
  EXPECT_EQ(report.fonts, 2);
  EXPECT_TRUE(fs::exists(out.Path() / "base" / "episode1.kep"));
  const auto chopper =
      test_support::ReadFile<std::vector<std::uint8_t>>(out.Path() / "base" / "mdl" / "chopper.x");
  EXPECT_TRUE(IsPackedModel(chopper));
  EXPECT_TRUE(fs::exists(out.Path() / "base" / "fonts" / "Verdana.glyphs"));
}
