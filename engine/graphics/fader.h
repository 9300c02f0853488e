// The screen fader: a full-screen coloured (optionally textured) quad whose opacity ramps up or down
// over a set time; scenes use it for fades and the damage flash.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/graphics_target.h"

namespace platform::gpu {
class Texture;
}

class VYR;
class VertexBuffer;

class Fader {
 public:
  // Creates the quad for the application's screen with alpha 0, colour white, duration 1 s.
  explicit Fader(VYR* app);
  ~Fader();
  // For users without an application object: the device and pool, the screen size and the clock.
  Fader(GraphicsTarget target, float width, float height, std::uint32_t (*clock)(void*), void* clockContext);

  // Releases the quad's buffer before a device reset; Restore rebuilds it for the current screen size.
  void Invalidate();
  bool Restore();

  void SetTexture(int index);
  void SetDuration(float seconds);
  void SetColour(float r, float g, float b);
  void SetAlpha(float a);
  void Clear();
  void Opaque();
  void FadeToColour();
  void FadeFromColour();
  // Advances the fade and draws the quad when alpha > 0. A fader that stands still over a freshly
  // cleared back buffer composes the same picture frame after frame: that picture is kept and copied
  // back, which costs a copy instead of shading every pixel of the screen.
  void Update();
  // Whether the last Update copied the kept picture instead of drawing.
  bool CopiedLastFrame() const { return copied_; }

  // For a screen size other than the application's (users without one).
  void SetScreenSize(float width, float height);

  float GetAlpha() const { return alpha_; }
  float GetRate() const { return rate_; }
  bool IsFadingIn() const { return fadingIn_; }
  bool IsFadingOut() const { return fadingOut_; }
  bool IsIdle() const { return idle_; }
  std::uint32_t GetColour() const;
  const VertexBuffer& GetBuffer() const { return *buffer_; }

 private:
  // Everything the composed picture depends on.
  struct PictureKey {
    std::uint32_t colour = 0, clear = 0, minFilter = 0, magFilter = 0;
    int texture = -1;
    std::uint32_t viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    std::uint32_t width = 0, height = 0;
    bool operator==(const PictureKey&) const = default;
  };

  std::uint32_t Now() const;
  void WriteColours();
  bool KeyForThisFrame(PictureKey& key) const;
  // Copies between the back buffer and the kept picture; false when it could not.
  bool CopyPicture(bool intoBackBuffer);

  VYR* app_ = nullptr;
  GraphicsTarget target_;
  std::uint32_t (*clock_)(void*) = nullptr;
  void* clockContext_ = nullptr;
  float width_ = 0, height_ = 0;
  bool fadingOut_ = false;
  bool fadingIn_ = false;
  float alpha_ = 0;
  float r_ = 255, g_ = 255, b_ = 255;
  float duration_ = 1.0f;
  float rate_ = 255.0f;
  std::uint32_t start_ = 0;
  std::unique_ptr<VertexBuffer> buffer_;
  bool idle_ = true;
  std::unique_ptr<platform::gpu::Texture> picture_;  // the back buffer as the fader left it
  PictureKey pictureKey_;
  bool pictureKept_ = false;
  bool copied_ = false;
};

// ARGB from float components 0..255, each cut to a whole number.
std::uint32_t PackColour(float a, float r, float g, float b);
