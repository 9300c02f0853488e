// Drawing of the world objects with the engine's meshes, quads, camera and texture pool.
#include "game/app/world_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/frame/vyr.h"
#include "engine/graphics/math.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/vertex_buffer.h"
#include "engine/world/sky.h"
#include "game/app/game_state.h"
#include "game/episode/episode.h"
#include "game/world/asset_names.h"
#include "game/world/particles.h"

namespace gpu = platform::gpu;

namespace {

// A tracer is 12 units long and 0.75 wide, its texture running along its length; the projectiles
// turn it to lie along z.
constexpr float TracerHalfLength = 6.0f;
constexpr float TracerHalfWidth = 0.375f;
constexpr float FlashHalfSize = 1.0f;
// Smoke quads are 5 x 5 before their size scales them; explosions 20 x 20.
constexpr float SmokeQuadSize = 5.0f;
constexpr float ExplosionSize = 20.0f;
// The floor strip: 3000 units across, 100 along, the floor texture repeated 75 times across and
// twice along.
constexpr float GroundHalfWidth = 1500.0f;
constexpr float GroundStripLength = 100.0f;
constexpr float GroundRepeatAcross = 75.0f;
constexpr float GroundRepeatAlong = 2.0f;
constexpr int GroundStrips = 30;
// The sky box's face that shows the mission's sky.
constexpr int SkyFace = 2;
// Smoke particle pictures by the particles' texture number.
constexpr const char* SmokeTextures[3] = {asset::SmokeTexture, asset::Smoke2Texture, asset::FireTexture};
constexpr std::uint32_t ExplosionKey = 0xFF000000u;
constexpr int SmokeMipLevels = 3;
constexpr int ExplosionMipLevels = 9;
constexpr int SkinMipLevels = 3;
// A far enemy wears a glint that keeps it this many units across per unit of distance (about 15
// pixels at 1080 lines), from this distance on; nearer, its own shape reads.
constexpr float GlintPerDistance = 0.012f;
constexpr float GlintFrom = 250.0f;

// Four strip corners (x, y, z, u, v) into a created buffer.
std::unique_ptr<VertexBuffer> MakeQuad(VYR& app, const float (&corners)[4][5]) {
  QuadVertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].x = corners[i][0];
    v[i].y = corners[i][1];
    v[i].z = corners[i][2];
    v[i].u = corners[i][3];
    v[i].v = corners[i][4];
  }
  auto buffer = std::make_unique<VertexBuffer>(&app);
  if (!buffer->Create(4, 2, v)) return nullptr;
  return buffer;
}

std::unique_ptr<VertexBuffer> UprightQuad(VYR& app, float halfWidth, float halfHeight) {
  const float c[4][5] = {{-halfWidth, halfHeight, 0, 0, 0},
                         {halfWidth, halfHeight, 0, 1, 0},
                         {-halfWidth, -halfHeight, 0, 0, 1},
                         {halfWidth, -halfHeight, 0, 1, 1}};
  return MakeQuad(app, c);
}

std::unique_ptr<VertexBuffer> FlatQuad(VYR& app, float halfWidth, float halfLength, float repeatAcross,
                                       float repeatAlong) {
  const float c[4][5] = {{-halfWidth, 0, -halfLength, 0, 0},
                         {halfWidth, 0, -halfLength, repeatAcross, 0},
                         {-halfWidth, 0, halfLength, 0, repeatAlong},
                         {halfWidth, 0, halfLength, repeatAcross, repeatAlong}};
  return MakeQuad(app, c);
}

}  // namespace

EngineWorldRenderer::EngineWorldRenderer(VYR& app, int fogMode) : app_(app), fogMode_(fogMode) {
  // The upright quad stands in the x-y plane; the flat one is the same quad turned to lie in x-z.
  uprightBullet_ = UprightQuad(app, TracerHalfLength, TracerHalfWidth);
  flatBullet_ = FlatQuad(app, TracerHalfLength, TracerHalfWidth, 1.0f, 1.0f);
  flash_ = UprightQuad(app, FlashHalfSize, FlashHalfSize);
  ground_ = FlatQuad(app, GroundHalfWidth, GroundStripLength * 0.5f, GroundRepeatAcross, GroundRepeatAlong);
}

