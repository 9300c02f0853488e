// Textures, meshes and render-to-surface on the real GL device (llvmpipe, off-screen): what reaches the
// screen is read back pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/gfx/math.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/render_to_surface.h"
#include "platform/gfx/texture.h"
#include "platform/gpu/gpu.h"
#include "platform/window/window.h"
#include "tests/platform/gfx/image_fixtures.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace gfx = platform::gfx;
namespace gpu = platform::gpu;

namespace {

// The member order must match FvfQuadVertex, because the array is handed to the device as raw
// bytes with sizeof as the stride: 24 bytes of position and normal, 4 of colour and 8 of uv, 36
// together without padding.
struct ScreenVertex {  // quad vertex: position, normal, colour, uv
  float x, y, z, nx, ny, nz;
  std::uint32_t colour;
  float u, v;
};

// Gives each test its own window, Gpu and Device. A test draws to the back buffer between
// BeginScene and EndScene, then checks single pixels with Pixel and Distance; nothing is
// presented. Render states stay on the device until changed, so each test sets the ones it depends
// on.
class GfxDevice : public ::testing::Test {
 protected:
  // Window, back buffer and the Use2D projection share this edge length, so one unit is one pixel.
  // A 16 x 16 texture drawn over the full screen shows each texel as a 4 x 4 block.
  static constexpr unsigned Size = 64;

  void SetUp() override {
    platform::window::WindowDesc desc;
    desc.caption = "gfx test";
    desc.width = desc.height = Size;
    // The order matters: the device is created by gpu_ and is given the window, so both must exist
    // first.
    window_ = platform::window::Window::Create(desc);
    ASSERT_NE(window_, nullptr) << platform::window::LastError();
    gpu_ = gpu::Gpu::Create();
    ASSERT_NE(gpu_, nullptr);
    gpu::PresentParameters params;
    params.backBufferWidth = params.backBufferHeight = Size;
    params.backBufferFormat = gpu::fmt::X8R8G8B8;
    params.deviceWindow = window_.get();
    params.autoDepthStencilFormat = gpu::fmt::D24S8;
    params.presentationInterval = gpu::present::IntervalImmediate;
    ASSERT_EQ(gpu_->CreateDevice(0, gpu::DeviceType::Hal, window_.get(),
                                 gpu::create::HardwareVertexProcessing, params, device_),
              S_OK);
  }

  // Releases in reverse order of creation. Textures and meshes held in locals of a test body are
  // already gone by now, so they do not outlive the device.
  void TearDown() override {
    device_.reset();
    gpu_.reset();
    window_.reset();
  }

