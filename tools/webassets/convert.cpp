// The conversion: each file of the source tree by its kind.
#include "tools/webassets/convert.h"

#include <filesystem>
#include <system_error>

#include "platform/audio/packed_sound.h"
#include "platform/audio/sound_decode.h"
#include "platform/gfx/font_raster.h"
#include "platform/gfx/packed_font.h"
#include "platform/gfx/packed_model.h"
#include "platform/gfx/xfile.h"
#include "platform/system/atomic_file.h"
#include "platform/system/files.h"

namespace fs = std::filesystem;

namespace webassets {

namespace {

// Mirrors a source folder into a target folder, choosing a handler for each regular file by its
// extension and top folder, then renders the fonts. ConvertBase drives the walk and passes one
// Report through all handlers. They add an error line and return when something fails, and raise
// their counter only after the output is written, so one bad file does not stop the rest.
constexpr std::size_t MaxSourceBytes = 256u << 20;

// Changes only A to Z and ignores the locale, so the bytes of non-ASCII names stay as they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool Write(const fs::path& path, const std::vector<std::uint8_t>& bytes, Report& report) {
  std::string error;
  // A view of the same bytes without a copy, so `bytes` must stay unchanged until the write
  // returns.
  const std::span<const char> chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!platform::WriteFileAtomically(path.string(), chars, &error)) {
    report.errors.push_back(path.string() + ": " + error);
    return false;
  }
  return true;
}

// Loads the source twice, as one flat mesh and as a frame hierarchy with its animation controller,
// because PackModel takes both.
void Model(const fs::path& from, const fs::path& to, Report& report) {
  std::string error;
  platform::gfx::XMesh flat;
  if (Failed(platform::gfx::LoadMeshFromX(from.string(), flat, &error))) {
    report.errors.push_back(from.string() + ": " + error);
    return;
  }
  platform::gfx::PlainHierarchyAllocator allocator;
  platform::gfx::Frame* root = nullptr;
  std::unique_ptr<platform::gfx::AnimationController> controller;
  if (Failed(platform::gfx::LoadMeshHierarchyFromX(from.string(), allocator, &root, &controller, &error))) {
    report.errors.push_back(from.string() + ": " + error);
    return;
  }
  const std::vector<std::uint8_t> packed = platform::gfx::PackModel(flat, root, controller.get());
  // The frames must live until PackModel has read them, and they go back through the allocator
  // that made them.
  platform::gfx::DestroyFrameHierarchy(root, allocator);
  if (Write(to, packed, report)) ++report.models;
}

void Music(const fs::path& from, const fs::path& to, Report& report) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (platform::ReadFileBounded(from.string(), MaxSourceBytes, bytes, &error) != platform::ReadStatus::Ok) {
    report.errors.push_back(from.string() + ": " + error);
    return;
  }
  const auto decoded = platform::audio::DecodeToPcm16(bytes, &error);
  if (!decoded) {
    report.errors.push_back(from.string() + ": " + error);
    return;
  }
  platform::audio::PcmSamples pcm;
  pcm.rate = decoded->format.samplesPerSec;
  pcm.channels = decoded->format.channels;
  // Two bytes make one sample, low byte first: 0x34 0x12 becomes 0x1234, and 0xFF 0xFF becomes -1.
  // The division drops an odd last byte.
  pcm.samples.resize(decoded->samples.size() / 2);
  for (std::size_t i = 0; i < pcm.samples.size(); ++i)
    pcm.samples[i] = static_cast<std::int16_t>(decoded->samples[2 * i] | (decoded->samples[2 * i + 1] << 8));
  if (Write(to, platform::audio::PackSound(pcm), report)) ++report.music;
}

void Copy(const fs::path& from, const fs::path& to, Report& report) {
  std::error_code ec;
  // Overwriting lets a repeated run into the same target succeed; without it an existing file
  // would be an error.
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec)
    report.errors.push_back(from.string() + ": " + ec.message());
  else
    ++report.copied;
}

// Writes one file per face with all its sizes. A size that cannot be rasterized is reported and
// skipped, and a face left with no sizes gets no file.
void Fonts(const fs::path& folder, const std::vector<FontRequest>& fonts, Report& report) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  for (const FontRequest& request : fonts) {
    std::vector<platform::gfx::PackedFontSize> sizes;
    for (float points : request.points) {
      const int height = PixelHeight(points);
      std::string error;
      auto raster = platform::gfx::FontRasterizer::Create(request.face, height, false, false, false, &error);
      if (!raster) {
        report.errors.push_back("font \"" + request.face + "\": " + error);
        continue;
      }
      platform::gfx::PackedFontSize size;
      size.face = raster->GetFace();
      size.pixelHeight = height;
      // Covers printable ASCII, 95 glyphs stored from index 0: 'A' is 65 and lands at 33.
      for (int c = 32; c <= 126; ++c) {
        int w = 0, h = 0;
        raster->Measure(static_cast<unsigned char>(c), w, h);
        size.lineHeight = h;
        platform::gfx::PackedGlyph& glyph = size.glyphs[static_cast<std::size_t>(c - 32)];
        glyph.width = w;
        glyph.cover.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        // A glyph with no area keeps its empty cover and is not drawn.
        if (w > 0 && h > 0) raster->Draw(static_cast<unsigned char>(c), 0, 0, glyph.cover.data(), w, h, w);
      }
      sizes.push_back(std::move(size));
    }
    if (!sizes.empty() && Write(folder / platform::gfx::PackedFontFileName(request.face),
                                platform::gfx::PackFontSizes(sizes), report))
      ++report.fonts;
  }
}

}  // namespace

std::vector<FontRequest> GameFonts() {
  return {{"Verdana", {20, 25, 32, 44}}, {"Impact", {28, 34}}};
}

// Drops any fraction of the point size, then rounds to the nearest pixel by adding half of 72: 20
// points give (1920 + 36) / 72 = 27, and 25 give 2436 / 72 = 33.
int PixelHeight(float points) {
  const long long whole = static_cast<long long>(points);
  return static_cast<int>((whole * 96 + 36) / 72);
}

Report ConvertBase(const std::string& source, const std::string& target,
                   const std::vector<FontRequest>& fonts) {
  Report report;
  std::error_code ec;
  if (!fs::is_directory(source, ec)) {
    report.errors.push_back(source + ": no such folder");
    return report;
  }
  fs::create_directories(target, ec);
  // A folder is visited before its contents, so it exists in the target by the time its files are
  // written.
  for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path relative = fs::relative(it->path(), source, ec);
    // The relative path is kept whole, so packed models and music keep their source names and
    // extensions.
    const fs::path out = fs::path(target) / relative;
    if (it->is_directory(ec)) {
      fs::create_directories(out, ec);
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    const std::string extension = Lower(it->path().extension().string());
    // The first path component decides: Music/a/b.wav counts as music, but sounds/music/b.wav is
    // copied. The .x test below comes first, so a model inside the music folder is still packed as
    // a model.
    const std::string folder = Lower(relative.begin()->string());
    if (extension == ".x")
      Model(it->path(), out, report);
    else if (folder == "music")
      Music(it->path(), out, report);
    else
      Copy(it->path(), out, report);
  }
  // The increment overwrites whatever the loop body left in `ec`, so an error here comes from
  // opening or advancing the walk. The fonts are still made after it.
  if (ec) report.errors.push_back(source + ": " + ec.message());
  Fonts(fs::path(target) / "fonts", fonts, report);
  return report;
}

}  // namespace webassets