EngineWorldRenderer::~EngineWorldRenderer() = default;

void ApplyMissionFog(VYR& engine, const Mission& m, int fogMode) {
  if (fogMode == PixelFog) {
    engine.SetFog(true, m.fogColor, 1.0f, 1000.0f, m.fogDensity,
                  static_cast<std::uint32_t>(gpu::FogMode::Linear));
  } else if (fogMode == VertexFog) {
    engine.SetVertexFog(m.fogColor, 1.0f, 1000.0f, m.fogDensity);
  }
}

namespace {

// The faces of a closed model that turn away from the camera lie behind its own front faces, so they
// are culled: a landmark near the camera fills much of the screen. Open models keep both sides.
Culling BackFacesOf(const vyrMesh* model) {
  if (!model) return Culling::None;
  switch (model->GetClosedWinding()) {
    case vyrMesh::Winding::Clockwise:
      return Culling::CounterClockwise;
    case vyrMesh::Winding::CounterClockwise:
      return Culling::Clockwise;
    default:
      return Culling::None;
  }
}

ModelBox BoxOf(const vyrMesh* model) {
  const vyrMesh::Vertices vertices = model ? model->GetVertices() : vyrMesh::Vertices{};
  if (!vertices.present) return ModelBox{};
  return BoxOfPositions(vertices.data, vertices.count, vertices.stride);
}

}  // namespace

vyrMesh* EngineWorldRenderer::Model(std::unique_ptr<vyrMesh>& slot, bool& tried, const char* path) {
  if (!tried) {
    tried = true;
    auto mesh = std::make_unique<vyrMesh>(&app_);
    if (mesh->Load(path, asset::TexturePath)) {
      slot = std::move(mesh);
    } else {
      app_.Item("Model not drawn, it could not be loaded: " + EscapeHtml(path));
    }
  }
  return slot.get();
}

int EngineWorldRenderer::Texture(int& slot, const char* path) {
  if (slot < 0 && app_.GetDevice()) slot = app_.LoadTexture(path);
  return slot;
}

int EngineWorldRenderer::Texture(int& slot, const char* path, std::uint32_t colourKey, int mipLevels) {
  if (slot < 0 && app_.GetDevice()) slot = app_.LoadTexture(path, colourKey, mipLevels);
  return slot;
}

void EngineWorldRenderer::DrawQuad(VertexBuffer& buffer, int texture, const Matrix& world) {
  app_.SetVertexFormat(QuadVertexFormat);
  app_.SetWorld(world);
  buffer.SetTexture(texture);
  buffer.Draw();
  ++drawn_;
}

void EngineWorldRenderer::RestoreFog() {
  Mission fog;
  fog.fogColor = fogColour_;
  fog.fogDensity = fogDensity_;
  ApplyMissionFog(app_, fog, fogMode_);
}