  // Reads one back buffer pixel, with y counted from the top. The whole buffer is first copied
  // into a system-memory surface of the same size and format, which can be locked for reading.
  // Each call makes a new copy, so it reflects what has been drawn up to that moment.
  std::uint32_t Pixel(unsigned x, unsigned y) {
    gpu::Surface* back = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, &back), S_OK);
    gpu::SurfaceDesc d;
    back->GetDesc(d);
    std::unique_ptr<gpu::Surface> copy;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(d.width, d.height, d.format, gpu::Pool::SystemMem, copy),
              S_OK);
    EXPECT_EQ(device_->GetRenderTargetData(back, copy.get()), S_OK);
    gpu::LockedRect r;
    EXPECT_EQ(copy->LockRect(r, nullptr, gpu::lock::ReadOnly), S_OK);
    std::uint32_t value = 0;
    // Rows are pitch bytes apart, which may be more than width * 4. Pixel (56, 8) starts at 8 *
    // pitch + 224.
    std::memcpy(&value, static_cast<std::uint8_t*>(r.bits) + std::size_t(y) * r.pitch + x * 4, 4);
    copy->UnlockRect();
    // The back buffer format has no alpha, so its top byte carries no meaning and is forced to
    // opaque.
    return value | 0xFF000000u;
  }

  // Screen-space drawing, y up, no lighting or depth, both windings drawn.
  void Use2D() {
    // World and view are reset as well, since an earlier pass in the same test may have left its
    // own transforms behind.
    device_->SetTransform(gpu::TransformState::World, Matrix{});
    device_->SetTransform(gpu::TransformState::View, Matrix{});
    // Maps x and y from 0 to 64 straight onto the screen, with y = 64 at the top edge. Depth runs
    // from 0 to 1, so the quad at 0.5 lies inside the volume.
    device_->SetTransform(gpu::TransformState::Projection,
                          gfx::MatrixOrthoOffCenterLH(0, Size, 0, Size, 0, 1));
    device_->SetRenderState(gpu::RenderState::Lighting, 0);
    device_->SetRenderState(gpu::RenderState::ZEnable, 0);
    device_->SetRenderState(gpu::RenderState::CullMode, std::uint32_t(gpu::CullMode::None));
  }

  // A textured full-screen quad.
  void DrawTexturedQuad(gpu::BaseTexture* texture) {
    // Strip order is top left, top right, bottom left, bottom right. The vertices with y = Size
    // have v = 0, which puts the first texture row at the top of the screen.
    const ScreenVertex quad[4] = {{0, Size, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                                  {Size, Size, 0.5f, 0, 0, -1, 0xFFFFFFFF, 1, 0},
                                  {0, 0, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 1},
                                  {Size, 0, 0.5f, 0, 0, -1, 0xFFFFFFFF, 1, 1}};
    device_->SetTexture(0, texture);
    // Point sampling keeps neighbouring texels from blending, so a pixel inside a quadrant has
    // that quadrant's exact colour.
    device_->SetSamplerState(0, gpu::SamplerState::MinFilter, std::uint32_t(gpu::TextureFilter::Point));
    device_->SetSamplerState(0, gpu::SamplerState::MagFilter, std::uint32_t(gpu::TextureFilter::Point));
    device_->SetSamplerState(0, gpu::SamplerState::MipFilter, std::uint32_t(gpu::TextureFilter::None));
    // Colour and alpha both come from the texture alone; the white vertex colour plays no part.
    // The alpha half is needed by the colour key test, whose alpha test looks at the texture's
    // alpha.
    device_->SetTextureStageState(0, gpu::TextureStageState::ColorOp,
                                  std::uint32_t(gpu::TextureOp::SelectArg1));
    device_->SetTextureStageState(0, gpu::TextureStageState::ColorArg1, gpu::ta::Texture);
    device_->SetTextureStageState(0, gpu::TextureStageState::AlphaOp,
                                  std::uint32_t(gpu::TextureOp::SelectArg1));
    device_->SetTextureStageState(0, gpu::TextureStageState::AlphaArg1, gpu::ta::Texture);
    device_->SetFvf(gfx::FvfQuadVertex);
    ASSERT_EQ(device_->DrawPrimitiveUp(gpu::PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)),
              S_OK);
  }

  std::unique_ptr<platform::window::Window> window_;
  std::unique_ptr<gpu::Gpu> gpu_;
  std::unique_ptr<gpu::Device> device_;
};

// Four 8x8 quadrants: red, green / blue, black (top row first).
gfx::Image Quadrants() {
  gfx::Image image;
  image.width = image.height = 16;
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      const std::uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000};
      // The row half picks the pair and the column half the entry in it: x = 12, y = 3 gives 0 * 2
      // + 1, green, and x = 3, y = 12 gives 1 * 2 + 0, blue.
      image.pixels.push_back(colours[(y / 8) * 2 + x / 8]);
    }
  }
  return image;
}

// Returns the largest difference in any of the blue, green and red bytes and ignores alpha.
// 0xFFFF0000 against 0xFFFD0100 differs by 2 in red and 1 in green, so the result is 2, which the
// tests still accept as rounding.
int Distance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift : {0, 8, 16})
    worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return worst;
}

}  // namespace

