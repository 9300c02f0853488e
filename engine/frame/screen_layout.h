// Where the 1280 x 1024 virtual screen lies on the real back buffer: stretched over all of it, or
// kept at its 5:4 shape and centred, with bars on two sides.
#pragma once

struct ScreenLayout {
  static constexpr float VirtualWidth = 1280.0f;
  static constexpr float VirtualHeight = 1024.0f;

  float screenWidth = VirtualWidth;  // the back buffer, pixels
  float screenHeight = VirtualHeight;
  float scaleX = 1.0f;  // pixels per virtual unit
  float scaleY = 1.0f;
  float left = 0.0f;  // the virtual screen's lower-left corner on the back buffer, pixels
  float bottom = 0.0f;
  bool keepAspect = false;

  float Width() const { return VirtualWidth * scaleX; }
  float Height() const { return VirtualHeight * scaleY; }
  // Back-buffer pixels (origin bottom-left) to virtual units and back.
  float ToVirtualX(float pixelX) const { return (pixelX - left) / scaleX; }
  float ToVirtualY(float pixelY) const { return (pixelY - bottom) / scaleY; }
  float ToPixelX(float x) const { return left + x * scaleX; }
  float ToPixelY(float y) const { return bottom + y * scaleY; }
  // Virtual units from the virtual screen's edge to the back buffer's edge, on each side.
  float MarginX() const { return left / scaleX; }
  float MarginY() const { return bottom / scaleY; }
};

// The layout for a back buffer; a zero or negative size counts as the virtual screen's own.
ScreenLayout FitVirtualScreen(float width, float height, bool keepAspect);
