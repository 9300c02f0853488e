// vyrSkyBox: the sky, a small cube of six inward-facing textured faces kept centred on the eye (the
// camera moves it) and drawn without depth writes so everything else covers it.
#pragma once

#include <memory>

#include "engine/graphics/camera.h"

class VYR;
class VertexBuffer;
struct QuadVertex;

class vyrSkyBox final : public CameraFollower {
 public:
  static constexpr int FaceCount = 6;
  static constexpr float HalfSize = 2.0f;

  explicit vyrSkyBox(VYR* app);
  ~vyrSkyBox() override;
  vyrSkyBox(const vyrSkyBox&) = delete;
  vyrSkyBox& operator=(const vyrSkyBox&) = delete;

  // Stores half the back-buffer size and refills both buffers (at construction, after a device reset).
  bool Rebuild();
  void SetFaceTextures(const int (&textures)[FaceCount]);
  void SetFaceTexture(int face, int texture);
  int GetFaceTexture(int face) const;
  void FollowCamera(float x, float y, float z) override;
  void SetRotation(float radians) { angle_ = radians; }
  float GetRotation() const { return angle_; }
  // Draws one face (0..5) with its texture.
  void DrawFace(int face);
  void Invalidate();
  void Release();

  const Matrix& GetWorld() const { return world_; }
  // Writes the 24 cube vertices: four per face, a two-triangle strip each.
  static void BuildCube(QuadVertex* out);

 private:
  VYR* app_;
  Matrix world_;
  std::unique_ptr<VertexBuffer> cube_;
  std::unique_ptr<VertexBuffer> sprites_;
  float spriteValues_[3] = {0, 0, 0};
  int spriteTexture_ = -1;
  int faces_[FaceCount] = {-1, -1, -1, -1, -1, -1};
  float halfWidth_ = 0, halfHeight_ = 0;
  float angle_ = 0;
  float reserved_ = 0;
};