TEST_F(GfxDevice, TextureFromPngFileShowsItsPixelsTheRightWayUp) {
  const test_support::TempDir dir("gfx");
  // The extension says nothing about the content, so the loader has to recognise the PNG from its
  // bytes.
  const std::string path = dir.File("quadrants.tex");
  ASSERT_TRUE(test_support::WriteFile(path, fixtures::Png(Quadrants(), 2)));
  gfx::TextureLoadParams params;
  params.mipLevels = 3;
  gfx::ImageInfo info;
  std::unique_ptr<gpu::Texture> texture;
  std::string error;
  ASSERT_EQ(gfx::CreateTextureFromFileEx(*device_, path, params, &info, texture, &error), S_OK) << error;
  EXPECT_EQ(texture->GetLevelCount(), 3u);
  // The format and pool were not set in params, so these are the loader's own choices for an
  // opaque image.
  EXPECT_EQ(texture->GetFormat(), gpu::fmt::X8R8G8B8);
  EXPECT_EQ(texture->GetPool(), gpu::Pool::Managed);
  EXPECT_EQ(info.width, 16u);
  EXPECT_EQ(info.imageFileFormat, gfx::ImageFilePng);

  Use2D();
  // Grey is none of the four quadrant colours, so a quad that was not drawn fails all four checks.
  device_->Clear(0, nullptr, gpu::clear::Target, 0xFF808080, 1, 0);
  ASSERT_EQ(device_->BeginScene(), S_OK);
  DrawTexturedQuad(texture.get());
  device_->EndScene();
  EXPECT_LE(Distance(Pixel(8, 8), 0xFFFF0000), 2);    // top left
  EXPECT_LE(Distance(Pixel(56, 8), 0xFF00FF00), 2);   // top right
  EXPECT_LE(Distance(Pixel(8, 56), 0xFF0000FF), 2);   // bottom left
  EXPECT_LE(Distance(Pixel(56, 56), 0xFF000000), 2);  // bottom right
}

TEST_F(GfxDevice, ColourKeyedPixelsAreTransparent) {
  // A 24-bit bitmap stores no alpha, so any transparency in the texture must come from the colour
  // key.
  const fixtures::Bytes bmp = fixtures::Bmp(Quadrants(), 24);
  gfx::TextureLoadParams params;
  params.mipLevels = 1;
  // The key is opaque black, the colour of the bottom right quadrant. It also makes the loader
  // choose a format with alpha, unlike the opaque PNG above.
  params.colorKey = 0xFF000000;
  params.pool = gpu::Pool::Default;
  std::unique_ptr<gpu::Texture> texture;
  ASSERT_EQ(gfx::CreateTextureFromMemoryEx(*device_, bmp, params, nullptr, texture), S_OK);
  EXPECT_EQ(texture->GetFormat(), gpu::fmt::A8R8G8B8);
  EXPECT_EQ(texture->GetPool(), gpu::Pool::Default);

  Use2D();
  // Pixels with alpha below 0x80 are dropped. Keyed texels have alpha 0 and vanish, while the
  // others have 255 and pass.
  device_->SetRenderState(gpu::RenderState::AlphaTestEnable, 1);
  device_->SetRenderState(gpu::RenderState::AlphaRef, 0x80);
  device_->SetRenderState(gpu::RenderState::AlphaFunc, std::uint32_t(gpu::CmpFunc::GreaterEqual));
  device_->Clear(0, nullptr, gpu::clear::Target, 0xFFFFFF00, 1, 0);
  ASSERT_EQ(device_->BeginScene(), S_OK);
  DrawTexturedQuad(texture.get());
  device_->EndScene();
  EXPECT_LE(Distance(Pixel(8, 8), 0xFFFF0000), 2);
  EXPECT_LE(Distance(Pixel(56, 56), 0xFFFFFF00), 2);  // the black quadrant let the clear colour through
}

