// The camera: view and projection, visibility and picking helpers.
// (Placeholder with the operations the application object calls; the service replaces it.)
#pragma once

#include "platform/system/math_types.h"

class VYR;

class vyrCamera {
 public:
  vyrCamera() = default;
  virtual ~vyrCamera() = default;

  // After device creation: remembers the application and reads the screen size.
  void Attach(VYR* app) { cameraApp_ = app; }
  // Perspective (near, far, screen-space depth range, field of view, aspect) and the 2D projection.
  void SetProjection(float /*nearPlane*/, float /*farPlane*/, float /*screenNear*/, float /*screenFar*/,
                     float /*fieldOfView*/, float /*aspect*/) {}
  // Aims the camera and switches to 3D drawing.
  void SetView(const Vec3& /*eye*/, const Vec3& /*target*/, const Vec3& /*up*/) {}
  // Switches to screen-space drawing: origin bottom-left, one unit per pixel.
  void Begin2D() {}
  // Re-reads the screen size after a device reset.
  void RefreshScreenSize() {}
  // Per-frame update of the sound listener from the camera.
  void UpdateListener() {}

 protected:
  VYR* cameraApp_ = nullptr;
};
