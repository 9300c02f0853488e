// The camera's matrices, device switches between 3D and 2D drawing, and its view queries.
#include "engine/graphics/camera.h"

#include <cmath>

#include "engine/frame/vyr.h"
#include "platform/audio/device.h"
#include "platform/gfx/math.h"
#include "platform/gpu/device.h"

namespace gpu = platform::gpu;
namespace gfx = platform::gfx;

namespace {

// The angle between two vectors, 0 when either is zero.
float AngleBetween(const Vec3& a, const Vec3& b) {
  const float la = gfx::Vec3Length(a), lb = gfx::Vec3Length(b);
  // A zero vector has no direction, and dividing by its length would give no usable cosine, so the
  // answer is fixed at 0.
  if (la == 0.0f || lb == 0.0f) return 0.0f;
  float c = gfx::Vec3Dot(a, b) / (la * lb);
  // Rounding can push the cosine of two nearly parallel vectors just past 1, where acos returns
  // NaN; the clamp keeps it in range.
  c = std::fmax(-1.0f, std::fmin(1.0f, c));
  return std::acos(c);
}

}  // namespace

// A null app also clears the device, while the screen size, layout and projections keep their last
// values because RefreshScreenSize returns early.
void vyrCamera::Attach(VYR* app) {
  cameraApp_ = app;
  device_ = app ? app->GetDevice() : nullptr;
  RefreshScreenSize();
}

// The application pointer is left alone. Projections are not rebuilt here, so call SetProjection
// afterwards for them to take in the new size and layout.
void vyrCamera::AttachDevice(gpu::Device* device, float width, float height) {
  device_ = device;
  screenWidth_ = width;
  screenHeight_ = height;
  centreX_ = static_cast<int>(width * 0.5f);
  centreY_ = static_cast<int>(height * 0.5f);
  layout_ = FitVirtualScreen(width, height, false);
}

void vyrCamera::RefreshScreenSize() {
  if (!cameraApp_) return;
  screenWidth_ = cameraApp_->GetWidth();
  screenHeight_ = cameraApp_->GetHeight();
  centreX_ = static_cast<int>(screenWidth_ * 0.5f);
  centreY_ = static_cast<int>(screenHeight_ * 0.5f);
  layout_ = cameraApp_->GetScreenLayout();
  // The screen's shape may have changed (a resized window): the projections follow it.
  BuildProjections();
}

void vyrCamera::SetProjection(float nearPlane, float farPlane, float screenNear, float screenFar,
                              float fieldOfView, float aspect) {
  near_ = nearPlane;
  far_ = farPlane;
  screenNear_ = screenNear;
  screenFar_ = screenFar;
  fieldOfView_ = fieldOfView;
  aspect_ = aspect;
  BuildProjections();
}

void vyrCamera::BuildProjections() {
  // The requested aspect stays in aspect_, so a later resize can choose afresh. With keepAspect, a
  // 1920 by 1080 screen gives 1920 / 1080 = 1.778 in its place; the size test avoids dividing by
  // zero.
  projectionAspect_ = aspect_;
  if (layout_.keepAspect && screenWidth_ > 0.0f && screenHeight_ > 0.0f)
    projectionAspect_ = screenWidth_ / screenHeight_;
  projection_ = gfx::MatrixPerspectiveFovLH(fieldOfView_, projectionAspect_, near_, far_);
  screenProjection_ =
      gfx::MatrixOrthoOffCenterLH(0.0f, screenWidth_, 0.0f, screenHeight_, screenNear_, screenFar_);
}

void vyrCamera::ResetViewport() {
  if (!device_ || screenWidth_ <= 0.0f || screenHeight_ <= 0.0f) return;
  gpu::Viewport full;
  full.x = 0;
  full.y = 0;
  full.width = static_cast<std::uint32_t>(screenWidth_);
  full.height = static_cast<std::uint32_t>(screenHeight_);
  full.minZ = 0.0f;
  full.maxZ = 1.0f;
  device_->SetViewport(full);
}

// Depth testing is switched on here too, but lighting and the right vector stay as they were;
// ApplyView is the call that refreshes those.
void vyrCamera::SetView(const Vec3& eye, const Vec3& target, const Vec3& up) {
  eye_ = eye;
  target_ = target;
  up_ = up;
  Switch3D(false);
}

void vyrCamera::ApplyView() {
  Switch3D(true);
}