TEST_F(GfxDevice, CubeAndRenderTargetTexturesAreCreated) {
  // Six faces with one 4 x 4 level each. The texture still gets 3 levels, 4, 2 and 1 texels wide,
  // because params does not limit the count.
  std::vector<std::vector<gfx::Image>> faces(6, {fixtures::Pattern(4, 4)});
  std::unique_ptr<gpu::CubeTexture> cube;
  gfx::TextureLoadParams params;
  gfx::ImageInfo info;
  ASSERT_EQ(gfx::CreateCubeTextureFromMemoryEx(*device_, fixtures::DdsArgb(faces), params, &info, cube),
            S_OK);
  EXPECT_EQ(cube->GetLevelCount(), 3u);
  EXPECT_EQ(info.resourceType, gfx::ResourceCubeTexture);
  gpu::LockedRect rect;
  // NegativeZ is the last face in cube order and so corresponds to faces[5].
  ASSERT_EQ(cube->LockRect(gpu::CubeFace::NegativeZ, 0, rect, nullptr, gpu::lock::ReadOnly), S_OK);
  std::uint32_t first;
  std::memcpy(&first, rect.bits, 4);
  cube->UnlockRect(gpu::CubeFace::NegativeZ, 0);
  EXPECT_EQ(first, faces[5][0].pixels[0]);

  std::unique_ptr<gpu::Texture> target;
  ASSERT_EQ(gfx::CreateTexture(*device_, 32, 16, 1, gpu::usage::RenderTarget, gpu::fmt::A8R8G8B8,
                               gpu::Pool::Default, target),
            S_OK);
  gpu::SurfaceDesc desc;
  ASSERT_EQ(target->GetLevelDesc(0, desc), S_OK);
  EXPECT_EQ(desc.width, 32u);
  EXPECT_EQ(desc.height, 16u);
  EXPECT_TRUE(desc.usage & gpu::usage::RenderTarget);
  // Unreadable bytes and a missing file fail without a texture.
  std::unique_ptr<gpu::Texture> none;
  std::string error;
  EXPECT_TRUE(Failed(
      gfx::CreateTextureFromMemoryEx(*device_, fixtures::Bytes{1, 2, 3}, params, nullptr, none, &error)));
  // A failed load must leave the output pointer empty, so a caller can test either the result or
  // the pointer.
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(
      Failed(gfx::CreateTextureFromFileEx(*device_, "/nonexistent/x.tex", params, nullptr, none, &error)));
  EXPECT_FALSE(error.empty());
}