void EngineWorldRenderer::LoadMission(const Mission& mission) {
  fogColour_ = mission.fogColor;
  fogDensity_ = mission.fogDensity;
  if (!app_.GetDevice()) return;
  if (!mission.skyTexture.empty()) {
    sky_ = std::make_unique<vyrSkyBox>(&app_);
    sky_->SetFaceTexture(SkyFace, app_.LoadTexture(mission.skyTexture.c_str(), 0, 1));
  }
  if (!mission.floorTexture.empty()) groundTexture_ = app_.LoadTexture(mission.floorTexture.c_str(), 0, 9);
  if (!mission.chopperSkin.empty())
    skinTexture_ = app_.LoadTexture(mission.chopperSkin.c_str(), 0, SkinMipLevels);
  landmarkPath_ = mission.landmarkModel;
  landmarkTried_ = landmarkPath_.empty();
  // A mission whose landmark is not named or does not load shows none, not the one before it.
  landmark_.reset();

  // Everything the flight will draw is loaded now, while the loading screen shows, rather than in
  // the middle of play when it first appears.
  landmarkBackFaces_ = BackFacesOf(Model(landmark_, landmarkTried_, landmarkPath_.c_str()));
  landmarkBox_ = BoxOf(landmark_.get());
  if (landmarkBackFaces_ != Culling::None)
    app_.Item("The landmark model is closed: the faces it turns away are not drawn.");
  Model(helicopter_, helicopterTried_, asset::HelicopterModel);
  Model(missile_, missileTried_, asset::MissileModel);
  for (const EnemyPlacement& p : mission.enemies) {
    if (p.type < 0 || p.type >= static_cast<int>(enemies_.size())) continue;
    const auto k = static_cast<std::size_t>(p.type);
    Model(enemies_[k], enemiesTried_[k], asset::EnemyModels[k]);
  }
  Texture(bulletTexture_, asset::BulletTexture);
  Texture(flashTexture_, asset::MuzzleFlash);
  for (std::size_t k = 0; k < smokeTextures_.size(); ++k)
    Texture(smokeTextures_[k], SmokeTextures[k], 0, SmokeMipLevels);
  for (std::size_t k = 0; k < explosionTextures_.size(); ++k)
    Texture(explosionTextures_[k], asset::ExplosionTextures[k], ExplosionKey, ExplosionMipLevels);
}

void EngineWorldRenderer::DrawSky(const Vec3& eye) {
  if (!app_.GetDevice() || !sky_) return;
  SetLighting(false);
  SetCulling(Culling::None);
  sky_->FollowCamera(eye.x, eye.y, eye.z);
  // The sky lies at the far end of the depth range, behind everything: drawn after the ground and the
  // landmarks it is shaded only where they leave it uncovered.
  gpu::Viewport viewport;
  const bool placed = app_.GetViewport(viewport);
  if (placed) {
    gpu::Viewport far = viewport;
    far.minZ = far.maxZ = 1.0f;
    app_.SetViewport(far);
  }
  sky_->DrawFace(SkyFace);
  if (placed) app_.SetViewport(viewport);
}

void EngineWorldRenderer::DrawGround(float helicopterZ, float altitude) {
  if (!ground_ || groundTexture_ < 0) return;
  // Thirty strips of 100 units from just behind the helicopter forward.
  const int first = static_cast<int>(std::trunc(std::fabs(helicopterZ + 20.0f) * 0.01f));
  // The sky face leaves lighting on; the floor quad's normal is not meant for the light above, so
  // the floor is drawn unlit in its texture's colours (and fogged). Both sides are drawn.
  SetLighting(false);
  SetCulling(Culling::None);
  for (int i = first; i < first + GroundStrips; ++i) {
    DrawQuad(
        *ground_, groundTexture_,
        platform::gfx::MatrixTranslation(0, altitude - 5.0f, -GroundStripLength * static_cast<float>(i)));
  }
}

void EngineWorldRenderer::DrawLandmark(const Vec3& position, float scale, float rotation, float opacity) {
  if (opacity <= 0.0f) return;
  vyrMesh* mesh = Model(landmark_, landmarkTried_, landmarkPath_.c_str());
  if (!mesh) return;
  // A mirrored landmark shows the other side of its faces.
  Culling culling = landmarkBackFaces_;
  if (scale < 0 && culling != Culling::None)
    culling = culling == Culling::Clockwise ? Culling::CounterClockwise : Culling::Clockwise;
  SetCulling(culling);
  app_.SetWorld(platform::gfx::MatrixScaling(scale, scale, scale) * platform::gfx::MatrixRotationY(rotation) *
                platform::gfx::MatrixTranslation(position.x, position.y, position.z));
  // A faded landmark is blended with its materials' alpha scaled and leaves the depth buffer as it
  // was, so it hides nothing drawn after it.
  const bool faded = opacity < 1.0f && app_.GetDevice();
  if (faded) app_.SetDepthWrite(false);
  mesh->Draw(std::min(opacity, 1.0f));
  if (faded) app_.SetDepthWrite(true);
  ++drawn_;
}

