// The scene contract: a program is a sequence of scenes; the application holds the current one and
// switches to the next between frames, running the new scene's Initialize on the loader thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/system/result.h"

class VYR;

// A part of the 1280 x 1024 virtual screen, y up.
struct VirtualRect {
  float left = 0, bottom = 0, right = 0, top = 0;
};

// How much of the screen a frame changes, as a scene that keeps track of it tells.
enum class FrameChange {
  Untracked,  // the scene does not tell: every frame is drawn whole
  Whole,      // this frame may differ anywhere from the last
  Part,       // only the part given differs; everything else comes out exactly as the last frame drew it
};

class Scene {
 public:
  explicit Scene(VYR* app) : app_(app) {}
  virtual ~Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Runs on the scene loader thread, once, after the scene became current.
  virtual HRESULT Initialize() = 0;
  // After every successful device reset: recreate what Invalidate released.
  virtual HRESULT Restore() { return S_OK; }
  // Before every device reset: release every device object that does not survive a reset.
  virtual HRESULT Invalidate() { return S_OK; }
  // Every frame while ready, between begin and end of the frame's drawing, under the render lock.
  virtual HRESULT Render() = 0;
  // When replaced, when its initialisation failed, and at shutdown; must tolerate a second call.
  virtual HRESULT Destroy() = 0;
  // Every frame while ready, under the render lock, before the frame is cleared.
  virtual HRESULT PreRender() { return S_OK; }
  // Every frame while ready, after PreRender: how much of the screen this frame changes. Where the
  // device keeps the last frame, a Part frame has only that part cleared and drawn again: the scene
  // draws as always and its drawing is clipped to the part.
  virtual FrameChange ChangeOfFrame(VirtualRect& /*part*/) { return FrameChange::Untracked; }
  // Once on the main thread, when loading has finished and before the first Render, between begin and
  // end of a frame's drawing: draws what the first frames will draw, so that the driver has built what
  // it needs for them while the loading screen still shows. True when it drew; that frame is then
  // cleared and shows the loading screen once more.
  virtual bool Prepare() { return false; }
  // A bound input was pressed, released or repeated (event codes of the input system).
  virtual void OnAction(int /*actionId*/, int /*event*/) {}
  // The user activated the GUI control with this id.
  virtual void OnCommand(int /*controlId*/) {}
  // What the loading screen names while the scene loads; empty for no name.
  virtual std::string LoadingCaption() const { return {}; }
  // A number the scene keeps about itself, asked by name by what describes the program's state (a
  // scripted run's state line, a measured run); `none` when the scene keeps no number of that name.
  virtual int Quantity(std::string_view /*name*/, int none) const { return none; }

 protected:
  VYR* app_;
};