TEST_F(GfxDevice, RenderToSurfaceDrawsIntoATextureThatCanBeSampled) {
  std::unique_ptr<gpu::Texture> target;
  ASSERT_EQ(gfx::CreateTexture(*device_, 32, 32, 1, gpu::usage::RenderTarget, gpu::fmt::A8R8G8B8,
                               gpu::Pool::Default, target),
            S_OK);
  // A plain pointer to a level of target, which must therefore stay alive as long as the surface
  // is used.
  gpu::Surface* surface = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &surface), S_OK);
  std::unique_ptr<gfx::RenderToSurface> rts;
  // The size and format must match the surfaces passed to BeginScene later. The last two arguments
  // ask for a depth buffer and give its format, which the overlap check below relies on.
  ASSERT_EQ(gfx::RenderToSurface::Create(*device_, 32, 32, gpu::fmt::A8R8G8B8, true, gpu::fmt::D16, rts),
            S_OK);

  // Remembered so that the test can check that EndScene puts this same target back.
  gpu::Surface* backBuffer = nullptr;
  device_->GetRenderTarget(0, &backBuffer);
  // Without a viewport the whole surface is used, hence the width of 32 rather than the 64 of the
  // back buffer.
  ASSERT_EQ(rts->BeginScene(surface, nullptr), S_OK);
  gpu::Viewport inside;
  device_->GetViewport(inside);
  EXPECT_EQ(inside.width, 32u);
  // Clear to blue, then a nearer green rectangle over the left half and a farther red one over all:
  // the depth buffer keeps green in front.
  device_->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, 0xFF0000FF, 1, 0);
  device_->SetTransform(gpu::TransformState::World, Matrix{});
  device_->SetTransform(gpu::TransformState::View, Matrix{});
  device_->SetTransform(gpu::TransformState::Projection, gfx::MatrixOrthoOffCenterLH(0, 32, 0, 32, 0, 1));
  device_->SetRenderState(gpu::RenderState::Lighting, 0);
  device_->SetRenderState(gpu::RenderState::ZEnable, 1);
  device_->SetRenderState(gpu::RenderState::CullMode, std::uint32_t(gpu::CullMode::None));
  // With no texture bound, the colour is taken from the vertices.
  device_->SetTexture(0, nullptr);
  device_->SetTextureStageState(0, gpu::TextureStageState::ColorOp,
                                std::uint32_t(gpu::TextureOp::SelectArg1));
  device_->SetTextureStageState(0, gpu::TextureStageState::ColorArg1, gpu::ta::Diffuse);
  // Green covers x from 0 to 16 at depth 0.2, red the full width at 0.6. Red is drawn last, so
  // without a working depth test it would cover the green half too.
  const ScreenVertex green[4] = {{0, 32, 0.2f, 0, 0, -1, 0xFF00FF00, 0, 0},
                                 {16, 32, 0.2f, 0, 0, -1, 0xFF00FF00, 0, 0},
                                 {0, 0, 0.2f, 0, 0, -1, 0xFF00FF00, 0, 0},
                                 {16, 0, 0.2f, 0, 0, -1, 0xFF00FF00, 0, 0}};
  const ScreenVertex red[4] = {{0, 32, 0.6f, 0, 0, -1, 0xFFFF0000, 0, 0},
                               {32, 32, 0.6f, 0, 0, -1, 0xFFFF0000, 0, 0},
                               {0, 0, 0.6f, 0, 0, -1, 0xFFFF0000, 0, 0},
                               {32, 0, 0.6f, 0, 0, -1, 0xFFFF0000, 0, 0}};
  device_->SetFvf(gfx::FvfQuadVertex);
  device_->DrawPrimitiveUp(gpu::PrimitiveType::TriangleStrip, 2, green, sizeof(ScreenVertex));
  device_->DrawPrimitiveUp(gpu::PrimitiveType::TriangleStrip, 2, red, sizeof(ScreenVertex));
  // Ends the pass and restores the previous render target and viewport. The texture is sampled
  // only after this, when it is no longer being drawn into.
  ASSERT_EQ(rts->EndScene(0), S_OK);
  gpu::Surface* restored = nullptr;
  device_->GetRenderTarget(0, &restored);
  EXPECT_EQ(restored, backBuffer);
  gpu::Viewport after;
  device_->GetViewport(after);
  EXPECT_EQ(after.width, Size);
  // A second EndScene has no open scene to close and is refused.
  EXPECT_EQ(rts->EndScene(0), gpu::InvalidCall);

  // Sample the texture onto the back buffer.
  Use2D();
  device_->Clear(0, nullptr, gpu::clear::Target, 0xFF808080, 1, 0);
  ASSERT_EQ(device_->BeginScene(), S_OK);
  DrawTexturedQuad(target.get());
  device_->EndScene();
  // The 32 texels are stretched over 64 pixels, so pixel 8 shows texel 4 in the green half and
  // pixel 56 shows texel 28 in the red half.
  EXPECT_LE(Distance(Pixel(8, 32), 0xFF00FF00), 2);
  EXPECT_LE(Distance(Pixel(56, 32), 0xFFFF0000), 2);
  // A surface of the wrong size is refused.
  std::unique_ptr<gpu::Texture> small;
  ASSERT_EQ(gfx::CreateTexture(*device_, 16, 16, 1, gpu::usage::RenderTarget, gpu::fmt::A8R8G8B8,
                               gpu::Pool::Default, small),
            S_OK);
  gpu::Surface* smallSurface = nullptr;
  small->GetSurfaceLevel(0, &smallSurface);
  // The object was created for 32 x 32, so a 16 x 16 surface does not fit it.
  EXPECT_EQ(rts->BeginScene(smallSurface, nullptr), gpu::InvalidCall);
}

namespace {

// A .x model of two quads side by side, left one in material 0, right one in material 1, written with
// the faces interleaved so that the subset sort has work to do.
constexpr const char* TwoQuads = R"(xof 0303txt 0032
Mesh Panels {
 8;
 -1.0;-1.0;0.0;, -1.0;1.0;0.0;, 0.0;-1.0;0.0;, 0.0;1.0;0.0;,
 0.0;-1.0;0.0;, 0.0;1.0;0.0;, 1.0;-1.0;0.0;, 1.0;1.0;0.0;;
 4;
 3;0,1,2;, 3;4,5,6;, 3;2,1,3;, 3;6,5,7;;
 MeshMaterialList {
  2; 4; 0,1,0,1;;
  Material Left { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "left.tex"; } }
  Material Right { 0.0;1.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
 }
}
)";

}  // namespace