void EngineWorldRenderer::Prewarm(const Vec3& at) {
  if (!app_.GetDevice()) return;
  const int drawn = drawn_;
  const Matrix place = platform::gfx::MatrixTranslation(at.x, at.y, at.z - 30.0f);
  // As the world's frame draws them: enemies and missiles lit, in both windings ...
  SetWorldLighting();
  for (std::size_t k = 0; k < enemies_.size(); ++k) {
    if (!enemies_[k]) continue;
    for (const Culling culling : {Culling::Clockwise, Culling::CounterClockwise}) {
      SetCulling(culling);
      DrawEnemy(static_cast<int>(k), place);
    }
  }
  SetCulling(Culling::CounterClockwise);
  DrawMissile(place);
  // ... tracers, the muzzle flash and the helicopter unlit ...
  SetLighting(false);
  SetCulling(Culling::None);
  DrawBullet(true, place);
  DrawBullet(false, place);
  DrawMuzzleFlash(place);
  for (int i = 0; i < HelicopterSubsetCount(); ++i) DrawHelicopterSubset(i, place);
  // ... and the particles of every picture, flat and upright.
  constexpr ArgbColor Half = 0x80FFFFFFu;
  for (const bool flat : {true, false}) {
    BeginParticles(flat);
    for (int t = 0; t < static_cast<int>(smokeTextures_.size()); ++t) DrawSmoke(t, Half, place);
    for (int t = 0; t < static_cast<int>(explosionTextures_.size()); ++t)
      DrawExplosion(FirstExplosionTexture + t, 0, Half, 0, at);
    EndParticles(flat);
  }
  drawn_ = drawn;
}

void EngineWorldRenderer::SetCulling(Culling culling) {
  gpu::CullMode mode = gpu::CullMode::None;
  if (culling == Culling::Clockwise) mode = gpu::CullMode::Cw;
  if (culling == Culling::CounterClockwise) mode = gpu::CullMode::Ccw;
  app_.SetCullMode(static_cast<std::uint32_t>(mode));
}

void EngineWorldRenderer::SetLighting(bool on) {
  if (app_.GetDevice()) app_.SetLightingEnabled(on);
}

void EngineWorldRenderer::SetWorldLighting() {
  app_.SetLighting(true, 0xFF000000u);
  // A white light from straight above that also lights every face with its full ambient colour.
  gpu::Light light;
  light.type = gpu::LightType::Directional;
  light.diffuse = ColorValue{1, 1, 1, 0};
  light.specular = ColorValue{0, 0, 0, 0};
  light.ambient = ColorValue{1, 1, 1, 0};
  light.position = Vec3{0, 50, 0};
  light.direction = Vec3{0, -1, 0};
  light.range = 100;
  light.falloff = 10;
  light.attenuation0 = 1;
  light.theta = light.phi = std::numbers::pi_v<float>;
  app_.PlaceLight(0, light);
  app_.EnableLight(0, true);
}

bool EngineWorldRenderer::IsVisible(const Vec3& position) {
  return app_.vyrCamera::IsVisible(position);
}

bool EngineWorldRenderer::HelicopterLoaded() {
  return Model(helicopter_, helicopterTried_, asset::HelicopterModel) != nullptr;
}

int EngineWorldRenderer::HelicopterSubsetCount() {
  return HelicopterLoaded() ? helicopter_->GetMaterialCount() : 0;
}

