// Fitting the virtual screen onto the back buffer.
#include "engine/frame/screen_layout.h"

#include <algorithm>
#include <cmath>

ScreenLayout FitVirtualScreen(float width, float height, bool keepAspect) {
  ScreenLayout l;
  l.screenWidth = width > 0.0f ? width : ScreenLayout::VirtualWidth;
  l.screenHeight = height > 0.0f ? height : ScreenLayout::VirtualHeight;
  l.keepAspect = keepAspect;
  if (!keepAspect) {
    l.scaleX = l.screenWidth / ScreenLayout::VirtualWidth;
    l.scaleY = l.screenHeight / ScreenLayout::VirtualHeight;
    return l;
  }
  const float scale =
      std::min(l.screenWidth / ScreenLayout::VirtualWidth, l.screenHeight / ScreenLayout::VirtualHeight);
  l.scaleX = l.scaleY = scale;
  // Whole pixels, so the bars and the picture meet on a pixel edge.
  l.left = std::floor((l.screenWidth - ScreenLayout::VirtualWidth * scale) * 0.5f);
  l.bottom = std::floor((l.screenHeight - ScreenLayout::VirtualHeight * scale) * 0.5f);
  return l;
}