TEST_F(GfxDevice, LoadedMeshDrawsOneSubsetAtATime) {
  const test_support::TempDir dir("gfx");
  const std::string path = dir.File("two_quads.x");
  ASSERT_TRUE(test_support::WriteFile(path, TwoQuads));
  std::vector<gfx::MeshMaterial> materials;
  std::unique_ptr<gfx::Mesh> loaded;
  std::string error;
  // Loading succeeds although no left.tex was written beside the model: the texture name is handed
  // back in the material, and opening that file is left to the caller.
  ASSERT_EQ(gfx::LoadMeshFromX(path, gfx::meshopt::Managed, *device_, &materials, loaded, &error), S_OK)
      << error;
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_EQ(materials[0].textureFilename, "left.tex");
  EXPECT_EQ(loaded->GetNumFaces(), 4u);

  // The engine's path: to the 32-byte layout, adjacency, normals, subset sort.
  std::unique_ptr<gfx::Mesh> mesh;
  // The new layout has room for normals and texture coordinates, which the model does not supply:
  // 12 bytes of position, 12 of normal and 8 of uv.
  ASSERT_EQ(loaded->CloneMeshFvf(gfx::meshopt::Managed, gfx::FvfMeshVertex, *device_, mesh), S_OK);
  EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);
  std::vector<std::uint32_t> adjacency;
  // Vertices closer than 0.01 count as the same point. Vertices 2 and 4 as well as 3 and 5
  // coincide, so the two panels are neighbours although they share no index.
  ASSERT_EQ(mesh->GenerateAdjacency(0.01f, adjacency), S_OK);
  ASSERT_EQ(gfx::ComputeNormals(*mesh, adjacency.data()), S_OK);
  // Brings faces 0 and 2 together as subset 0 and faces 1 and 3 as subset 1, which leaves one
  // attribute table entry for each. Adjacency is indexed by face and fits the order before the
  // sort, so the normals are computed first.
  ASSERT_EQ(mesh->OptimizeInplace(gfx::meshopt::AttrSort, adjacency.data(), nullptr, nullptr, nullptr), S_OK);
  ASSERT_EQ(mesh->GetAttributeTable().size(), 2u);
  for (std::uint32_t v = 0; v < mesh->GetNumVertices(); ++v) {
    // Face 0,1,2 has the edges (0,2,0) and (1,0,0) from its first corner. Their cross product is
    // (0,0,-2), so the unit normal points to -z, towards the camera used below.
    const Vec3 n = mesh->Data().Normal(v);
    EXPECT_NEAR(n.z, -1.0f, 1e-5f);  // clockwise seen from -z
  }

  // Camera at z = -5 looking at the panels; clockwise front faces, back faces culled.
  device_->SetTransform(gpu::TransformState::World, Matrix{});
  device_->SetTransform(gpu::TransformState::View, gfx::MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}));
  device_->SetTransform(gpu::TransformState::Projection, gfx::MatrixPerspectiveFovLH(gfx::Pi / 4, 1, 1, 100));
  device_->SetRenderState(gpu::RenderState::Lighting, 0);
  device_->SetRenderState(gpu::RenderState::ZEnable, 0);
  // Drops the counter-clockwise faces. A loader or sort that flipped the winding would make the
  // panels disappear and fail the white pixel checks.
  device_->SetRenderState(gpu::RenderState::CullMode, std::uint32_t(gpu::CullMode::Ccw));
  device_->SetTexture(0, nullptr);
  device_->SetTextureStageState(0, gpu::TextureStageState::ColorOp,
                                std::uint32_t(gpu::TextureOp::SelectArg1));
  device_->SetTextureStageState(0, gpu::TextureStageState::ColorArg1, gpu::ta::Diffuse);
  device_->Clear(0, nullptr, gpu::clear::Target, 0xFF000000, 1, 0);
  ASSERT_EQ(device_->BeginScene(), S_OK);
  ASSERT_EQ(mesh->DrawSubset(1), S_OK);
  device_->EndScene();
  // With a 45 degree field of view and the panels 5 units away, one unit covers 32 / (5 * tan
  // 22.5) pixels, about 15. Six pixels to either side of the middle are therefore well inside a
  // panel.
  const unsigned middle = Size / 2;
  EXPECT_LE(Distance(Pixel(middle - 6, middle), 0xFF000000), 2);  // left panel (subset 0) not drawn
  EXPECT_LE(Distance(Pixel(middle + 6, middle), 0xFFFFFFFF), 2);  // right panel drawn, unlit white
  // Wipes the right panel from the first pass, so that the black pixel checked last proves that
  // subset 0 did not draw it.
  device_->Clear(0, nullptr, gpu::clear::Target, 0xFF000000, 1, 0);
  ASSERT_EQ(device_->BeginScene(), S_OK);
  ASSERT_EQ(mesh->DrawSubset(0), S_OK);
  ASSERT_EQ(mesh->DrawSubset(7), S_OK);  // no such subset: nothing
  device_->EndScene();
  EXPECT_LE(Distance(Pixel(middle - 6, middle), 0xFFFFFFFF), 2);
  EXPECT_LE(Distance(Pixel(middle + 6, middle), 0xFF000000), 2);
}

