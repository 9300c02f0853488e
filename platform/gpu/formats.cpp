// Pixel-format and vertex-format facts: sizes, pitches, names and the layout of flexible vertices.
#include <cstring>

#include "platform/gpu/types.h"

namespace platform::gpu {

// Compressed formats have no whole number of bytes per pixel and give 0, as does any format not
// listed. Sizes of compressed images must come from RowPitch and LevelSize.
unsigned BytesPerPixel(Format format) {
  switch (format) {
    case fmt::A8R8G8B8:
    case fmt::X8R8G8B8:
    case fmt::A8B8G8R8:
    case fmt::X8B8G8R8:
    case fmt::D32:
    case fmt::D24S8:
    case fmt::D24X8:
    case fmt::D24X4S4:
    case fmt::D24FS8:
      return 4;
    case fmt::R8G8B8:
      return 3;
    case fmt::R5G6B5:
    case fmt::X1R5G5B5:
    case fmt::A1R5G5B5:
    case fmt::A4R4G4B4:
    case fmt::X4R4G4B4:
    case fmt::A8L8:
    case fmt::D16:
    case fmt::D16Lockable:
    case fmt::D15S1:
      return 2;
    case fmt::A8:
    case fmt::L8:
      return 1;
    default:
      return 0;
  }
}

bool IsCompressed(Format format) {
  return format == fmt::Dxt1 || format == fmt::Dxt2 || format == fmt::Dxt3 || format == fmt::Dxt4 ||
         format == fmt::Dxt5;
}

bool IsDepthFormat(Format format) {
  switch (format) {
    case fmt::D16Lockable:
    case fmt::D32:
    case fmt::D15S1:
    case fmt::D24S8:
    case fmt::D24X8:
    case fmt::D24X4S4:
    case fmt::D16:
    case fmt::D24FS8:
      return true;
    default:
      return false;
  }
}

unsigned RowPitch(Format format, unsigned width) {
  if (IsCompressed(format)) {
    // Blocks are 4 pixels wide and partial ones count in full: width 10 gives 3 blocks, so 24
    // bytes for Dxt1 and 48 for the others.
    const unsigned blocks = (width + 3) / 4;
    return blocks * (format == fmt::Dxt1 ? 8u : 16u);
  }
  // Rows are packed without padding, so 5 pixels of R8G8B8 take 15 bytes. An unlisted format
  // yields 0.
  return width * BytesPerPixel(format);
}

unsigned LevelSize(Format format, unsigned width, unsigned height) {
  // The pitch covers one row of blocks, so the height is counted in blocks too: a 10 by 6 Dxt1
  // level is 24 * 2 = 48 bytes.
  if (IsCompressed(format)) return RowPitch(format, width) * ((height + 3) / 4);
  return RowPitch(format, width) * height;
}

// Returns string literals that the caller must not free, and never null: unlisted formats share
// the name of Unknown.
const char* FormatName(Format format) {
  switch (format) {
    case fmt::Unknown:
      return "UNKNOWN";
    case fmt::R8G8B8:
      return "R8G8B8";
    case fmt::A8R8G8B8:
      return "A8R8G8B8";
    case fmt::X8R8G8B8:
      return "X8R8G8B8";
    case fmt::R5G6B5:
      return "R5G6B5";
    case fmt::X1R5G5B5:
      return "X1R5G5B5";
    case fmt::A1R5G5B5:
      return "A1R5G5B5";
    case fmt::A4R4G4B4:
      return "A4R4G4B4";
    case fmt::A8:
      return "A8";
    case fmt::X4R4G4B4:
      return "X4R4G4B4";
    case fmt::A8B8G8R8:
      return "A8B8G8R8";
    case fmt::X8B8G8R8:
      return "X8B8G8R8";
    case fmt::L8:
      return "L8";
    case fmt::A8L8:
      return "A8L8";
    case fmt::D16Lockable:
      return "D16_LOCKABLE";
    case fmt::D32:
      return "D32";
    case fmt::D15S1:
      return "D15S1";
    case fmt::D24S8:
      return "D24S8";
    case fmt::D24X8:
      return "D24X8";
    case fmt::D24X4S4:
      return "D24X4S4";
    case fmt::D16:
      return "D16";
    case fmt::D24FS8:
      return "D24FS8";
    case fmt::Index16:
      return "INDEX16";
    case fmt::Index32:
      return "INDEX32";
    case fmt::Dxt1:
      return "DXT1";
    case fmt::Dxt2:
      return "DXT2";
    case fmt::Dxt3:
      return "DXT3";
    case fmt::Dxt4:
      return "DXT4";
    case fmt::Dxt5:
      return "DXT5";
    default:
      return "UNKNOWN";
  }
}

std::uint32_t FloatBits(float value) {
  std::uint32_t bits;
  // Copying the bytes keeps the bit pattern without breaking aliasing rules; 1.0f gives
  // 0x3F800000.
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float BitsFloat(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool DecodeVertexFormat(std::uint32_t format, VertexLayout& out) {
  // The output is reset first and filled as decoding goes on, so after a false return it may be
  // partly written and should not be used.
  out = VertexLayout{};
  std::uint32_t offset = 0;
  const std::uint32_t position = format & fvf::PositionMask;
  switch (position) {
    case fvf::Xyz:
      out.positionFloats = 3;
      break;
    case fvf::Xyzrhw:
      out.positionFloats = 4;
      out.pretransformed = true;
      break;
    case fvf::Xyzw:
      out.positionFloats = 4;
      break;
    case fvf::Xyzb1:
    case fvf::Xyzb2:
    case fvf::Xyzb3:
    case fvf::Xyzb4:
    case fvf::Xyzb5:
      out.positionFloats = 3;
      // The position codes rise by two per weight, counted from Xyzrhw: Xyzb1 lies two above it
      // and gives 1, Xyzb5 lies ten above and gives 5.
      out.blendWeights = static_cast<int>((position - fvf::Xyzrhw) / 2);
      break;
    default:
      return false;
  }
  out.position = 0;
  // Blend weights follow the position directly, so Xyzb2 puts the next element at (3 + 2) * 4 =
  // 20. The order of the tests below is the order of the elements in memory and must not change.
  offset = static_cast<std::uint32_t>(out.positionFloats + out.blendWeights) * 4;
  if (format & fvf::Normal) {
    out.normal = static_cast<int>(offset);
    offset += 12;
  }
  if (format & fvf::PSize) {
    out.pointSize = static_cast<int>(offset);
    offset += 4;
  }
  if (format & fvf::Diffuse) {
    out.diffuse = static_cast<int>(offset);
    offset += 4;
  }
  if (format & fvf::Specular) {
    out.specular = static_cast<int>(offset);
    offset += 4;
  }
  const std::uint32_t texCount = (format & fvf::TexCountMask) >> fvf::TexCountShift;
  // Each set has a two-bit size code from bit 16 up, so the 32-bit format has room for eight.
  if (texCount > 8) return false;
  out.texCoordCount = static_cast<int>(texCount);
  for (std::uint32_t i = 0; i < texCount; ++i) {
    // The codes do not follow the float count: 0 means two floats, 1 three, 2 four and 3 one.
    static constexpr int FloatsOfSizeCode[4] = {2, 3, 4, 1};
    const int floats = FloatsOfSizeCode[(format >> (i * 2 + 16)) & 3];
    out.texCoord[i] = static_cast<int>(offset);
    out.texCoordFloats[i] = floats;
    offset += static_cast<std::uint32_t>(floats) * 4;
  }
  // The running offset ends as the packed vertex size. Xyz, normal, diffuse and one two-float set
  // give 12 + 12 + 4 + 8 = 36.
  out.stride = offset;
  return true;
}

std::uint32_t VertexSize(std::uint32_t format) {
  VertexLayout layout;
  // Zero signals a format that cannot be decoded; a valid one has at least a 12-byte position.
  return DecodeVertexFormat(format, layout) ? layout.stride : 0;
}

}  // namespace platform::gpu
