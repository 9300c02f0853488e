// webassets SOURCE TARGET: converts the generated base/ folder SOURCE for the browser build into
// TARGET. Prints what it made; exits 1 when anything could not be converted.
#include <cstdio>

#include "tools/webassets/convert.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: webassets SOURCE_BASE TARGET_BASE\n");
    return 2;
  }
  const webassets::Report report = webassets::ConvertBase(argv[1], argv[2], webassets::GameFonts());
  for (const std::string& line : report.errors) std::fprintf(stderr, "webassets: %s\n", line.c_str());
  std::printf("webassets: %d models, %d music files and %d fonts packed, %d files copied into %s\n",
              report.models, report.music, report.fonts, report.copied, argv[2]);
  return report.errors.empty() ? 0 : 1;
}
