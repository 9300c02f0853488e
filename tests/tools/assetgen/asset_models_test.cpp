// The generated models, read back with the engine's own .x loader: subsets and materials, the
// helicopter's rotor layout, sizes against the hit radii, how each kind faces once the game turns it,
// and the winding each kind is drawn with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/gfx/mesh_data.h"
#include "platform/gfx/xfile.h"
#include "tests/tools/assetgen/asset_paths.h"

namespace {

namespace fs = std::filesystem;
using platform::gfx::XMesh;

struct Box {
  Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
  void Add(Vec3 p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  Vec3 Centre() const { return {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2}; }
};

// The model's points mapped by a 3 x 3 matrix used with row vectors, as the game's fixed orientations are.
struct Map3 {
  float m[3][3];
  Vec3 operator()(Vec3 p) const {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0], p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]};
  }
};
Map3 Times(const Map3& a, const Map3& b) {
  Map3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}
Map3 RotateX(float a) {
  return {{{1, 0, 0}, {0, std::cos(a), std::sin(a)}, {0, -std::sin(a), std::cos(a)}}};
}
Map3 RotateY(float a) {
  return {{{std::cos(a), 0, -std::sin(a)}, {0, 1, 0}, {std::sin(a), 0, std::cos(a)}}};
}
Map3 Scale(float s) {
  return {{{s, 0, 0}, {0, s, 0}, {0, 0, s}}};
}
constexpr float Pi = 3.14159265358979f;

XMesh Load(const std::string& name) {
  XMesh mesh;
  std::string error;
  const auto path = fs::path(TestRunDir()) / "base" / "mdl" / name;
  EXPECT_GE(platform::gfx::LoadMeshFromX(path.string(), mesh, &error), 0) << name << ": " << error;
  return mesh;
}

Box SubsetBox(const XMesh& x, std::uint32_t subset, const Map3& map) {
  Box box;
  for (std::uint32_t f = 0; f < x.mesh.FaceCount(); ++f) {
    if (x.mesh.attributes[f] != subset) continue;
    for (int k = 0; k < 3; ++k) box.Add(map(x.mesh.Position(x.mesh.indices[f * 3 + k])));
  }
  return box;
}

float Radius(const XMesh& x, const Map3& map) {
  float r = 0;
  for (std::uint32_t v = 0; v < x.mesh.VertexCount(); ++v) {
    const Vec3 p = map(x.mesh.Position(v));
    r = std::max(r, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
  }
  return r;
}

// The volume the faces enclose, positive when every face is clockwise seen from outside.
double SignedVolume(const XMesh& x) {
  double volume = 0;
  for (std::uint32_t f = 0; f < x.mesh.FaceCount(); ++f) {
    const Vec3 a = x.mesh.Position(x.mesh.indices[f * 3]), b = x.mesh.Position(x.mesh.indices[f * 3 + 1]),
               c = x.mesh.Position(x.mesh.indices[f * 3 + 2]);
    // a . (b x c), for a left-handed space with clockwise fronts.
    volume += a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x);
  }
  return volume / 6.0;
}

const Map3 Identity = Scale(1);

TEST(GeneratedModels, EveryModelLoadsWithEveryMaterialUsed) {
  for (const char* name : {"chopper.x", "f16.x", "a10.x", "ccc.x", "tank.x", "missile.x", "boat.x", "pine.x",
                           "mesa.x", "rig.x", "radar.x", "palm.x", "spire.x"}) {
    SCOPED_TRACE(name);
    const XMesh x = Load(name);
    ASSERT_GT(x.mesh.FaceCount(), 20u);
    EXPECT_LT(x.mesh.FaceCount(), 5000u) << "low-poly";
    std::set<std::uint32_t> used(x.mesh.attributes.begin(), x.mesh.attributes.end());
    EXPECT_EQ(used.size(), x.materials.size());
    bool textured = false;
    for (const auto& m : x.materials) textured |= !m.textureFilename.empty();
    EXPECT_TRUE(textured);
  }
}

TEST(GeneratedModels, HelicopterSubsetsFollowTheRotorLayout) {
  const XMesh x = Load("chopper.x");
  ASSERT_EQ(x.materials.size(), 6u);
  EXPECT_EQ(x.materials[0].textureFilename, "skin_olive.tex");  // replaced by the mission's skin
  EXPECT_EQ(x.materials[4].textureFilename, "Blades.bmp");
  EXPECT_EQ(x.materials[5].textureFilename, "Blades.bmp");
  // The game draws subsets 0, 1, 4 and 5 without lighting: each takes its colours from a texture,
  // or it would show flat white.
  for (const std::size_t drawn : {0u, 1u, 4u, 5u}) {
    EXPECT_FALSE(x.materials[drawn].textureFilename.empty()) << "subset " << drawn << " has no texture";
  }
  // The main rotor turns about the y axis: centred on it, above the cabin, wide.
  const Box main = SubsetBox(x, 4, Identity);
  EXPECT_NEAR(main.Centre().x, 0.0f, 0.05f);
  EXPECT_NEAR(main.Centre().z, 0.0f, 0.05f);
  EXPECT_GT(main.high.x - main.low.x, 10.0f);
  EXPECT_GT(main.low.y, SubsetBox(x, 0, Identity).Centre().y);
  // The tail rotor turns about x through its hub at (0, 0.93, 11.375).
  const Box tail = SubsetBox(x, 5, Identity);
  EXPECT_NEAR(tail.Centre().y, 0.93f, 0.02f);
  EXPECT_NEAR(tail.Centre().z, 11.375f, 0.02f);
  EXPECT_LT(tail.high.x - tail.low.x, 1.0f);  // a disc in the y-z plane
  // The nose points the way the helicopter flies (-z), the tail rotor behind it.
  const Box body = SubsetBox(x, 0, Identity);
  EXPECT_LT(body.low.z, -5.0f);
  EXPECT_LT(Radius(x, Identity), 14.0f);
}

