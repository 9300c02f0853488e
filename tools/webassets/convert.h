// The conversion of a generated base/ for the browser build: .x models packed (packed_model.h),
// music packed (packed_sound.h), the game's fonts rendered into base/fonts/ (packed_font.h), every
// other file copied as it is.
#pragma once

#include <string>
#include <vector>

namespace webassets {

// The faces and point sizes the engine and the game ask for (console and GUI, loading screen, menu,
// shop, flight, victory); other sizes are scaled from the nearest one in the browser.
struct FontRequest {
  std::string face;
  std::vector<float> points;
};
std::vector<FontRequest> GameFonts();

// The pixel height of a point size at 96 dots per inch, as the engine's font packer works it out.
int PixelHeight(float points);

struct Report {
  int models = 0, music = 0, fonts = 0, copied = 0;
  std::vector<std::string> errors;  // one line each; the conversion goes on past them
};

// Converts `source` (a base/ folder) into `target`, which is made when missing.
Report ConvertBase(const std::string& source, const std::string& target,
                   const std::vector<FontRequest>& fonts);

}  // namespace webassets
