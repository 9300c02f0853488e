// vyrSkinMesh over a small skinned .x file written by the test: frames, materials, bones linked to
// frames, and vertices that follow the animation on the application clock.
#include "engine/graphics/skin_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/math.h"
#include "tests/engine/mesh/skin_strip_fixture.h"
#include "tests/support/mesh_test_host.h"
#include "tests/support/temp_dir.h"

namespace {

// Loads a skinned strip and a rigid plate from a text model written to a temporary folder, then
// checks the containers, materials, frame transforms and posed vertices that come out. The
// constructor does the writing and loading, so a test has to check ok before it relies on the
// mesh. Container tells the two meshes apart by whether they carry skin info. Time comes from the
// host's now field: a test sets it and calls Update, then compares the strip's skinned vertices
// with its rest pose.
struct Loaded {
  test_support::TempDir dir{"mesh"};
  TestMeshHost host;
  // The mesh is constructed with the host, so the host must be declared above it: members are
  // built in this order and destroyed in reverse.
  vyrSkinMesh mesh{host};
  bool ok = false;
  Loaded() {
    dir.Write("strip.x", std::string(StripText));
    // The model names its texture just paint.png; this folder goes in front of it and gives the
    // ./base/tex/paint.png checked below.
    ok = mesh.Load(dir.File("strip.x"), "./base/tex/");
  }
  // The skinned strip, or the rigid plate.
  const vyrSkinMesh::SkinContainer* Container(bool skinned) const {
    for (const auto& [frame, container] : mesh.Containers()) {
      if ((container->skinInfo != nullptr) == skinned) return container;
    }
    // Reached when no container matches, as with an empty mesh, so callers check for null first.
    return nullptr;
  }
};

TEST(SkinMesh, LoadsFramesContainersAndMaterials) {
  Loaded l;
  ASSERT_TRUE(l.ok) << (l.host.items.empty() ? "" : l.host.items.back());
  ASSERT_EQ(l.mesh.Containers().size(), 2u);
  const auto* strip = l.Container(true);
  ASSERT_NE(strip, nullptr);
  ASSERT_NE(strip->skinInfo, nullptr);
  ASSERT_EQ(strip->boneMatrices.size(), 2u);
  EXPECT_NE(strip->boneMatrices[0], nullptr);
  EXPECT_NE(strip->boneMatrices[1], nullptr);
  ASSERT_EQ(strip->engineMaterials.size(), 1u);
  const Material& paint = strip->engineMaterials[0];
  // The model's face colour is 0.2, 0.4, 0.6, 1.0 and its own emissive colour is black, so a 0.6
  // in emissive blue can only come from the diffuse colour.
  EXPECT_FLOAT_EQ(paint.diffuse.g, 0.4f);
  EXPECT_FLOAT_EQ(paint.emissive.b, 0.6f);  // emissive follows diffuse
  EXPECT_FLOAT_EQ(paint.power, 8);
  EXPECT_EQ(l.host.TextureName(paint.textures[0]), "./base/tex/paint.png");
  EXPECT_EQ(l.host.loads.back().mipLevels, 1);
  EXPECT_NE(strip->mesh.fvf & platform::gfx::FvfNormal, 0u);  // normals were added

  const auto* plate = l.Container(false);
  ASSERT_NE(plate, nullptr);
  EXPECT_FALSE(plate->engineMaterials.empty());
  EXPECT_GT(l.mesh.SphereRadius(), 1.0f);
}

TEST(SkinMesh, AContainerWithoutMaterialsGetsOneGreyMaterial) {
  TestMeshHost host;
  vyrSkinMesh::vyrHierarchy hierarchy(host, "tex/", vyrSkinMesh::SkinningMethod::Software);
  auto loaded = std::make_unique<platform::gfx::MeshContainer>();
  // The format starts with positions alone, so the normals found later must have been added by
  // CreateMeshContainer.
  loaded->mesh.Reset(platform::gfx::FvfXyz);
  loaded->mesh.ResizeVertices(3);
  loaded->mesh.SetPosition(1, Vec3{1, 0, 0});
  loaded->mesh.SetPosition(2, Vec3{0, 1, 0});
  loaded->mesh.indices = {0, 2, 1};
  loaded->mesh.attributes = {0};
  platform::gfx::MeshContainer* made = nullptr;
  ASSERT_EQ(hierarchy.CreateMeshContainer(std::move(loaded), &made), S_OK);
  auto* container = static_cast<vyrSkinMesh::SkinContainer*>(made);
  ASSERT_EQ(container->engineMaterials.size(), 1u);
  const Material& grey = container->engineMaterials[0];
  EXPECT_FLOAT_EQ(grey.diffuse.r, 0.5f);
  EXPECT_FLOAT_EQ(grey.diffuse.b, 0.5f);
  EXPECT_FLOAT_EQ(grey.specular.g, 0.5f);
  EXPECT_EQ(grey.textures[0], -1);
  // Normals were added and point away from the face.
  ASSERT_NE(container->mesh.fvf & platform::gfx::FvfNormal, 0u);
  // The triangle lies in the plane z = 0, so its unit normal is (0, 0, 1) or (0, 0, -1); abs
  // accepts either.
  EXPECT_NEAR(std::abs(container->mesh.Normal(0).z), 1, 1e-5f);
  EXPECT_EQ(hierarchy.DestroyMeshContainer(made), S_OK);
}

TEST(SkinMesh, FramesCombineWithTheirParents) {
  Loaded l;
  ASSERT_TRUE(l.ok);
  for (const auto& [frame, container] : l.mesh.Containers()) {
    if (container->skinInfo) continue;  // the plate
    // Root is the identity and Prop shifts by 5 along z, which takes (1, 0, 0) to (1, 0, 5).
    const Vec3 p = platform::gfx::Vec3TransformCoord(Vec3{1, 0, 0}, frame->combined);
    EXPECT_FLOAT_EQ(p.z, 5);
    EXPECT_FLOAT_EQ(p.x, 1);
  }
}

TEST(SkinMesh, VerticesFollowTheAnimationOnTheClock) {
  Loaded l;
  ASSERT_TRUE(l.ok);
  ASSERT_NE(l.mesh.Controller(), nullptr);
  const auto* set = l.mesh.Controller()->GetAnimationSet(0);
  ASSERT_NE(set, nullptr);
  const double period = set->PeriodSeconds();
  ASSERT_GT(period, 0);
  const auto* strip = l.Container(true);
  ASSERT_NE(strip, nullptr);

  // Tip moves evenly from x = 0 to x = 3 in one period and fmod wraps later times, so a quarter of
  // a period gives 0.75.
  auto slideAt = [&](double seconds) { return static_cast<float>(3 * std::fmod(seconds, period) / period); };
  // Every vertex of the top edge (rest y = 1) slides with Tip; the bottom edge follows Root and stays.
  auto expectPose = [&](float slide) {
    const platform::gfx::MeshData& rest = strip->mesh;
    int top = 0;
    for (std::uint32_t v = 0; v < rest.VertexCount(); ++v) {
      const Vec3 from = rest.Position(v);
      const Vec3 now = strip->skinned.Position(v);
      const bool isTop = std::abs(from.y - 1) < 1e-5f;
      top += isTop;
      EXPECT_NEAR(now.x, from.x + (isTop ? slide : 0), 0.05f) << v;
      EXPECT_NEAR(now.y, from.y, 1e-4f) << v;
    }
    // Without this, a strip with no vertex at y = 1 would pass with the slide never tested.
    EXPECT_GT(top, 0);
  };

  const std::uint32_t start = l.host.now;
  // A period in seconds times 250 is a quarter of it in milliseconds; times 750 is three quarters.
  // A period of one second gives 250 and 750.
  const std::uint32_t first = static_cast<std::uint32_t>(std::lround(period * 250));
  const std::uint32_t second = static_cast<std::uint32_t>(std::lround(period * 750));
  l.host.now = start + first;
  l.mesh.Update();
  // This has to be a copy, since the next Update writes the new pose into the same container.
  const platform::gfx::MeshData firstPose = strip->skinned;
  expectPose(slideAt(first / 1000.0));
  l.host.now = start + second;
  l.mesh.Update();
  expectPose(slideAt(second / 1000.0));
  EXPECT_NE(firstPose.vertices, strip->skinned.vertices);  // two times, two different poses
  EXPECT_GT(slideAt(second / 1000.0) - slideAt(first / 1000.0), 1.0f);
}

TEST(SkinMesh, ReportsAFileThatCannotBeLoaded) {
  test_support::TempDir dir("mesh");
  dir.Write("broken.x", std::string("xof 0303txt 0032\nFrame A { Mesh {"));
  TestMeshHost host;
  vyrSkinMesh mesh(host);
  EXPECT_FALSE(mesh.Load(dir.File("broken.x"), ""));
  EXPECT_FALSE(mesh.IsLoaded());
  ASSERT_FALSE(host.items.empty());
  // rfind with position 0 finds the text only at the very start, so the message may go on with
  // further detail.
  EXPECT_EQ(host.items.back().rfind("Can't load skinned mesh: " + dir.File("broken.x"), 0), 0u)
      << host.items.back();
  mesh.Update();  // nothing loaded: nothing happens
  EXPECT_FALSE(mesh.Load("/nonexistent/model.x", ""));
}

}  // namespace
