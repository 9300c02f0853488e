// Every generated model drawn on the real device (llvmpipe, off-screen) with its materials and
// textures, the way the game draws it: each enemy in its kind's orientation and culling, the
// helicopter's drawn subsets only. Writes build/contact/models.png for a person to look over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/gfx/math.h"
#include "platform/gfx/xfile.h"
#include "platform/gpu/device.h"
#include "platform/gpu/gpu.h"
#include "platform/window/window.h"
#include "tests/support/gpu_fixture.h"
#include "tests/tools/assetgen/asset_paths.h"
#include "tools/assetgen/image_files.h"
#include "tools/assetgen/textures.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::gpu;
using namespace platform::gfx;

constexpr unsigned Width = 1024, Height = 768, CellWidth = 256, CellHeight = 192;
constexpr std::uint32_t Background = 0xFF303848;
constexpr float Pi = 3.14159265358979f;

struct MeshVertex {
  float x, y, z, nx, ny, nz, u, v;
};

struct Shot {
  const char* model;
  Matrix orientation;      // the game's fixed orientation for the kind
  CullMode cull;           // what the game culls with
  std::vector<int> drawn;  // subsets drawn; empty for all
  Vec3 view;               // direction from the model to the camera
};

class ModelRender : public ::testing::Test {
 protected:
  void SetUp() override {
    PresentParameters params;
    gpu_test::CreateWindowedDevice(Width, Height, "model contact sheet", window_, gpu_, device_, params);
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& t : assetgen::MakeTextures()) textureMakers_[Lower(t.name)] = t;
  }

  void TearDown() override {
    textures_.clear();
    device_.reset();
    gpu_.reset();
    window_.reset();
  }

  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  // The generator's picture for a material's texture, uploaded once.
  Texture* TextureFor(const std::string& name) {
    const std::string key = Lower(name);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    auto maker = textureMakers_.find(key);
    if (maker == textureMakers_.end()) return nullptr;
    const assetgen::Image img = maker->second.draw();
    const std::vector<std::uint8_t> rgba = img.Rgba8();
    std::unique_ptr<Texture> texture;
    EXPECT_EQ(device_->CreateTexture(img.Width(), img.Height(), 1, 0, fmt::A8R8G8B8, Pool::Managed, texture),
              S_OK);
    LockedRect r;
    EXPECT_EQ(texture->LockRect(0, r, nullptr, 0), S_OK);
    for (int y = 0; y < img.Height(); ++y) {
      for (int x = 0; x < img.Width(); ++x) {
        const std::uint8_t* p = &rgba[(std::size_t(y) * img.Width() + x) * 4];
        const std::uint32_t argb =
            std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        std::memcpy(static_cast<std::uint8_t*>(r.bits) + std::size_t(y) * r.pitch + x * 4, &argb, 4);
      }
    }
    texture->UnlockRect(0);
    Texture* raw = texture.get();
    textures_[key] = std::move(texture);
    return raw;
  }

  // Draws one model into cell `index`; returns how many of the cell's pixels it covered.
  int Draw(const Shot& shot, int index) {
    XMesh x;
    std::string error;
    EXPECT_GE(LoadMeshFromX((fs::path(TestRunDir()) / "base" / "mdl" / shot.model).string(), x, &error), 0)
        << error;
    const Viewport viewport{
        unsigned(index % 4) * CellWidth, unsigned(index / 4) * CellHeight, CellWidth, CellHeight, 0, 1};
    device_->SetViewport(viewport);

    // Frame the model: bounding sphere after the orientation.
    Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    for (std::uint32_t v = 0; v < x.mesh.VertexCount(); ++v) {
      const Vec3 p = Vec3TransformCoord(x.mesh.Position(v), shot.orientation);
      low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const Vec3 centre{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    const float radius = Vec3Length({high.x - centre.x, high.y - centre.y, high.z - centre.z});
    const Vec3 dir = Vec3Normalize(shot.view);
    const Vec3 eye{centre.x + dir.x * radius * 2.6f, centre.y + dir.y * radius * 2.6f,
                   centre.z + dir.z * radius * 2.6f};
    device_->SetTransform(TransformState::View, MatrixLookAtLH(eye, centre, {0, 1, 0}));
    device_->SetTransform(
        TransformState::Projection,
        MatrixPerspectiveFovLH(Pi / 4, float(CellWidth) / CellHeight, radius * 0.5f, radius * 6));
    device_->SetTransform(TransformState::World, shot.orientation);
    device_->SetRenderState(RenderState::CullMode, static_cast<std::uint32_t>(shot.cull));

    device_->Clear(0, nullptr, clear::Target | clear::ZBuffer, Background, 1.0f, 0);
    device_->BeginScene();
    device_->SetFvf(fvf::MeshVertex);
    for (std::uint32_t subset = 0; subset < x.materials.size(); ++subset) {
      if (!shot.drawn.empty() &&
          std::find(shot.drawn.begin(), shot.drawn.end(), int(subset)) == shot.drawn.end())
        continue;
      const MeshMaterial& m = x.materials[subset];
      DeviceMaterial material;
      material.diffuse = m.diffuse;
      material.ambient = m.diffuse;  // as the engine does
      material.specular = m.specular;
      material.emissive = m.emissive;
      material.power = m.power;
      device_->SetMaterial(material);
      device_->SetTexture(0, m.textureFilename.empty() ? nullptr : TextureFor(m.textureFilename));
      std::vector<MeshVertex> vertices;
      for (std::uint32_t f = 0; f < x.mesh.FaceCount(); ++f) {
        if (x.mesh.attributes[f] != subset) continue;
        for (int c = 0; c < 3; ++c) {
          const std::uint32_t v = x.mesh.indices[f * 3 + c];
          const Vec3 p = x.mesh.Position(v), n = x.mesh.Normal(v);
          const Vec2 uv = x.mesh.TexCoord(v);
          vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
        }
      }
      if (!vertices.empty()) {
        EXPECT_EQ(device_->DrawPrimitiveUp(PrimitiveType::TriangleList, std::uint32_t(vertices.size() / 3),
                                           vertices.data(), sizeof(MeshVertex)),
                  S_OK);
      }
    }
    device_->EndScene();

    int covered = 0;
    ReadBack();
    for (unsigned y = viewport.y; y < viewport.y + CellHeight; ++y)
      for (unsigned xx = viewport.x; xx < viewport.x + CellWidth; ++xx)
        covered += (pixels_[y * Width + xx] | 0xFF000000u) != Background;
    return covered;
  }

  void ReadBack() { pixels_ = gpu_test::ReadBackBufferPixels(*device_); }

  void Lights() {
    device_->SetRenderState(RenderState::Lighting, 1);
    device_->SetRenderState(RenderState::ZEnable, 1);
    device_->SetRenderState(RenderState::Ambient, 0xFF505050);
    Light sun;
    sun.type = LightType::Directional;
    sun.diffuse = {1, 1, 1, 0};
    sun.direction = Vec3Normalize({-0.4f, -1.0f, 0.6f});
    device_->SetLight(0, sun);
    device_->LightEnable(0, true);
    device_->SetSamplerState(0, SamplerState::MinFilter, static_cast<std::uint32_t>(TextureFilter::Linear));
    device_->SetSamplerState(0, SamplerState::MagFilter, static_cast<std::uint32_t>(TextureFilter::Linear));
    device_->SetTextureStageState(0, TextureStageState::ColorOp,
                                  static_cast<std::uint32_t>(TextureOp::Modulate));
    device_->SetTextureStageState(0, TextureStageState::ColorArg1, ta::Texture);
    device_->SetTextureStageState(0, TextureStageState::ColorArg2, ta::Diffuse);
  }

  std::unique_ptr<platform::window::Window> window_;
  std::unique_ptr<Gpu> gpu_;
  std::unique_ptr<Device> device_;
  std::map<std::string, assetgen::TextureFile> textureMakers_;
  std::map<std::string, std::unique_ptr<Texture>> textures_;
  std::vector<std::uint32_t> pixels_;
};

TEST_F(ModelRender, EveryModelShowsOnTheDeviceAsTheGameDrawsIt) {
  Lights();
  const Matrix identity = MatrixIdentity();
  const Vec3 front{0.9f, 0.5f, 1.0f};    // from ahead of the enemies, which face +z
  const Vec3 behind{0.8f, 0.5f, -1.0f};  // from behind the helicopter, which flies to -z
  const std::vector<Shot> shots = {
      {"chopper.x", identity, CullMode::Ccw, {0, 1, 4, 5}, behind},
      {"chopper.x", identity, CullMode::Ccw, {0, 1, 4, 5}, {1.0f, 0.2f, 0.0f}},
      {"f16.x", MatrixRotationY(Pi), CullMode::Cw, {}, front},
      {"a10.x", MatrixRotationX(-Pi / 2), CullMode::Ccw, {}, front},
      {"ccc.x", MatrixMultiply(MatrixRotationX(-Pi / 2), MatrixRotationY(-Pi)), CullMode::Ccw, {}, front},
      {"tank.x", identity, CullMode::Ccw, {}, front},
      {"missile.x",
       MatrixMultiply(MatrixScaling(4, 4, 4), MatrixRotationY(Pi / 2)),
       CullMode::Ccw,
       {},
       front},
      {"boat.x",
       MatrixMultiply(MatrixScaling(0.3f, 0.3f, 0.3f), MatrixRotationY(Pi / 2)),
       CullMode::Ccw,
       {},
       front},
      {"pine.x", identity, CullMode::Ccw, {}, front},
      {"mesa.x", identity, CullMode::Ccw, {}, front},
      {"rig.x", identity, CullMode::Ccw, {}, front},
      {"radar.x", identity, CullMode::Ccw, {}, front},
      {"palm.x", identity, CullMode::Ccw, {}, front},
      {"spire.x", identity, CullMode::Ccw, {}, front},
  };
  std::vector<std::uint32_t> sheet(std::size_t(Width) * Height, Background);
  for (std::size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(shots[i].model);
    const int covered = Draw(shots[i], int(i));
    // A visible model fills a fair part of its cell (framed at 2.6 times its radius, a flat aircraft
    // seen nose-on covers a few percent), and no model fills all of it.
    EXPECT_GT(covered, int(CellWidth * CellHeight) / 50);
    EXPECT_LT(covered, int(CellWidth * CellHeight) * 9 / 10);
    // Keep this cell for the sheet (the next clear wipes the back buffer).
    const unsigned cx = unsigned(i % 4) * CellWidth, cy = unsigned(i / 4) * CellHeight;
    for (unsigned y = cy; y < cy + CellHeight; ++y)
      for (unsigned x = cx; x < cx + CellWidth; ++x) sheet[y * Width + x] = pixels_[y * Width + x];
  }
  // The sheet as a PNG.
  assetgen::Image image(Width, Height);
  for (unsigned y = 0; y < Height; ++y) {
    for (unsigned x = 0; x < Width; ++x) {
      const std::uint32_t p = sheet[y * Width + x];
      image.At(int(x), int(y)) = {((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f,
                                  (p & 0xFF) / 255.0f, 1};
    }
  }
  for (std::size_t i = 0; i < shots.size(); ++i)
    image.Text(float(i % 4) * CellWidth + 4, float(i / 4) * CellHeight + 4, shots[i].model, 1.5f,
               {1, 1, 1, 1});
  const fs::path out = fs::path(TestRunDir()).parent_path() / "contact" / "models.png";
  fs::create_directories(out.parent_path());
  std::ofstream(out, std::ios::binary) << assetgen::EncodeImage(image, assetgen::ImageFormat::Png);
  EXPECT_TRUE(fs::exists(out));
}

// Drawn with the opposite culling, the fighter shows only its inside: far fewer of its outside faces
// survive, so the winding really is the one the game's culling expects.
TEST_F(ModelRender, FighterOutsideFacesSurviveOnlyClockwiseCulling) {
  Lights();
  const Shot right{"f16.x", MatrixRotationY(Pi), CullMode::Cw, {}, {0.0f, 1.0f, 0.1f}};
  Shot wrong = right;
  wrong.cull = CullMode::Ccw;
  // From above, the top of the fighter: with the right culling the upper surfaces show, lit by the
  // sun; with the wrong one the lower surfaces' insides show instead, facing away from the light.
  Draw(right, 0);
  const std::vector<std::uint32_t> rightPixels = pixels_;
  Draw(wrong, 1);
  double rightLight = 0, wrongLight = 0;
  for (unsigned y = 0; y < CellHeight; ++y) {
    for (unsigned x = 0; x < CellWidth; ++x) {
      const auto brightness = [](std::uint32_t p) {
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
      };
      const std::uint32_t a = rightPixels[y * Width + x], b = pixels_[y * Width + x + CellWidth];
      if ((a | 0xFF000000u) != Background) rightLight += brightness(a);
      if ((b | 0xFF000000u) != Background) wrongLight += brightness(b);
    }
  }
  EXPECT_GT(rightLight, wrongLight * 1.1);
}

}  // namespace