void EngineWorldRenderer::DrawHelicopterSubset(int subset, const Matrix& world) {
  if (!HelicopterLoaded() || subset < 0 || subset >= helicopter_->GetMaterialCount()) return;
  if (!app_.GetDevice()) return;
  // One material and its part of the model; the whole model when it has a single material.
  // The first material wears the mission's skin in place of the model's own texture.
  Material material = helicopter_->GetMaterials()[static_cast<std::size_t>(subset)];
  if (subset == 0 && skinTexture_ >= 0) material.textures[0] = skinTexture_;
  app_.SetWorld(world);
  app_.SetVertexFormat(MeshVertexFormat);
  ApplyMaterial(TargetOf(&app_), material);
  helicopter_->DrawSubset(static_cast<std::uint32_t>(subset));
  ++drawn_;
}

int EngineWorldRenderer::HelicopterFaceCount() {
  return HelicopterLoaded() ? static_cast<int>(helicopter_->GetFaceCount()) : 0;
}

void EngineWorldRenderer::DrawMuzzleFlash(const Matrix& world) {
  if (flash_) DrawQuad(*flash_, Texture(flashTexture_, asset::MuzzleFlash), world);
}

void EngineWorldRenderer::DrawEnemy(int kind, const Matrix& world) {
  if (kind < 0 || kind >= static_cast<int>(enemies_.size())) return;
  const auto k = static_cast<std::size_t>(kind);
  vyrMesh* mesh = Model(enemies_[k], enemiesTried_[k], asset::EnemyModels[k]);
  if (!mesh) return;
  app_.SetWorld(world);
  mesh->Draw();
  ++drawn_;
  DrawGlint(Vec3{world.m[3][0], world.m[3][1], world.m[3][2]});
}

// Added light: the glow of tracers and glints brightens what lies behind it, in fog too, and hides
// nothing.
void EngineWorldRenderer::BeginGlow() {
  if (!app_.GetDevice()) return;
  SetLighting(false);
  app_.SetFog(false, 0, 0, 0, 0, 0);
  app_.SetDepthWrite(false);
  app_.SetAdditiveBlend(true);
}

void EngineWorldRenderer::EndGlow(bool lit) {
  if (!app_.GetDevice()) return;
  app_.SetAdditiveBlend(false);
  app_.SetDepthWrite(true);
  RestoreFog();
  SetLighting(lit);
}

// A far enemy is a few pixels of fogged model: a small glint over it, as big on the screen at any
// distance, shows where it flies.
void EngineWorldRenderer::DrawGlint(const Vec3& at) {
  if (!flash_ || !app_.GetDevice()) return;
  const Vec3& eye = app_.GetPosition();
  const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
  const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (distance < GlintFrom) return;
  // The flash quad is 2 units across.
  const float scale = distance * GlintPerDistance * 0.5f;
  BeginGlow();
  SetCulling(Culling::None);
  DrawQuad(*flash_, Texture(flashTexture_, asset::MuzzleFlash),
           platform::gfx::MatrixScaling(scale, scale, 1) * app_.MakeBillboard(at));
  EndGlow(true);
}

void EngineWorldRenderer::DrawBullet(bool flat, const Matrix& world) {
  VertexBuffer* quad = flat ? flatBullet_.get() : uprightBullet_.get();
  if (!quad) return;
  BeginGlow();
  DrawQuad(*quad, Texture(bulletTexture_, asset::BulletTexture), world);
  EndGlow(false);
}

void EngineWorldRenderer::DrawMissile(const Matrix& world) {
  vyrMesh* mesh = Model(missile_, missileTried_, asset::MissileModel);
  if (!mesh) return;
  app_.SetWorld(world);
  mesh->Draw();
  ++drawn_;
}