TEST_F(GfxDevice, ShapesAndLocksReachTheDevice) {
  std::unique_ptr<gfx::Mesh> sphere, box, teapot;
  ASSERT_EQ(gfx::CreateSphere(*device_, 1, 16, 8, sphere), S_OK);
  ASSERT_EQ(gfx::CreateBox(*device_, 1, 2, 3, box), S_OK);
  ASSERT_EQ(gfx::CreateTeapot(*device_, teapot), S_OK);
  // 16 slices and 8 stacks: each pole cap has 16 triangles and each of the 6 rings between them
  // has 32, so 32 + 192 = 224.
  EXPECT_EQ(sphere->GetNumFaces(), 2u * 16 * 7);
  EXPECT_EQ(box->GetNumFaces(), 12u);
  EXPECT_GT(teapot->GetNumFaces(), 1000u);
  EXPECT_EQ(sphere->GetVertexBuffer()->GetPool(), gpu::Pool::Managed);
  std::unique_ptr<gfx::Mesh> bad;
  // One slice and one stack cannot enclose a volume, so the request is refused.
  EXPECT_TRUE(Failed(gfx::CreateSphere(*device_, 1, 1, 1, bad)));

  // Writing texture coordinates through a lock, as the engine does for its shapes.
  std::unique_ptr<gfx::Mesh> textured;
  // The clone is needed for its layout, in which the texture coordinates follow position and
  // normal in each vertex.
  ASSERT_EQ(box->CloneMeshFvf(gfx::meshopt::Managed, gfx::FvfMeshVertex, *device_, textured), S_OK);
  void* bits = nullptr;
  ASSERT_EQ(textured->LockVertexBuffer(0, &bits), S_OK);
  // The refused lock must also leave bits untouched, because the next statement writes through the
  // pointer from the first lock.
  EXPECT_TRUE(Failed(textured->LockVertexBuffer(0, &bits)));  // already locked
  auto* floats = static_cast<float*>(bits);
  // Floats 0 to 2 are the position and 3 to 5 the normal, so u is float 6, at byte 24, which is
  // the offset read back below.
  floats[6] = 0.25f;  // u of vertex 0
  ASSERT_EQ(textured->UnlockVertexBuffer(), S_OK);
  void* deviceBits = nullptr;
  // Reads the device's own vertex buffer rather than the mesh, which shows that the unlock has
  // passed the change on.
  ASSERT_EQ(textured->GetVertexBuffer()->Lock(0, 0, &deviceBits, gpu::lock::ReadOnly), S_OK);
  float u = 0;
  std::memcpy(&u, static_cast<std::uint8_t*>(deviceBits) + 24, 4);
  textured->GetVertexBuffer()->Unlock();
  EXPECT_EQ(u, 0.25f);
  // 16-bit index locks give 16-bit values.
  ASSERT_EQ(textured->LockIndexBuffer(gpu::lock::ReadOnly, &bits), S_OK);
  const auto* narrow = static_cast<const std::uint16_t*>(bits);
  // If the lock exposed 32-bit values, this 16-bit element would be one half of index 1 and not
  // index 2.
  EXPECT_EQ(narrow[2], textured->Data().indices[2]);
  ASSERT_EQ(textured->UnlockIndexBuffer(), S_OK);
  EXPECT_EQ(textured->GetIndexBuffer()->GetFormat(), gpu::fmt::Index16);
}
