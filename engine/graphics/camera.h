// The camera: eye, target and up; the perspective projection for 3D drawing and the screen projection
// for 2D drawing; world transforms, projection of points, visibility, billboards, mouse-look with pitch
// limits, the sound listener and an attached follower (the sky) kept on the eye.
#pragma once

#include <cstdint>

#include "engine/frame/screen_layout.h"
#include "platform/gpu/types.h"
#include "platform/system/math_types.h"

class VYR;

namespace platform::gpu {
class Device;
}

// Something whose world matrix stays centred on the eye.
class CameraFollower {
 public:
  virtual ~CameraFollower() = default;
  virtual void FollowCamera(float x, float y, float z) = 0;
};

class vyrCamera {
 public:
  static constexpr float PitchUpperLimit = 1.2f;
  static constexpr float PitchLowerLimit = -1.2f;
  // Units per second of MoveForward and MoveForwardFlat.
  static constexpr float MoveSpeed = 20.0f;

  vyrCamera() = default;
  virtual ~vyrCamera() = default;

  // After device creation: remembers the application and reads the screen size.
  void Attach(VYR* app);
  // For users without an application object: the device and the screen size.
  void AttachDevice(platform::gpu::Device* device, float width, float height);
  // Re-reads the screen size after a device reset.
  void RefreshScreenSize();

  void SetProjection(float nearPlane, float farPlane, float screenNear, float screenFar, float fieldOfView,
                     float aspect);
  // Stores the vectors and switches to 3D drawing with them.
  void SetView(const Vec3& eye, const Vec3& target, const Vec3& up);
  // Switches to 3D drawing with the stored vectors, with depth test and lighting on.
  void ApplyView();
  // Switches to screen-space drawing: one unit per pixel, origin at the virtual screen's lower-left
  // corner. A boxed virtual screen (kept at 5:4) clips 2D drawing to itself unless wide 2D is on,
  // which lets drawing reach the screen's edges at negative and beyond-width coordinates.
  void Begin2D();
  void SetWide2D(bool wide) { wide2D_ = wide; }
  bool IsWide2D() const { return wide2D_; }
  // The viewport back to the whole back buffer (before a frame is cleared).
  void ResetViewport();

  void SetPosition(float x, float y, float z) { eye_ = {x, y, z}; }
  void SetPosition(const Vec3& eye) { eye_ = eye; }
  const Vec3& GetPosition() const { return eye_; }
  void SetTarget(float x, float y, float z) { target_ = {x, y, z}; }
  const Vec3& GetTarget() const { return target_; }
  void SetUp(float x, float y, float z) { up_ = {x, y, z}; }
  const Vec3& GetUp() const { return up_; }
  void SetVelocity(float x, float y, float z) { velocity_ = {x, y, z}; }
  const Vec3& GetVelocity() const { return velocity_; }
  const Vec3& GetRight() const { return right_; }

  void SetWorld(const Matrix& world);
  void ResetWorld();
  void SetFollower(CameraFollower* follower);

  // Screen position (pixels, depth 0..1) through the stored viewport, projection and view.
  Vec3 Project(const Vec3& point) const;
  // Inside the view volume of the last 3D switch.
  bool IsVisible(const Vec3& point) const;
  // A world matrix placing an object at the point, facing the eye.
  Matrix MakeBillboard(const Vec3& point) const;

  // Pushes eye, velocity and orientation to the sound listener, then zeroes the velocity.
  void UpdateListener();
  // Turns the view by this frame's mouse movement.
  void MouseLook(float sensitivity);
  // Turns by the given movement (what MouseLook does with the mouse's).
  void Look(float dx, float dy, float sensitivity);
  void RotateAboutAxis(float angle, const Vec3& axis);
  float GetPitch() const;
  float GetYaw() const;
  float GetStoredYaw() const { return yaw_; }
  float GetPitchStep() const { return pitchStep_; }
  // Move along the view direction by MoveSpeed per second since the timer reading (milliseconds).
  void MoveForward(std::uint32_t since);
  void MoveForwardFlat(std::uint32_t since);
  void DumpPosition();

  bool IsIn3D() const { return in3D_; }
  const Matrix& GetView() const { return view_; }
  const Matrix& GetProjection() const { return projection_; }
  const Matrix& GetScreenProjection() const { return screenProjection_; }
  const Matrix& GetViewProjection() const { return viewProjection_; }
  const Matrix& GetInverseViewProjection() const { return inverseViewProjection_; }
  // The aspect the projection uses: the screen's own when the virtual screen keeps its shape, so
  // the view widens sideways and keeps its vertical field; the asked-for one otherwise.
  float GetProjectionAspect() const { return projectionAspect_; }
  float GetScreenWidth() const { return screenWidth_; }
  float GetScreenHeight() const { return screenHeight_; }
  int GetScreenCentreX() const { return centreX_; }
  int GetScreenCentreY() const { return centreY_; }

 protected:
  VYR* cameraApp_ = nullptr;

 private:
  void Switch3D(bool applyStates);
  void BuildProjections();
  void MoveBy(std::uint32_t since, bool flat);

  platform::gpu::Device* device_ = nullptr;
  CameraFollower* follower_ = nullptr;
  Vec3 target_{}, eye_{}, up_{}, right_{}, turnAxis_{}, velocity_{};
  float fieldOfView_ = 3.14159274f;
  float aspect_ = 0.75f;
  float near_ = 0.0f, far_ = 1.0f;
  float screenNear_ = 0.0f, screenFar_ = 1.0f;
  float projectionAspect_ = 0.75f;
  ScreenLayout layout_ = FitVirtualScreen(0.0f, 0.0f, false);
  bool wide2D_ = false;
  float pitchStep_ = 0.0f;
  float yaw_ = 0.0f;
  float screenWidth_ = 0.0f, screenHeight_ = 0.0f;
  int centreX_ = 0, centreY_ = 0;
  bool in3D_ = false;
  Matrix viewProjection_{}, inverseViewProjection_{}, projection_{}, screenProjection_{}, view_{};
  platform::gpu::Viewport viewport_{};
};