// Rebuilds the view from the stored vectors and sends it to the device. Changes made through
// SetPosition, SetTarget, RotateAboutAxis or MoveBy reach the matrices at this point, so they need
// a switch before drawing or visibility tests see them. Without a device the matrices are still
// computed.
void vyrCamera::Switch3D(bool applyStates) {
  if (device_) {
    device_->SetSamplerState(0, gpu::SamplerState::AddressU,
                             static_cast<std::uint32_t>(gpu::TextureAddress::Wrap));
    device_->SetSamplerState(0, gpu::SamplerState::AddressV,
                             static_cast<std::uint32_t>(gpu::TextureAddress::Wrap));
    if (applyStates) {
      device_->SetRenderState(gpu::RenderState::ZEnable, 1);
      device_->SetRenderState(gpu::RenderState::Lighting, 1);
    }
  }
  in3D_ = true;
  view_ = gfx::MatrixLookAtLH(eye_, target_, up_);
  if (applyStates) right_ = gfx::Vec3Normalize(gfx::Vec3Cross(target_ - eye_, up_));
  if (device_) {
    device_->SetTransform(gpu::TransformState::View, view_);
    device_->SetTransform(gpu::TransformState::Projection, projection_);
  }
  // The follower hears of the eye on each 3D switch, so whatever it centres there is in place
  // before the scene is drawn.
  if (follower_) follower_->FollowCamera(eye_.x, eye_.y, eye_.z);
  // Points are row vectors, so the view stands on the left and is applied first. IsVisible reads
  // this product.
  viewProjection_ = view_ * projection_;
  // A singular product has no inverse; a default matrix then replaces whatever the failed call
  // left behind.
  if (!gfx::MatrixInverse(viewProjection_, inverseViewProjection_)) inverseViewProjection_ = Matrix{};
  if (device_) {
    device_->SetRenderState(gpu::RenderState::ZEnable, 1);
    device_->SetRenderState(gpu::RenderState::ZWriteEnable, 1);
    // Begin2D may have narrowed the viewport to the virtual screen, which would squeeze the 3D
    // picture into that box. The viewport is read back afterwards because Project depends on it.
    if (layout_.keepAspect) ResetViewport();
    device_->GetViewport(viewport_);
  }
}

// Undoes the 3D states: clamped texture addressing, no depth test, no lighting. The view_ and
// projection_ members are untouched, so IsVisible still answers for the last 3D switch.
void vyrCamera::Begin2D() {
  in3D_ = false;
  if (!device_) return;
  device_->SetSamplerState(0, gpu::SamplerState::AddressU,
                           static_cast<std::uint32_t>(gpu::TextureAddress::Clamp));
  device_->SetSamplerState(0, gpu::SamplerState::AddressV,
                           static_cast<std::uint32_t>(gpu::TextureAddress::Clamp));
  device_->SetRenderState(gpu::RenderState::ZEnable, 0);
  device_->SetRenderState(gpu::RenderState::Lighting, 0);
  device_->SetTransform(gpu::TransformState::View, Matrix{});
  if (layout_.keepAspect) {
    if (wide2D_) {
      // The whole back buffer, with the origin moved to the virtual screen's corner.
      ResetViewport();
      // With left = 285 on a screen 1920 wide, x runs from -285 to 1635, so x = 0 falls on pixel
      // 285 and each unit still covers one pixel.
      const Matrix screen =
          gfx::MatrixOrthoOffCenterLH(-layout_.left, screenWidth_ - layout_.left, -layout_.bottom,
                                      screenHeight_ - layout_.bottom, screenNear_, screenFar_);
      device_->SetTransform(gpu::TransformState::Projection, screen);
    } else {
      // Only the virtual screen: what strays beyond it is clipped, the bars keep the clear colour.
      gpu::Viewport box;
      box.x = static_cast<std::uint32_t>(layout_.left);
      // Viewports count y downwards from the top, while the layout's bottom counts up from the
      // lower edge. A height of 1000 with bottom 50 and a box 800 high gives y = 150.
      box.y = static_cast<std::uint32_t>(screenHeight_ - layout_.bottom - layout_.Height());
      // Adding a half rounds to the nearest pixel, so 1349.6 becomes 1350 and not 1349. The
      // projection below uses these whole numbers, which keeps one unit equal to one pixel.
      box.width = static_cast<std::uint32_t>(layout_.Width() + 0.5f);
      box.height = static_cast<std::uint32_t>(layout_.Height() + 0.5f);
      box.minZ = 0.0f;
      box.maxZ = 1.0f;
      device_->SetViewport(box);
      const Matrix screen = gfx::MatrixOrthoOffCenterLH(
          0.0f, static_cast<float>(box.width), 0.0f, static_cast<float>(box.height), screenNear_, screenFar_);
      device_->SetTransform(gpu::TransformState::Projection, screen);
    }
  } else {
    device_->SetTransform(gpu::TransformState::Projection, screenProjection_);
  }
  device_->GetViewport(viewport_);
}