void EngineWorldRenderer::BeginParticles(bool flat) {
  app_.SetVertexFormat(QuadVertexFormat);
  SetCulling(Culling::None);
  SetLighting(false);
  if (!flat) {
    if (app_.GetDevice()) app_.SetFog(false, 0, 0, 0, 0, 0);
  }
  particleTexture_ = -1;
  particleBatch_.clear();
  pending_.clear();
  // The view and the screen stay as they are for the whole pass: each puff's pixels are measured
  // against them.
  gpu::Viewport viewport;
  const bool known = app_.GetViewport(viewport);
  particleScreenWidth_ = known ? static_cast<float>(viewport.width) : app_.GetWidth();
  particleScreenHeight_ = known ? static_cast<float>(viewport.height) : app_.GetHeight();
  particleViewProjection_ = app_.vyrCamera::GetViewProjection();
}

void EngineWorldRenderer::DrawSmoke(int texture, ArgbColor colour, const Matrix& world) {
  const int index = texture >= 0 && texture < 3 ? texture : 0;
  static constexpr float Uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  AddParticle(
      Texture(smokeTextures_[static_cast<std::size_t>(index)], SmokeTextures[index], 0, SmokeMipLevels),
      colour, platform::gfx::MatrixScaling(SmokeQuadSize, SmokeQuadSize, 1) * world, Uv, true);
}

void EngineWorldRenderer::DrawExplosion(int texture, int frame, ArgbColor colour, float rotation,
                                        const Vec3& position) {
  const int sheet = std::clamp(texture - FirstExplosionTexture, 0, 3);
  const int cell = std::clamp(frame, 0, 15);
  const float u0 = static_cast<float>(cell % 4) * 0.25f, v0 = static_cast<float>(cell / 4) * 0.25f;
  const float uv[4][2] = {{u0, v0}, {u0 + 0.25f, v0}, {u0, v0 + 0.25f}, {u0 + 0.25f, v0 + 0.25f}};
  const Matrix world = platform::gfx::MatrixScaling(ExplosionSize, ExplosionSize, 1) *
                       platform::gfx::MatrixRotationZ(rotation) * app_.MakeBillboard(position);
  AddParticle(Texture(explosionTextures_[static_cast<std::size_t>(sheet)], asset::ExplosionTextures[sheet],
                      ExplosionKey, ExplosionMipLevels),
              colour, world, uv, false);
}

namespace {

// The pixels a quad covers on a screen of `width` x `height`: its corners (in strip order) taken
// through the view and projection, the part in front of the eye and within the screen's edges kept.
float CoveredPixels(const QuadVertex (&strip)[4], const Matrix& viewProjection, float width, float height) {
  struct Clip {
    float x, y, w;
  };
  // Around the quad: corners 0, 1, 3, 2. Clipping against five planes adds at most one corner each.
  constexpr int MaxCorners = 4 + 5;
  Clip polygon[MaxCorners], next[MaxCorners];
  int count = 0;
  for (const int i : {0, 1, 3, 2}) {
    const Vec4 c = platform::gfx::Vec3Transform(Vec3{strip[i].x, strip[i].y, strip[i].z}, viewProjection);
    polygon[count++] = Clip{c.x, c.y, c.w};
  }
  // In front of the eye (w above a small near limit), and -w <= x, y <= w.
  const auto distance = [](const Clip& c, int plane) {
    switch (plane) {
      case 0:
        return c.w - 0.01f;
      case 1:
        return c.w - c.x;
      case 2:
        return c.w + c.x;
      case 3:
        return c.w - c.y;
      default:
        return c.w + c.y;
    }
  };
  for (int plane = 0; plane < 5 && count > 0; ++plane) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      const Clip& a = polygon[i];
      const Clip& b = polygon[(i + 1) % count];
      const float da = distance(a, plane), db = distance(b, plane);
      if (da >= 0) next[kept++] = a;
      if ((da >= 0) != (db >= 0) && kept < MaxCorners) {
        const float t = da / (da - db);
        next[kept++] = Clip{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.w + t * (b.w - a.w)};
      }
    }
    count = kept;
    std::copy(next, next + count, polygon);
  }
  if (count < 3) return 0;
  float twice = 0;
  for (int i = 0; i < count; ++i) {
    const Clip& a = polygon[i];
    const Clip& b = polygon[(i + 1) % count];
    twice += (a.x / a.w) * (b.y / b.w) - (b.x / b.w) * (a.y / a.w);
  }
  return std::fabs(twice) * 0.5f * (width * 0.5f) * (height * 0.5f);
}

}  // namespace

