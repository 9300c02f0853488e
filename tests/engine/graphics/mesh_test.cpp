// vyrMesh on the device: .x models with materials through the texture pool, lighting from the
// recomputed normals, shapes and their texture coordinates.
#include "engine/graphics/mesh.h"

#include <cmath>

#include "engine/graphics/texture_pool.h"
#include "platform/gfx/math.h"
#include "platform/gfx/mesh.h"
#include "tests/support/file_io.h"
#include "tests/support/graphics_fixture.h"

using namespace graphics_test;
namespace gfx = platform::gfx;

namespace {

// Two panels meeting at x = 0 like a roof seen from above, nearer the eye in the middle: the left one
// faces left-front, the right one right-front. Faces interleaved so the subset sort has work to do.
// No normals in the file: they are recomputed on load.
constexpr const char* Roof = R"(xof 0303txt 0032
Mesh Roof {
 8;
 -1.0;-1.0;0.0;, -1.0;1.0;0.0;, 0.0;-1.0;-1.0;, 0.0;1.0;-1.0;,
 0.0;-1.0;-1.0;, 0.0;1.0;-1.0;, 1.0;-1.0;0.0;, 1.0;1.0;0.0;;
 4;
 3;0,1,2;, 3;4,5,6;, 3;2,1,3;, 3;6,5,7;;
 MeshMaterialList {
  2; 4; 0,1,0,1;;
  Material Left { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "Left.tex"; } }
  Material Right { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
 }
}
)";

class Mesh : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    if (HasFatalFailure()) return;
    std::filesystem::create_directories("base/mdl");
    test_support::WriteFile("base/mdl/roof.x", Roof);
    WriteBytes("base/tex/left.tex", SolidBmp(0xFFFFFFFFu));
  }
};

}  // namespace