void vyrCamera::SetWorld(const Matrix& world) {
  if (device_) device_->SetTransform(gpu::TransformState::World, world);
}

void vyrCamera::ResetWorld() {
  SetWorld(Matrix{});
}

// The pointer is kept and called on later 3D switches, so the follower must stay alive until it is
// replaced or detached with null. A new one gets the current eye at once.
void vyrCamera::SetFollower(CameraFollower* follower) {
  follower_ = follower;
  if (follower_) follower_->FollowCamera(eye_.x, eye_.y, eye_.z);
}

// The viewport comes from the last switch of either kind, the view from the last 3D switch. After
// a boxed Begin2D the result is therefore placed within the box.
Vec3 vyrCamera::Project(const Vec3& point) const {
  gfx::ViewportRect rect;
  rect.x = static_cast<float>(viewport_.x);
  rect.y = static_cast<float>(viewport_.y);
  rect.width = static_cast<float>(viewport_.width);
  rect.height = static_cast<float>(viewport_.height);
  rect.minZ = viewport_.minZ;
  rect.maxZ = viewport_.maxZ;
  return gfx::Vec3Project(point, rect, projection_, view_, Matrix{});
}

bool vyrCamera::IsVisible(const Vec3& p) const {
  const Vec4 c = gfx::Vec3Transform(p, viewProjection_);
  const float w = std::fabs(c.w);
  // This is the clip-space test before the divide by w. A point at (3, -2, 4, 5) passes and (6, 0,
  // 4, 5) fails on x. Points behind the eye have negative w, and the two z conditions then cannot
  // both hold.
  return std::fabs(c.x) <= w && std::fabs(c.y) <= w && c.z >= 0.0f && c.z <= c.w;
}

