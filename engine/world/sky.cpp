// The sky box: its cube and sprite-strip buffers and the drawing of one face.
#include "engine/world/sky.h"

#include "engine/frame/vyr.h"
#include "engine/graphics/vertex_buffer.h"
#include "platform/gfx/math.h"
#include "platform/gpu/device.h"

namespace gpu = platform::gpu;
namespace gfx = platform::gfx;

namespace {

// One inward-facing side of the cube. The corner order matters twice: it forms the two-triangle
// strip and pairs each corner with the CornerUV entry of the same index.
struct FaceSpec {
  Vec3 normal;
  Vec3 corners[4];  // in strip order, with (u, v) = (0,0), (1,0), (0,1), (1,1)
};

constexpr float S = vyrSkyBox::HalfSize;
// The position in this table is the face number used by SetFaceTextures and DrawFace: 0 is the
// side at z = +S, 1 the floor at y = -S, 3 the ceiling at y = +S.
const FaceSpec Faces[vyrSkyBox::FaceCount] = {
    {{0, 0, -1}, {{-S, S, S}, {S, S, S}, {-S, -S, S}, {S, -S, S}}},
    {{0, 1, 0}, {{-S, -S, S}, {S, -S, S}, {-S, -S, -S}, {S, -S, -S}}},
    {{0, 0, 1}, {{S, S, -S}, {-S, S, -S}, {S, -S, -S}, {-S, -S, -S}}},
    {{0, -1, 0}, {{-S, S, -S}, {S, S, -S}, {-S, S, S}, {S, S, S}}},
    {{1, 0, 0}, {{-S, S, -S}, {-S, S, S}, {-S, -S, -S}, {-S, -S, S}}},
    {{-1, 0, 0}, {{S, S, S}, {S, S, -S}, {S, -S, S}, {S, -S, -S}}},
};
constexpr float CornerUV[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

}  // namespace

void vyrSkyBox::BuildCube(QuadVertex* out) {
  for (int f = 0; f < FaceCount; ++f) {
    for (int c = 0; c < 4; ++c) {
      // Face f owns vertices f * 4 to f * 4 + 3, so face 2 fills 8 to 11; DrawFace relies on this
      // layout for its start vertex.
      QuadVertex& v = out[f * 4 + c];
      v.x = Faces[f].corners[c].x;
      v.y = Faces[f].corners[c].y;
      v.z = Faces[f].corners[c].z;
      v.nx = Faces[f].normal.x;
      v.ny = Faces[f].normal.y;
      v.nz = Faces[f].normal.z;
      v.color = 0xFFFFFFFFu;
      v.u = CornerUV[c][0];
      v.v = CornerUV[c][1];
    }
  }
}

vyrSkyBox::vyrSkyBox(VYR* app)
    : app_(app), cube_(std::make_unique<VertexBuffer>(app)), sprites_(std::make_unique<VertexBuffer>(app)) {
  Rebuild();
}

vyrSkyBox::~vyrSkyBox() = default;

bool vyrSkyBox::Rebuild() {
  halfWidth_ = app_ ? app_->GetWidth() * 0.5f : 0.0f;
  halfHeight_ = app_ ? app_->GetHeight() * 0.5f : 0.0f;
  // After Release both pointers are null and are not created again here, so Rebuild then only
  // updates the half sizes and returns false.
  if (!cube_ || !sprites_) return false;
  QuadVertex cube[FaceCount * 4];
  BuildCube(cube);
  const bool cubeMade = cube_->Create(FaceCount * 4, 12, cube);

  // Four 150 x 150 quads, one quarter of the sprite texture each.
  QuadVertex sprites[16];
  for (int q = 0; q < 4; ++q) {
    // For q = 2 the quad spans x 300 to 450 and u 0.5 to 0.75.
    const float left = static_cast<float>(q) * 150.0f, u0 = static_cast<float>(q) * 0.25f;
    const float xs[4] = {left, left + 150.0f, left, left + 150.0f};
    const float ys[4] = {150.0f, 150.0f, 0.0f, 0.0f};
    const float us[4] = {u0, u0 + 0.25f, u0, u0 + 0.25f};
    const float vs[4] = {0, 0, 1, 1};
    for (int c = 0; c < 4; ++c) {
      QuadVertex& v = sprites[q * 4 + c];
      v.x = xs[c];
      v.y = ys[c];
      v.u = us[c];
      v.v = vs[c];
    }
  }
  const bool spritesMade = sprites_->Create(16, 2, sprites);
  // Both buffers are attempted even when the first one fails.
  return cubeMade && spritesMade;
}

void vyrSkyBox::SetFaceTextures(const int (&textures)[FaceCount]) {
  for (int i = 0; i < FaceCount; ++i) faces_[i] = textures[i];
}

void vyrSkyBox::SetFaceTexture(int face, int texture) {
  if (face >= 0 && face < FaceCount) faces_[face] = texture;
}

// Gives -1 for a face out of range, which is also the value of a face that was never assigned.
int vyrSkyBox::GetFaceTexture(int face) const {
  return face >= 0 && face < FaceCount ? faces_[face] : -1;
}

void vyrSkyBox::FollowCamera(float x, float y, float z) {
  world_ = gfx::MatrixTranslation(x, y, z);
}

void vyrSkyBox::DrawFace(int face) {
  if (face < 0 || face >= FaceCount || !app_ || !cube_) return;
  gpu::Device* d = app_->GetDevice();
  if (!d) return;
  // The rotation applies before the translation, so the cube turns about its own centre; swapped,
  // it would swing around the world origin.
  app_->SetWorld(gfx::MatrixRotationY(angle_) * world_);
  d->SetRenderState(gpu::RenderState::AlphaBlendEnable, 0);
  d->SetRenderState(gpu::RenderState::Lighting, 0);
  // The cube reaches only 2 units from its centre, so written depth would hide nearly the whole
  // scene. Draw the sky before the scene.
  d->SetRenderState(gpu::RenderState::ZWriteEnable, 0);
  const auto clamp = static_cast<std::uint32_t>(gpu::TextureAddress::Clamp);
  const auto linear = static_cast<std::uint32_t>(gpu::TextureFilter::Linear);
  // With wrapping, linear filtering would blend in the opposite edge of the texture and show seams
  // between faces.
  d->SetSamplerState(0, gpu::SamplerState::AddressU, clamp);
  d->SetSamplerState(0, gpu::SamplerState::AddressV, clamp);
  d->SetSamplerState(0, gpu::SamplerState::MinFilter, linear);
  d->SetSamplerState(0, gpu::SamplerState::MagFilter, linear);

  cube_->SetTexture(faces_[face]);
  cube_->Draw(static_cast<std::uint32_t>(face) * 4, 2);

  // From here on fixed values are set, not the caller's earlier ones: blending, for example, is on
  // afterwards even if it was off before.
  app_->SetDefaultFilters(0);
  const auto wrap = static_cast<std::uint32_t>(gpu::TextureAddress::Wrap);
  d->SetSamplerState(0, gpu::SamplerState::AddressU, wrap);
  d->SetSamplerState(0, gpu::SamplerState::AddressV, wrap);
  d->SetRenderState(gpu::RenderState::ZWriteEnable, 1);
  d->SetRenderState(gpu::RenderState::Lighting, 1);
  d->SetRenderState(gpu::RenderState::AlphaBlendEnable, 1);
}

// Keeps the buffer objects, so Rebuild can fill them again, unlike Release.
void vyrSkyBox::Invalidate() {
  if (cube_) cube_->Invalidate();
  if (sprites_) sprites_->Invalidate();
}

void vyrSkyBox::Release() {
  cube_.reset();
  sprites_.reset();
}
