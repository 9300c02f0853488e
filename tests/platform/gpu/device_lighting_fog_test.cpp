// Gouraud lighting and fog against colours computed by hand from the fixed-function formulas.
#include <gtest/gtest.h>

#include "tests/support/gpu_fixture.h"

namespace gpu_test {
namespace {

// Mesh vertex: position, normal, uv (32 bytes).
struct MeshVertex {
  // The field order and size must agree with fvf::MeshVertex, because DrawMesh hands over the
  // array as raw memory with sizeof(MeshVertex) as the stride.
  float x, y, z, nx, ny, nz, u, v;
};

// Sets up a scene with the eye at the origin looking along +z. Setup3D moves geometry modelled
// around z = 0 out to the wanted distance, and DrawMesh draws the strip that FacingSquare builds.
class LitTest : public GpuTest {
 protected:
  // A square of the given half size facing the viewer at eye distance `distance` with a 90 degree
  // field of view, so it fills the screen.
  void Setup3D(float distance) {
    // With an identity view, world and eye space coincide, so a light at (0, 0, 0) sits at the
    // eye.
    device->SetTransform(TransformState::View, Identity());
    // At 90 degrees the visible half-width equals the distance. A square of half size 10 at
    // distance 5 therefore overfills the screen, and its corners lie outside the picture.
    device->SetTransform(TransformState::Projection, PerspectiveLH(3.14159265f / 2, 1.0f, 1.0f, 1000.0f));
    device->SetTransform(TransformState::World, Translation(0, 0, distance));
    device->SetRenderState(RenderState::CullMode, static_cast<std::uint32_t>(CullMode::None));
    device->SetRenderState(RenderState::ZEnable, 0);
  }

  // The normals point along -z, back to the eye. By symmetry all four corners are equally far from
  // the axis, so lights on the axis give them the same colour, and the centre pixel shows that
  // colour.
  static std::vector<MeshVertex> FacingSquare(float half) {
    return {{-half, half, 0, 0, 0, -1, 0, 0},
            {half, half, 0, 0, 0, -1, 1, 0},
            {-half, -half, 0, 0, 0, -1, 0, 1},
            {half, -half, 0, 0, 0, -1, 1, 1}};
  }