Matrix vyrCamera::MakeBillboard(const Vec3& p) const {
  const Vec3 look = gfx::Vec3Normalize(eye_ - p);
  // The order of the cross products fixes the signs. With up (0, 1, 0) and look (0, 0, -1), right
  // is (-1, 0, 0) and top comes back as (0, 1, 0). The eye used is the stored one, even if no
  // switch has followed its last change.
  const Vec3 right = gfx::Vec3Cross(up_, look);
  const Vec3 top = gfx::Vec3Cross(look, right);
  Matrix m;
  const Vec3 rows[4] = {right, top, look, p};
  for (int r = 0; r < 4; ++r) {
    m.m[r][0] = rows[r].x;
    m.m[r][1] = rows[r].y;
    m.m[r][2] = rows[r].z;
    m.m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
  return m;
}

void vyrCamera::UpdateListener() {
  if (cameraApp_) {
    if (platform::audio::Listener* listener = cameraApp_->GetListener()) {
      const Vec3 direction = gfx::Vec3Normalize(target_ - eye_);
      using platform::audio::Apply;
      // Deferred settings take effect together at the commit, so the listener is never heard with
      // a new position and an old orientation.
      listener->SetPosition(eye_, Apply::Deferred);
      listener->SetVelocity(velocity_, Apply::Deferred);
      listener->SetOrientation(direction, up_, Apply::Deferred);
      listener->CommitDeferredSettings();
    }
  }
  // MoveBy adds to the velocity, so it must be cleared even without a listener or the steps would
  // pile up.
  velocity_ = {};
}

float vyrCamera::GetPitch() const {
  const Vec3 d = target_ - eye_;
  const Vec3 h = gfx::Vec3Normalize({d.x, 0.0f, d.z});
  const float angle = AngleBetween(h, d);
  // AngleBetween has no sign, so the vertical part supplies it: a direction of (0, -1, 1) gives
  // -0.785.
  return d.y < 0.0f ? -angle : angle;
}

float vyrCamera::GetYaw() const {
  const Vec3 d = target_ - eye_;
  const Vec3 h = gfx::Vec3Normalize({d.x, 0.0f, d.z});
  const float angle = AngleBetween(h, {0.0f, 0.0f, 1.0f});
  // Yaw is measured from +z and grows towards +x: looking along +x gives 1.571, along -x gives
  // -1.571.
  return d.x < 0.0f ? -angle : angle;
}

// Swings the target around a fixed eye.
void vyrCamera::RotateAboutAxis(float angle, const Vec3& axis) {
  const Matrix rotation = gfx::MatrixRotationAxis(axis, angle);
  target_ = eye_ + gfx::Vec3TransformCoord(target_ - eye_, rotation);
}

void vyrCamera::MouseLook(float sensitivity) {
  if (!cameraApp_) return;
  Look(cameraApp_->GetMouseDX(), cameraApp_->GetMouseDY(), sensitivity);
}

void vyrCamera::Look(float dx, float dy, float sensitivity) {
  if (dx == 0.0f && dy == 0.0f) return;
  const float pitchStep = dy * 0.001f * sensitivity;
  const float yawStep = dx * -0.001f * sensitivity;
  const float pitch = GetPitch() - pitchStep;
  // A step that would reach a limit is dropped whole, not shortened: at pitch 1.15, dy = -100 with
  // sensitivity 1 would give 1.25, so the pitch stays at 1.15. The yaw below still turns.
  if (pitch < PitchUpperLimit && pitch > PitchLowerLimit) {
    turnAxis_ = gfx::Vec3Normalize(gfx::Vec3Cross(target_ - eye_, up_));
    pitchStep_ = pitchStep;
    // Turning about (view x up) by a positive angle raises the view; the pitch must fall by the step
    // the limit test above allowed for, so the turn goes the other way.
    RotateAboutAxis(-pitchStep, turnAxis_);
  }
  // Stored before the turn below, so GetStoredYaw does not include this movement's yaw step.
  yaw_ = GetYaw();
  RotateAboutAxis(yawStep, {0.0f, 1.0f, 0.0f});
}

void vyrCamera::MoveBy(std::uint32_t since, bool flat) {
  // Without an application no time passes, so the step is zero.
  const std::uint32_t now = cameraApp_ ? cameraApp_->GetMilliseconds() : since;
  Vec3 d = target_ - eye_;
  // Flattening before normalising keeps full speed on the ground even when the view points steeply
  // down.
  if (flat) d.y = 0.0f;
  // Unsigned subtraction stays right when the millisecond timer wraps. A gap of 50 ms gives 0.05
  // s, a step of one unit at MoveSpeed 20.
  const float seconds = static_cast<float>(now - since) * 0.001f;
  const Vec3 step = gfx::Vec3Normalize(d) * (MoveSpeed * seconds);
  // Eye and target shift together, which leaves the view direction unchanged.
  eye_ += step;
  target_ += step;
  velocity_ += step;
}

void vyrCamera::MoveForward(std::uint32_t since) {
  MoveBy(since, false);
}
void vyrCamera::MoveForwardFlat(std::uint32_t since) {
  MoveBy(since, true);
}

void vyrCamera::DumpPosition() {
  if (!cameraApp_) return;
  constexpr std::uint32_t colour = 0xFFFFFFB8u;
  constexpr float degrees = 180.0f / 3.14159265f;
  // Pitch is worked out afresh here, while the Y angle printed is the one Look last stored.
  const float pitch = GetPitch();
  cameraApp_->vyrConsole::Print("=== Camera Position ===", colour);
  cameraApp_->vyrConsole::Printf(colour, "Position: (%.3f, %.3f, %.3f)", eye_.x, eye_.y, eye_.z);
  cameraApp_->vyrConsole::Printf(colour, "Angle Y: %.3fr / %.3f*", yaw_, yaw_ * degrees);
  cameraApp_->vyrConsole::Printf(colour, "Angle X: %.3fr / %.3f*", pitch, pitch * degrees);
  cameraApp_->vyrConsole::Printf(colour, "Limit X: Lower: %.4f, Upper: %.4f", PitchUpperLimit,
                                 PitchLowerLimit);
  cameraApp_->vyrConsole::Print(" ", colour);
  cameraApp_->vyrConsole::Print(" ", colour);
}
