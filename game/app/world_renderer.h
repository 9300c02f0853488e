// The world drawn on the engine: the helicopter, enemy and missile models, tracer and muzzle-flash
// quads, smoke and explosion particles, and the mission's ground, landmarks and sky. Models and
// textures load on first use; a missing file leaves that object undrawn and logs once.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/vertex_buffer.h"
#include "game/app/landmark_view.h"
#include "game/world/world_host.h"

class VYR;
class vyrMesh;
class vyrSkyBox;
struct Mission;

// The device fog of a mission in the player's fog mode (FogMode): pixel fog, vertex fog or none.
void ApplyMissionFog(VYR& engine, const Mission& mission, int fogMode);

class EngineWorldRenderer final : public WorldRenderer {
 public:
  // Drawing with the engine's services; the fog the glow passes turn off comes back in `fogMode`.
  EngineWorldRenderer(VYR& engine, int fogMode);
  ~EngineWorldRenderer() override;

  // The mission's sky box, ground, landmark model and fog.
  void LoadMission(const Mission& mission);
  // The sky's face around the eye, behind everything drawn before it.
  void DrawSky(const Vec3& eye);
  // The floor strips below the mission's altitude, from just behind the helicopter forward.
  void DrawGround(float helicopterZ, float altitude);
  // The mission's landmark model scaled, turned about y and placed; with an opacity below 1 it is
  // blended over what was drawn before and hides nothing drawn after it.
  void DrawLandmark(const Vec3& position, float scale, float rotation, float opacity = 1.0f);
  // The landmark model's box in its own space (empty without a model).
  const ModelBox& LandmarkBox() const { return landmarkBox_; }
  // Every loaded object drawn once near `at` in each of the states the world draws it with, so that
  // the driver builds what they need before flight; not counted as drawn.
  void Prewarm(const Vec3& at);

  void SetCulling(Culling culling) override;
  void SetLighting(bool on) override;
  void SetWorldLighting() override;
  bool IsVisible(const Vec3& position) override;

  bool HelicopterLoaded() override;
  int HelicopterSubsetCount() override;
  void DrawHelicopterSubset(int subset, const Matrix& world) override;
  int HelicopterFaceCount() override;
  void DrawMuzzleFlash(const Matrix& world) override;

  void DrawEnemy(int kind, const Matrix& world) override;
  void DrawBullet(bool flat, const Matrix& world) override;
  void DrawMissile(const Matrix& world) override;

  void BeginParticles(bool flat) override;
  void DrawSmoke(int texture, ArgbColor colour, const Matrix& world) override;
  void DrawExplosion(int texture, int frame, ArgbColor colour, float rotation, const Vec3& position) override;
  void EndParticles(bool flat) override;

  // The screens' worth of pixels the particles of one pass may cover: beyond it, the faintest smoke
  // puffs are left out until they fit (explosions always show).
  static constexpr float ParticleScreens = 2.0f;

  // Objects drawn since construction, for checks of what reached the device.
  int DrawnObjects() const { return drawn_; }

 private:
  vyrMesh* Model(std::unique_ptr<vyrMesh>& slot, bool& tried, const char* path);
  int Texture(int& slot, const char* path);
  int Texture(int& slot, const char* path, std::uint32_t colourKey, int mipLevels);
  void DrawQuad(VertexBuffer& buffer, int texture, const Matrix& world);
  void AddParticle(int texture, ArgbColor colour, const Matrix& world, const float (&uv)[4][2], bool smoke);
  void KeepParticlesInBudget();
  void FlushParticles();
  void BeginGlow();
  void EndGlow(bool lit);
  void DrawGlint(const Vec3& at);
  // The loaded mission's fog in the player's fog mode, after a pass that turned it off.
  void RestoreFog();

  VYR& app_;
  int fogMode_;
  std::uint32_t fogColour_ = 0;  // the loaded mission's fog
  float fogDensity_ = 0;
  std::unique_ptr<vyrMesh> helicopter_, missile_, landmark_;
  bool helicopterTried_ = false, missileTried_ = false, landmarkTried_ = false;
  std::array<std::unique_ptr<vyrMesh>, 6> enemies_;
  std::array<bool, 6> enemiesTried_{};
  std::string landmarkPath_;
  Culling landmarkBackFaces_ = Culling::None;  // the landmark's faces that are never seen
  ModelBox landmarkBox_;
  std::unique_ptr<vyrSkyBox> sky_;
  std::unique_ptr<VertexBuffer> flatBullet_, uprightBullet_, flash_, ground_;
  int bulletTexture_ = -1, flashTexture_ = -1, groundTexture_ = -1;
  // The mission's chopper skin, worn by the helicopter's first material.
  int skinTexture_ = -1;
  std::array<int, 3> smokeTextures_{-1, -1, -1};
  std::array<int, 4> explosionTextures_{-1, -1, -1, -1};
  int drawn_ = 0;
  // The particles given since BeginParticles, in their order, waiting to be drawn at EndParticles:
  // their two triangles, texture, alpha and the pixels they cover on the screen.
  struct PendingParticle {
    QuadVertex corners[6];
    int texture = -1;
    float pixels = 0;
    std::uint8_t alpha = 0;
    bool smoke = false;  // a smoke puff may be left out when the particles cover too much
    bool kept = true;
  };
  std::vector<PendingParticle> pending_;
  std::vector<std::size_t> dropOrder_;
  // The pass's screen and view, taken once at BeginParticles.
  float particleScreenWidth_ = 0, particleScreenHeight_ = 0;
  Matrix particleViewProjection_{};
  // Corners of one texture's run of particles, drawn together.
  std::vector<QuadVertex> particleBatch_;
  int particleTexture_ = -1;
};