// Each enemy kind's fixed orientation, as the game applies it before placing the model.
struct Kind {
  const char* model;
  Map3 orientation;
  float hitRadius;
  std::uint32_t canopy;  // a subset that sits on top at the front, or 99
  bool clockwiseCulled;  // drawn with clockwise culling: its outside faces wind the other way
};

std::vector<Kind> Kinds() {
  return {
      {"f16.x", RotateY(Pi), 15, 1, true},
      {"a10.x", RotateX(-Pi / 2), 25, 2, false},
      {"tank.x", Identity, 15, 99, false},
      {"missile.x", Times(Scale(4), RotateY(Pi / 2)), 15, 99, false},
      {"boat.x", Times(Scale(0.3f), RotateY(Pi / 2)), 15, 99, false},
      {"ccc.x", Times(RotateX(-Pi / 2), RotateY(-Pi)), 4, 99, false},
  };
}

TEST(GeneratedModels, EnemiesFaceThePlayerUpright) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.model);
    const XMesh x = Load(k.model);
    const Box all = [&] {
      Box b;
      for (std::uint32_t v = 0; v < x.mesh.VertexCount(); ++v) b.Add(k.orientation(x.mesh.Position(v)));
      return b;
    }();
    // Longer along z (their flight) than they are tall.
    EXPECT_GT(all.high.z - all.low.z, all.high.y - all.low.y);
    if (k.canopy != 99) {
      // Compared with the average point of the body (subset 0), which fins and wings hardly move.
      Vec3 body{};
      int n = 0;
      for (std::uint32_t f = 0; f < x.mesh.FaceCount(); ++f) {
        if (x.mesh.attributes[f] != 0) continue;
        for (int c = 0; c < 3; ++c) {
          const Vec3 p = k.orientation(x.mesh.Position(x.mesh.indices[f * 3 + c]));
          body = {body.x + p.x, body.y + p.y, body.z + p.z};
          ++n;
        }
      }
      ASSERT_GT(n, 0);
      const Box canopy = SubsetBox(x, k.canopy, k.orientation);
      ASSERT_LT(canopy.low.x, canopy.high.x) << "no faces in the canopy subset";
      EXPECT_GT(canopy.Centre().y, body.y / n) << "the canopy is on top";
      EXPECT_GT(canopy.Centre().z, body.z / n) << "the canopy is towards the nose, which faces +z";
    }
  }
  // The missile's warhead leads: towards +z for the cruise missile, towards -z for the player's
  // missile, which is turned by -90 degrees about y.
  const XMesh missile = Load("missile.x");
  EXPECT_GT(SubsetBox(missile, 1, Times(Scale(4), RotateY(Pi / 2))).Centre().z, 5.0f);
  EXPECT_LT(SubsetBox(missile, 1, RotateY(-Pi / 2)).Centre().z, -1.0f);
  // Ground units stand on the floor, drawn five units below their position.
  const std::vector<Kind> kinds = Kinds();
  for (const char* ground : {"tank.x", "boat.x"}) {
    const Kind& k = *std::find_if(kinds.begin(), kinds.end(),
                                  [&](const Kind& kind) { return std::string(kind.model) == ground; });
    Box b;
    const XMesh x = Load(ground);
    for (std::uint32_t v = 0; v < x.mesh.VertexCount(); ++v) b.Add(k.orientation(x.mesh.Position(v)));
    EXPECT_NEAR(b.low.y, -5.0f, 2.6f) << ground;
  }
}

TEST(GeneratedModels, SizesMatchTheHitRadii) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.model);
    const float r = Radius(Load(k.model), k.orientation);
    if (std::string(k.model) == "ccc.x") {
      // The boss is far larger than its small weak spot, which sits at its centre.
      EXPECT_GT(r, 4 * k.hitRadius);
      EXPECT_LT(r, 25.0f);
      continue;
    }
    EXPECT_GT(r, 0.6f * k.hitRadius);
    EXPECT_LT(r, 1.4f * k.hitRadius);
  }
}

TEST(GeneratedModels, WindingMatchesTheCullingEachIsDrawnWith) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.model);
    const double volume = SignedVolume(Load(k.model));
    if (k.clockwiseCulled) {
      EXPECT_LT(volume, 0.0);
    } else {
      EXPECT_GT(volume, 0.0);
    }
  }
  for (const char* name : {"chopper.x", "pine.x", "mesa.x", "rig.x", "radar.x", "palm.x", "spire.x"}) {
    EXPECT_GT(SignedVolume(Load(name)), 0.0) << name;
  }
}

// The game culls the far side of a closed landmark, which a landmark near the camera makes worth
// while. The palm's fronds are leaves seen from both sides.
TEST(GeneratedModels, LandmarksAreClosedExceptThePalm) {
  using W = platform::gfx::ClosedWinding;
  const std::pair<const char*, W> landmarks[] = {
      {"pine.x", W::Clockwise},  {"rig.x", W::Clockwise},   {"palm.x", W::NotClosed},
      {"mesa.x", W::Clockwise},  {"radar.x", W::Clockwise}, {"hoodoo.x", W::Clockwise},
      {"pylon.x", W::Clockwise}, {"spire.x", W::Clockwise},
  };
  for (const auto& [name, winding] : landmarks)
    EXPECT_EQ(platform::gfx::FindClosedWinding(Load(name).mesh), winding) << name;
}

}  // namespace
