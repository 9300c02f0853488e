// The engine's meshes drawn on the real device (llvmpipe, off-screen): a static mesh imported by
// meshtool, a dynamic mesh in two poses and a skinned .x model at two animation times, checked by
// probing pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/graphics/skin_mesh.h"
#include "engine/mesh/dynamic_mesh.h"
#include "engine/mesh/static_mesh.h"
#include "platform/gfx/math.h"
#include "tests/engine/mesh/skin_strip_fixture.h"
#include "tests/support/gpu_fixture.h"
#include "tests/support/mesh_test_host.h"
#include "tests/support/temp_dir.h"
#include "tools/meshtool/meshtool.h"

namespace {

using namespace gpu_test;

constexpr std::uint32_t Background = 0xFF202080u;
constexpr std::uint32_t White = 0xFFFFFFFFu;

class DeviceHost : public TestMeshHost {
 public:
  platform::gpu::Device* GetDevice() override { return device; }
  platform::gpu::Device* device = nullptr;
};

class MeshDraw : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    host.device = device.get();
  }

  // Clip space straight from the world: x and y -1..1, unlit, both faces drawn.
  void BeginFrame() {
    ASSERT_EQ(device->Clear(0, nullptr, clear::Target | clear::ZBuffer, Background, 1.0f, 0), S_OK);
    ASSERT_EQ(device->BeginScene(), S_OK);
    device->SetTransform(TransformState::World, Identity());
    device->SetTransform(TransformState::View, Identity());
    device->SetTransform(TransformState::Projection, Identity());
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetRenderState(RenderState::CullMode, static_cast<std::uint32_t>(CullMode::None));
  }
  void EndFrame() { ASSERT_EQ(device->EndScene(), S_OK); }

  // The pixel under a clip-space point.
  std::uint32_t At(float x, float y) {
    const auto px = static_cast<unsigned>((x + 1) / 2 * Size);
    const auto py = static_cast<unsigned>((1 - (y + 1) / 2) * Size);
    return Pixel(std::min(px, Size - 1), std::min(py, Size - 1));
  }
  bool Covered(float x, float y) { return ColourDistance(At(x, y), White) < 8; }
  bool Empty(float x, float y) { return ColourDistance(At(x, y), Background) < 8; }

  DeviceHost host;
};

TEST_F(MeshDraw, DrawsAStaticMeshThatMeshtoolImported) {
  test_support::TempDir dir("mesh");
  dir.Write("plate.obj", std::string("v -0.5 0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\n"
                                     "usemtl plate\nf 1 2 4 3\n"));
  std::ostringstream out, err;
  ASSERT_EQ(RunMeshTool({"import", dir.File("plate.obj"), dir.File("plate.vsm")}, out, err), 0) << err.str();
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(mesh.Load(dir.File("plate.vsm")));
  BeginFrame();
  EXPECT_EQ(mesh.Draw(), 4);
  EndFrame();
  EXPECT_TRUE(Covered(0, 0));
  EXPECT_TRUE(Covered(-0.4f, 0.4f));
  EXPECT_TRUE(Empty(-0.8f, 0.8f));
  EXPECT_TRUE(Empty(0.8f, -0.8f));
  EXPECT_EQ(mesh.DrawPart(5), 0);  // no such part
}

TEST_F(MeshDraw, DrawsAConcaveQuadWithoutFillingItsNotch) {
  // A dart pointing up: its second corner reaches into the shape from below.
  vyrStaticMesh mesh(host);
  const std::string obj = "v -0.8 -0.8 0.5\nv 0 -0.3 0.5\nv 0.8 -0.8 0.5\nv 0 0.8 0.5\nf 1 2 3 4\n";
  ASSERT_TRUE(mesh.ImportOBJFromMemory(
      std::span(reinterpret_cast<const std::uint8_t*>(obj.data()), obj.size()), "dart.obj"));
  BeginFrame();
  EXPECT_EQ(mesh.Draw(), 4);
  EndFrame();
  EXPECT_TRUE(Covered(0, 0.2f));
  EXPECT_TRUE(Covered(-0.45f, -0.45f));
  EXPECT_TRUE(Covered(0.45f, -0.45f));
  EXPECT_TRUE(Empty(0, -0.6f));  // the notch
  EXPECT_TRUE(Empty(0, 0.9f));
}