  HRESULT DrawMesh(const std::vector<MeshVertex>& vertices) {
    device->SetFvf(fvf::MeshVertex);
    return device->DrawPrimitiveUp(PrimitiveType::TriangleStrip, 2, vertices.data(), sizeof(MeshVertex));
  }
};

// Clamps like the pipeline does and rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128 (0x80), and
// anything above 1 becomes 255.
std::uint32_t Rgb(double r, double g, double b) {
  auto c = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
  return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

struct LightCase {
  const char* name;
  Light light;
  ColorValue diffuse, ambient, emissive, specular;
  float power;
  std::uint32_t ambientState;
  bool specularOn;
  std::uint32_t expected;
};

// The direction is the way the light travels, so (0, 0, 1) strikes a surface with normal (0, 0,
// -1) head on. Callers pass unit vectors.
Light Directional(float x, float y, float z, ColorValue diffuse = {1, 1, 1, 1},
                  ColorValue ambient = {0.1f, 0.1f, 0.1f, 1}, ColorValue specular = {}) {
  Light l;
  l.type = LightType::Directional;
  l.direction = {x, y, z};
  l.diffuse = diffuse;
  l.ambient = ambient;
  l.specular = specular;
  return l;
}

TEST_F(LitTest, DirectionalLightMatchesTheLightingFormula) {
  // Ambient state 0x00202020 is 32/255 per channel; material ambient 0.2; light ambient 0.1.
  const double ambient = 0.2 * (32.0 / 255.0 + 0.1);
  // N.L is the normal against the reversed direction: for (0, -0.6, 0.8) that is (0, 0, -1) . (0,
  // 0.6, -0.8) = 0.8. From behind it is -1 and counts as 0, leaving the ambient 0.2 * 0.2255 =
  // 0.045. In the specular case the half vector is (0, 0.6, -1.8) / sqrt(3.6), and the fourth
  // power of N.H is 0.81, added to blue on top of the diffuse 0.2 * 0.8 = 0.16.
  const LightCase cases[] = {
      {"head on",
       Directional(0, 0, 1),
       {1, 0.5f, 0.25f, 1},
       {0.2f, 0.2f, 0.2f, 1},
       {},
       {},
       0,
       0x00202020u,
       false,
       Rgb(1 + ambient, 0.5 + ambient, 0.25 + ambient)},
      {"at an angle (N.L = 0.8)",
       Directional(0, -0.6f, 0.8f),
       {1, 0.5f, 0.25f, 1},
       {0.2f, 0.2f, 0.2f, 1},
       {},
       {},
       0,
       0x00202020u,
       false,
       Rgb(0.8 + ambient, 0.4 + ambient, 0.2 + ambient)},
      {"from behind",
       Directional(0, 0, -1),
       {1, 0.5f, 0.25f, 1},
       {0.2f, 0.2f, 0.2f, 1},
       {},
       {},
       0,
       0x00202020u,
       false,
       Rgb(ambient, ambient, ambient)},
      {"emissive adds",
       Directional(0, -0.6f, 0.8f),
       {1, 0.5f, 0.25f, 1},
       {0.2f, 0.2f, 0.2f, 1},
       {0, 0.3f, 0, 0},
       {},
       0,
       0x00202020u,
       false,
       Rgb(0.8 + ambient, 0.7 + ambient, 0.2 + ambient)},
      {"specular with an infinite viewer",
       Directional(0, -0.6f, 0.8f, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 1, 1}),
       {0.2f, 0.2f, 0.2f, 1},
       {},
       {},
       {1, 1, 1, 1},
       4,
       0,
       true,
       // N.H = 1.8 / sqrt(3.6); power 4
       Rgb(0.16, 0.16, 0.16 + std::pow(1.8 / std::sqrt(3.6), 4.0))},
      {"coloured light",
       Directional(0, 0, 1, {0.5f, 1, 0, 1}, {0, 0, 0, 0}),
       {1, 1, 1, 1},
       {},
       {},
       {},
       0,
       0,
       false,
       Rgb(0.5, 1, 0)},
  };
  Setup3D(5);
  // Device state outlives a case, so each round sets all the states, the material and the light
  // that the table varies.
  for (const auto& c : cases) {
    device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::Ambient, c.ambientState);
    device->SetRenderState(RenderState::SpecularEnable, c.specularOn);
    // The expected highlight assumes one view direction, (0, 0, -1), for every vertex. A local
    // viewer would give the corners directions of their own and another N.H.
    device->SetRenderState(RenderState::LocalViewer, 0);
    DeviceMaterial m;
    m.diffuse = c.diffuse;
    m.ambient = c.ambient;
    m.emissive = c.emissive;
    m.specular = c.specular;
    m.power = c.power;
    device->SetMaterial(m);
    ASSERT_EQ(device->SetLight(0, c.light), S_OK);
    device->LightEnable(0, true);
    ASSERT_EQ(DrawMesh(FacingSquare(10)), S_OK);
    EXPECT_LE(ColourDistance(Pixel(32, 32), c.expected), 2)
        << c.name << ": got " << std::hex << Pixel(32, 32) << " expected " << c.expected;
  }
}

TEST_F(LitTest, PointLightIsShadedPerVertexAndInterpolated) {
  // Light at the eye; the square's corners are at distance 15 with N.L = 5/15; attenuation 1/(0.2 d).
  // Gouraud shading gives the centre the corners' colour, not the brighter value of the centre.
  Setup3D(5);
  device->SetRenderState(RenderState::Ambient, 0);
  DeviceMaterial m;
  m.diffuse = {1, 0.5f, 0.25f, 1};
  device->SetMaterial(m);
  Light l;
  l.type = LightType::Point;
  l.position = {0, 0, 0};
  l.diffuse = {1, 1, 1, 1};
  l.range = 100;
  l.attenuation1 = 0.2f;
  ASSERT_EQ(device->SetLight(0, l), S_OK);
  device->LightEnable(0, true);
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(DrawMesh(FacingSquare(10)), S_OK);
  // The corner distance is sqrt(10 * 10 + 10 * 10 + 5 * 5) = 15, so the value is 0.333 / 3 =
  // 0.111, about 28 of 255. Lit per pixel, the centre at distance 5 would have reached 1.0.
  const double corner = (5.0 / 15.0) / (0.2 * 15.0);
  EXPECT_LE(ColourDistance(Pixel(32, 32), Rgb(corner, corner * 0.5, corner * 0.25)), 2)
      << std::hex << Pixel(32, 32);
  // Out of range: only what ambient gives (nothing).
  l.range = 10;
  // The centre, 5 away, is within the new range of 10, but the corners at 15 are not. Since light
  // is worked out at the corners, the whole square goes dark.
  device->SetLight(0, l);
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  DrawMesh(FacingSquare(10));
  EXPECT_EQ(Pixel(32, 32), 0xFF000000u);
}

TEST_F(LitTest, SpotConeCutsOffOutsideThePenumbra) {
  Setup3D(5);
  device->SetRenderState(RenderState::Ambient, 0);
  DeviceMaterial m;
  m.diffuse = {1, 1, 1, 1};
  device->SetMaterial(m);
  Light l;
  l.type = LightType::Spot;
  l.position = {0, 0, 0};
  l.direction = {0, 0, 1};
  l.diffuse = {1, 1, 1, 1};
  l.range = 100;
  l.attenuation0 = 1;
  l.falloff = 1;
  // Theta and phi are full cone angles, so pi reaches 90 degrees from the axis. The corners are at
  // acos(1/3), about 70.5 degrees, inside the inner cone, and constant attenuation 1 leaves plain
  // N.L = 1/3.
  l.theta = 3.14159265f;
  l.phi = 3.14159265f;
  ASSERT_EQ(device->SetLight(0, l), S_OK);
  device->LightEnable(0, true);
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  DrawMesh(FacingSquare(10));
  EXPECT_LE(ColourDistance(Pixel(32, 32), Rgb(1.0 / 3, 1.0 / 3, 1.0 / 3)), 2) << "wide cone: corners lit";
  l.theta = 0.2f;
  // The outer cone now ends 0.2 radians from the axis, about 11.5 degrees. The probed centre is on
  // the axis and still turns black, because only the corners are lit.
  l.phi = 0.4f;
  device->SetLight(0, l);
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  DrawMesh(FacingSquare(10));
  EXPECT_EQ(Pixel(32, 32), 0xFF000000u) << "narrow cone: the corners are outside it";
}

TEST_F(LitTest, VertexColourFeedsDiffuseWhenColourVertexIsOn) {
  Setup3D(5);
  device->SetRenderState(RenderState::Ambient, 0);
  DeviceMaterial m;
  m.diffuse = {1, 1, 1, 1};
  device->SetMaterial(m);
  device->SetLight(0, Directional(0, 0, 1, {1, 1, 1, 1}, {0, 0, 0, 0}));
  device->LightEnable(0, true);
  auto square = Rectangle(-10, -10, 10, 10, 0xFF00C000u, 0);
  for (auto& v : square) v.y = -v.y;  // mirror so the strip stays facing the same way
  device->SetFvf(fvf::QuadVertex);
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(device->DrawPrimitiveUp(PrimitiveType::TriangleStrip, 2, square.data(), sizeof(QuadVertex)),
            S_OK);
  // This first draw relies on the device's default for ColorVertex, which the test has not touched
  // yet. The material is white, so green can only come from the vertices.
  EXPECT_LE(ColourDistance(Pixel(32, 32), 0xFF00C000u), 2) << std::hex << Pixel(32, 32);
  device->SetRenderState(RenderState::ColorVertex, 0);
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  device->DrawPrimitiveUp(PrimitiveType::TriangleStrip, 2, square.data(), sizeof(QuadVertex));
  EXPECT_LE(ColourDistance(Pixel(32, 32), 0xFFFFFFFFu), 2) << "the material's white";
  // Back on before lighting goes off, so that the last draw differs from the first in the lighting
  // state alone.
  device->SetRenderState(RenderState::ColorVertex, 1);
  device->SetRenderState(RenderState::Lighting, 0);
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  device->DrawPrimitiveUp(PrimitiveType::TriangleStrip, 2, square.data(), sizeof(QuadVertex));
  EXPECT_EQ(Pixel(32, 32), 0xFF00C000u) << "unlit: the vertex colour";
}

// One row of the fog table. The factor is 1 for an untouched surface and 0 for pure fog colour;
// density matters to the exponential modes and range to vertex fog.
struct FogCase {
  const char* name;
  FogMode table, vertex;
  float density;
  bool range;
  double factor;  // share of the surface colour
};

TEST_F(LitTest, FogAtAKnownDepth) {
  // A white square at eye distance 50; fog colour (0, 0, 128); linear from 20 to 80.
  const FogCase cases[] = {
      {"linear table", FogMode::Linear, FogMode::None, 0, false, 0.5},
      {"linear vertex", FogMode::None, FogMode::Linear, 0, false, 0.5},
      {"exp table", FogMode::Exp, FogMode::None, 0.01f, false, std::exp(-0.5)},
      {"exp2 table", FogMode::Exp2, FogMode::None, 0.01f, false, std::exp(-0.25)},
      {"exp vertex", FogMode::None, FogMode::Exp, 0.01f, false, std::exp(-0.5)},
      {"exp2 vertex", FogMode::None, FogMode::Exp2, 0.01f, false, std::exp(-0.25)},
      {"table wins over vertex", FogMode::Exp2, FogMode::Linear, 0.01f, false, std::exp(-0.25)},
      // Range fog measures from the eye to each corner (98.5 away: beyond the end) and interpolates.
      {"range-based vertex fog", FogMode::None, FogMode::Linear, 0, true, 0.0},
  };
  // Eye distance 50 gives the linear factor (80 - 50) / (80 - 20) = 0.5. With density 0.01 the
  // exponent is 0.5 for exp, about 0.61, and 0.5 squared for exp2, about 0.78.
  Setup3D(50);
  device->SetRenderState(RenderState::Lighting, 0);
  auto square = Rectangle(-60, -60, 60, 60, 0xFFFFFFFFu, 0);
  device->SetFvf(fvf::QuadVertex);
  device->SetRenderState(RenderState::FogColor, 0xFF000080u);
  // Render states are 32-bit integers, so a float travels as its bit pattern, not as a converted
  // number.
  device->SetRenderState(RenderState::FogStart, FloatBits(20));
  device->SetRenderState(RenderState::FogEnd, FloatBits(80));
  for (const auto& c : cases) {
    device->SetRenderState(RenderState::FogEnable, 1);
    device->SetRenderState(RenderState::FogTableMode, static_cast<std::uint32_t>(c.table));
    device->SetRenderState(RenderState::FogVertexMode, static_cast<std::uint32_t>(c.vertex));
    device->SetRenderState(RenderState::FogDensity, FloatBits(c.density));
    device->SetRenderState(RenderState::RangeFogEnable, c.range);
    device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitiveUp(PrimitiveType::TriangleStrip, 2, square.data(), sizeof(QuadVertex)),
              S_OK);
    const double f = c.factor;
    // Fog mixes surface and fog colour by the factor. For 0.5, red and green are 0.5, and blue is
    // 0.5 + 0.5 * 128 / 255 = 0.751.
    const std::uint32_t expected = Rgb(f, f, f + (1 - f) * 128.0 / 255.0);
    EXPECT_LE(ColourDistance(Pixel(32, 32), expected), 2)
        << c.name << ": got " << std::hex << Pixel(32, 32) << " expected " << expected;
  }
  // The last case's modes stay set and would give pure fog colour, so white shows that the enable
  // state alone switches fog off.
  device->SetRenderState(RenderState::FogEnable, 0);
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  device->DrawPrimitiveUp(PrimitiveType::TriangleStrip, 2, square.data(), sizeof(QuadVertex));
  EXPECT_EQ(Pixel(32, 32), 0xFFFFFFFFu) << "fog off";
}

}  // namespace
}  // namespace gpu_test