// Particles are unit quads placed by their own matrices. Their corners are placed here and kept until
// the pass ends, so that every run of particles with one texture is one draw; the order of the
// particles, and so their blending, stays as given.
void EngineWorldRenderer::AddParticle(int texture, ArgbColor colour, const Matrix& world,
                                      const float (&uv)[4][2], bool smoke) {
  static constexpr float Corners[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
  QuadVertex v[4];
  for (int i = 0; i < 4; ++i) {
    const Vec3 at = platform::gfx::Vec3TransformCoord(Vec3{Corners[i][0], Corners[i][1], 0}, world);
    v[i].x = at.x;
    v[i].y = at.y;
    v[i].z = at.z;
    v[i].color = colour;
    v[i].u = uv[i][0];
    v[i].v = uv[i][1];
  }
  PendingParticle& p = pending_.emplace_back();
  // Two triangles with the strip's corner order.
  int n = 0;
  for (const int k : {0, 1, 2, 2, 1, 3}) p.corners[n++] = v[k];
  p.texture = texture;
  p.alpha = static_cast<std::uint8_t>(colour >> 24);
  p.smoke = smoke;
  p.pixels = CoveredPixels(v, particleViewProjection_, particleScreenWidth_, particleScreenHeight_);
}

// Many large smoke puffs over the same pixels make the slowest frames: when the pass would cover more
// than its budget of screens, the faintest puffs (the largest first among equally faint ones) are left
// out until it fits. They are the ones that change the picture least.
void EngineWorldRenderer::KeepParticlesInBudget() {
  const float budget = ParticleScreens * particleScreenWidth_ * particleScreenHeight_;
  float covered = 0;
  for (const PendingParticle& p : pending_) covered += p.pixels;
  if (covered <= budget) return;
  dropOrder_.clear();
  for (std::size_t i = 0; i < pending_.size(); ++i)
    if (pending_[i].smoke) dropOrder_.push_back(i);
  std::sort(dropOrder_.begin(), dropOrder_.end(), [this](std::size_t a, std::size_t b) {
    const PendingParticle &p = pending_[a], &q = pending_[b];
    if (p.alpha != q.alpha) return p.alpha < q.alpha;
    if (p.pixels != q.pixels) return p.pixels > q.pixels;
    return a < b;
  });
  for (const std::size_t i : dropOrder_) {
    if (covered <= budget) break;
    pending_[i].kept = false;
    covered -= pending_[i].pixels;
  }
}

void EngineWorldRenderer::FlushParticles() {
  KeepParticlesInBudget();
  const auto drawRun = [this] {
    if (particleBatch_.empty()) return;
    if (app_.GetDevice()) {
      app_.SetWorld(platform::gfx::MatrixIdentity());
      app_.vyrTexPool::SetTexture(particleTexture_, 0);
      app_.SetVertexFormat(QuadVertexFormat);
      app_.DrawTriangles(particleBatch_.data(), static_cast<std::uint32_t>(particleBatch_.size() / 3),
                         sizeof(QuadVertex));
    }
    particleBatch_.clear();
  };
  for (const PendingParticle& p : pending_) {
    if (!p.kept) continue;
    if (p.texture != particleTexture_) drawRun();
    particleTexture_ = p.texture;
    particleBatch_.insert(particleBatch_.end(), std::begin(p.corners), std::end(p.corners));
    ++drawn_;
  }
  drawRun();
  pending_.clear();
}

void EngineWorldRenderer::EndParticles(bool flat) {
  FlushParticles();
  if (!flat) RestoreFog();
  SetCulling(Culling::CounterClockwise);
  SetLighting(true);
}