TEST_F(Mesh, XModelLoadsMaterialsAndTexturesThroughThePool) {
  vyrMesh a(app_.get()), b(app_.get());
  ASSERT_TRUE(a.Load("./base/mdl/roof.x", "./base/tex/"));
  ASSERT_TRUE(b.Load("./base/mdl/roof.x", "./base/tex/"));
  ASSERT_EQ(a.GetMaterialCount(), 2);
  const int left = a.GetMaterials()[0].textures[0];
  ASSERT_GE(left, 0);
  EXPECT_EQ(app_->GetName(left), "./base/tex/left.tex");  // joined and normalised
  EXPECT_EQ(a.GetMaterials()[1].textures[0], -1);
  EXPECT_EQ(b.GetMaterials()[0].textures[0], left);  // shared
  // Ambient takes the diffuse colour.
  EXPECT_EQ(a.GetMaterials()[0].ambient.r, a.GetMaterials()[0].diffuse.r);
  // Faces grouped by subset: one contiguous range per material.
  const auto& table = a.GetMesh()->GetAttributeTable();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].faceStart, 0u);
  EXPECT_EQ(table[0].faceCount, 2u);
  EXPECT_EQ(table[1].faceStart, 2u);
  EXPECT_EQ(a.GetMesh()->GetFvf(), 0x112u);
  EXPECT_EQ(a.GetMesh()->GetNumBytesPerVertex(), 32u);
  // The last subset has no texture: drawing leaves stage 0 empty.
  app_->SetView({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
  ASSERT_EQ(device_->BeginScene(), S_OK);
  EXPECT_EQ(a.Draw(), 4u);
  device_->EndScene();
  EXPECT_EQ(device_->GetTexture(0), nullptr);
}

TEST_F(Mesh, DirectionalLightLightsTheSideFacingIt) {
  vyrMesh roof(app_.get());
  ASSERT_TRUE(roof.Load("./base/mdl/roof.x", "./base/tex/"));
  const gpu::Light fromLeft = [] {
    gpu::Light l;
    l.type = gpu::LightType::Directional;
    l.diffuse = {1, 1, 1, 1};
    l.direction = {1, 0, 0};  // travelling right: comes from the left
    return l;
  }();
  for (const float sign : {1.0f, -1.0f}) {
    gpu::Light light = fromLeft;
    light.direction.x = sign;
    device_->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, 0xFF000000u, 1, 0);
    app_->SetView({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
    app_->ApplyView();
    app_->ResetWorld();
    device_->SetRenderState(gpu::RenderState::Ambient, 0);
    device_->SetRenderState(gpu::RenderState::AlphaBlendEnable, 0);
    device_->SetLight(0, light);
    device_->LightEnable(0, true);
    ASSERT_EQ(device_->BeginScene(), S_OK);
    roof.Draw();
    device_->EndScene();
    // Near the outer edges: the ridge's normals are averaged over both panels, as adjacency asks.
    const Vec3 l = app_->Project({-0.9f, 0, -0.1f});
    const Vec3 r = app_->Project({0.9f, 0, -0.1f});
    const Frame f = ReadFrame();
    const std::uint32_t leftPixel = f.At(unsigned(l.x), unsigned(l.y)) & 0xFF;
    const std::uint32_t rightPixel = f.At(unsigned(r.x), unsigned(r.y)) & 0xFF;
    const std::uint32_t lit = sign > 0 ? leftPixel : rightPixel;
    const std::uint32_t unlit = sign > 0 ? rightPixel : leftPixel;
    // 45 degrees to the light at the edge (255 x 0.71), falling toward the ridge.
    EXPECT_GT(lit, 120u) << sign;
    EXPECT_LT(lit, 190u) << sign;
    EXPECT_LE(unlit, 2u) << sign;
  }
}

TEST_F(Mesh, MissingTextureStillLoadsAndMissingModelFails) {
  std::filesystem::remove("base/tex/left.tex");
  vyrMesh mesh(app_.get());
  const int failures = app_->GetFailureCount();
  ASSERT_TRUE(mesh.Load("./base/mdl/roof.x", "./base/tex/"));
  EXPECT_EQ(mesh.GetMaterials()[0].textures[0], -1);
  EXPECT_EQ(app_->GetFailureCount(), failures + 1);

  vyrMesh none(app_.get());
  EXPECT_FALSE(none.Load("./base/mdl/none.x", "./base/tex/"));
  EXPECT_EQ(none.Draw(), 0u);
  test_support::WriteFile("base/mdl/bad.x", "xof 0303txt 0032\nMesh { 3; 1.0;");
  EXPECT_FALSE(none.Load("./base/mdl/bad.x", "./base/tex/"));
  EXPECT_EQ(none.GetMaterialCount(), 0);
}

TEST_F(Mesh, ReloadAndReleaseFollowTheKind) {
  vyrMesh mesh(app_.get());
  ASSERT_TRUE(mesh.Load("./base/mdl/roof.x", "./base/tex/"));
  ASSERT_TRUE(mesh.Reload());
  EXPECT_EQ(mesh.GetFaceCount(), 4u);
  EXPECT_EQ(mesh.GetMaterialCount(), 2);
  ASSERT_TRUE(mesh.CreateBox(1, 2, 3, 5));
  EXPECT_EQ(mesh.GetKind(), vyrMesh::Kind::Box);
  ASSERT_TRUE(mesh.Reload());
  EXPECT_EQ(mesh.GetFaceCount(), 12u);
  EXPECT_EQ(mesh.GetMaterials()[0].textures[0], 5);
  mesh.Release();
  EXPECT_EQ(mesh.GetMaterialCount(), 0);
  EXPECT_EQ(mesh.Draw(), 0u);
}

TEST_F(Mesh, ShapesTakeTextureCoordinatesFromTheirNormals) {
  struct Case {
    const char* what;
    bool arcsine;
  };
  const Case cases[] = {
      {"sphere, arcsine", true}, {"sphere, linear", false}, {"teapot, arcsine", true}, {"box", false}};
  for (const Case& c : cases) {
    vyrMesh mesh(app_.get());
    const std::string what = c.what;
    bool made = false;
    if (what.rfind("sphere", 0) == 0) made = mesh.CreateSphere(1, 12, 6, 3, c.arcsine);
    if (what.rfind("teapot", 0) == 0) made = mesh.CreateTeapot(3, c.arcsine);
    if (what == "box") made = mesh.CreateBox(2, 2, 2, 3);
    ASSERT_TRUE(made) << c.what;
    ASSERT_EQ(mesh.GetMaterialCount(), 1);
    EXPECT_EQ(mesh.GetMaterials()[0].textures[0], 3);
    EXPECT_EQ(mesh.GetMaterials()[0].diffuse.r, 255.0f);  // a default material
    const gfx::MeshData& data = mesh.GetMesh()->Data();
    for (std::uint32_t v = 0; v < data.VertexCount(); ++v) {
      Vec3 n = data.Normal(v);
      n.x = std::fmax(-1.0f, std::fmin(1.0f, n.x));
      n.y = std::fmax(-1.0f, std::fmin(1.0f, n.y));
      const Vec2 uv = data.TexCoord(v);
      const float u = c.arcsine ? std::asin(n.x) / gfx::Pi + 0.5f : n.x * 0.5f + 0.5f;
      const float w = c.arcsine ? std::asin(n.y) / gfx::Pi + 0.5f : n.y * 0.5f + 0.5f;
      ASSERT_NEAR(uv.x, u, 1e-4f) << c.what << " vertex " << v;
      ASSERT_NEAR(uv.y, w, 1e-4f) << c.what << " vertex " << v;
    }
  }
}

TEST_F(Mesh, ApplyMaterialBindsEverySlotAndTheColours) {
  WriteBytes("a.tex", SolidBmp(0xFFFF0000u));
  Material m;
  m.diffuse = {0.5f, 0.25f, 1, 1};
  m.textures[0] = app_->LoadTexture("a.tex");
  m.textures[3] = m.textures[0];
  ASSERT_GE(m.textures[0], 0);
  device_->SetTexture(5, app_->GetTexture(m.textures[0]));  // emptied by the slot's -1
  ApplyMaterial(TargetOf(app_.get()), m);
  EXPECT_EQ(device_->GetTexture(0), app_->GetTexture(m.textures[0]));
  EXPECT_EQ(device_->GetTexture(3), app_->GetTexture(m.textures[0]));
  EXPECT_EQ(device_->GetTexture(5), nullptr);
  gpu::DeviceMaterial set;
  device_->GetMaterial(set);
  EXPECT_EQ(set.diffuse.g, 0.25f);
}