TEST_F(MeshDraw, DrawsALitCubeFromAnObjWithoutNormals) {
  // A cube between z 0.25 and 0.75, its faces wound clockwise seen from outside, lit from the viewer.
  const std::string obj =
      "v -0.5 0.5 0.25\nv 0.5 0.5 0.25\nv 0.5 -0.5 0.25\nv -0.5 -0.5 0.25\n"
      "v -0.5 0.5 0.75\nv 0.5 0.5 0.75\nv 0.5 -0.5 0.75\nv -0.5 -0.5 0.75\n"
      "f 1 2 3 4\nf 6 5 8 7\nf 5 6 2 1\nf 4 3 7 8\nf 5 1 4 8\nf 2 6 7 3\n";
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(mesh.ImportOBJFromMemory(
      std::span(reinterpret_cast<const std::uint8_t*>(obj.data()), obj.size()), "cube.obj"));
  EXPECT_EQ(mesh.GetIndexCount(), 36u);
  BeginFrame();
  Light light;
  light.direction = {0, 0, 1};
  ASSERT_EQ(device->SetLight(0, light), S_OK);
  ASSERT_EQ(device->LightEnable(0, true), S_OK);
  device->SetRenderState(RenderState::Lighting, 1);
  device->SetRenderState(RenderState::ZEnable, 1);
  EXPECT_EQ(mesh.Draw(), 8);
  EndFrame();
  // The front face is lit (a cube without normals would be black), the rest of the view is empty.
  for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {-0.4f, 0.4f}, {0.4f, -0.4f}}) {
    EXPECT_TRUE(Covered(x, y)) << x << ", " << y;
  }
  EXPECT_TRUE(Empty(0.8f, 0.8f));
}

TEST_F(MeshDraw, DrawsADynamicMeshInTheBonesPose) {
  // One bone drawing a small square at the origin; keyframe 1 moves it 0.6 to the right.
  std::vector<MeshVertex> vertices(4);
  const float corners[4][2] = {{-0.2f, 0.2f}, {0.2f, 0.2f}, {-0.2f, -0.2f}, {0.2f, -0.2f}};
  for (int i = 0; i < 4; ++i) {
    vertices[i].x = corners[i][0];
    vertices[i].y = corners[i][1];
    vertices[i].z = 0.5f;
  }
  const std::vector<std::uint16_t> indices{0, 1, 2, 2, 1, 3};
  Bone root;
  root.name = "block";
  root.part = {MeshPart::DefaultMaterial, 2, 0, 4, 0, 0};
  root.keyframes.resize(2);
  root.keyframes[1].translation = {0.6f, 0, 0};
  const Animation slide{0, 1, 100, 0};
  DynamicMesh mesh(host);
  ASSERT_TRUE(mesh.Import(4, vertices.data(), 6, indices.data(), 0, nullptr, root, 2, 1, &slide));

  mesh.StartAnimation(0, 10);
  mesh.Update();
  host.now += 20;
  mesh.Update();  // the transition into keyframe 0 is complete
  host.now += 13;
  mesh.Update();  // the animation starts at keyframe 0
  BeginFrame();
  EXPECT_EQ(mesh.Draw(), 4);
  EndFrame();
  EXPECT_TRUE(Covered(0, 0));
  EXPECT_TRUE(Empty(0.6f, 0));

  host.now += 100;
  mesh.Update();  // and ends at keyframe 1
  BeginFrame();
  EXPECT_EQ(mesh.Draw(), 4);
  EndFrame();
  EXPECT_TRUE(Empty(0, 0));
  EXPECT_TRUE(Covered(0.6f, 0));
}

TEST_F(MeshDraw, DrawsASkinnedModelAtTwoAnimationTimesInTwoPoses) {
  test_support::TempDir dir("mesh");
  dir.Write("strip.x", std::string(StripText));
  vyrSkinMesh mesh(host, vyrSkinMesh::SkinningMethod::Software);
  ASSERT_TRUE(mesh.Load(dir.File("strip.x"), ""));
  const double period = mesh.Controller()->GetAnimationSet(0)->PeriodSeconds();
  ASSERT_GT(period, 0);
  // The unit strip shrunk to a quarter and moved to the lower left of the view.
  const Matrix world = platform::gfx::MatrixMultiply(platform::gfx::MatrixScaling(0.25f, 0.25f, 1),
                                                     Translation(-0.5f, -0.5f, 0.5f));
  // Where the top of the strip is at a quarter and at three quarters of the animation: at model
  // height 0.9 the strip spans x = 0.9 * slide .. 1 + 0.9 * slide, slide = 0.75 or 2.25.
  auto clip = [](float model) { return model * 0.25f - 0.5f; };
  const float y = clip(0.9f);
  const float early = clip(0.5f + 0.9f * 0.75f), late = clip(0.5f + 0.9f * 2.25f);

  const std::uint32_t start = host.now;
  host.now = start + static_cast<std::uint32_t>(std::lround(period * 250));
  mesh.Update();
  BeginFrame();
  EXPECT_EQ(mesh.Draw(&world), 2);  // the strip, and the plate (far behind the view)
  EndFrame();
  EXPECT_TRUE(Covered(early, y));
  EXPECT_TRUE(Empty(late, y));
  EXPECT_TRUE(Covered(clip(0.5f), clip(0.05f)));  // the bottom stays put

  host.now = start + static_cast<std::uint32_t>(std::lround(period * 750));
  mesh.Update();
  BeginFrame();
  EXPECT_EQ(mesh.Draw(&world), 2);  // the strip, and the plate (far behind the view)
  EndFrame();
  EXPECT_TRUE(Empty(early, y));
  EXPECT_TRUE(Covered(late, y));
}

}  // namespace
