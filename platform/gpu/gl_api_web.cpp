// The device's GL entry points in the browser build: WebGL 2 through emscripten's OpenGL ES 3.0
// functions, bound at link time. What the device asks of OpenGL 3.3 core that WebGL 2 lacks is
// provided here, so the device's own code stays the same:
// - shaders are GLSL 3.30 core; they are handed over as GLSL ES 3.00 (the version line, default
//   precisions, and vertex colours read in the device's BGRA byte order);
// - vertex colours given as GL_BGRA bytes are read as RGBA bytes and swapped in the shader;
// - texture data in the 16- and 32-bit BGRA layouts, and texture swizzles (X8R8G8B8's opaque alpha,
//   A8, L8, A8L8), are converted into RGBA bytes on upload, since WebGL has neither;
// - glGetTexImage reads the texture through a framebuffer, and BGRA read-backs are swapped;
// - buffers are made in WebGL at their first binding for drawing (WebGL fixes a buffer's kind then);
// - no mapped buffers: mapping returns null, and the device writes with glBufferSubData instead;
// - draws with a base vertex move the attribute pointers by it for the draw;
// - no clip control, no polygon modes (everything is filled), no provoking-vertex choice, no
//   border-clamped or mirror-once addressing (clamped to the edge instead), and only the
//   capabilities WebGL knows are enabled.
#define GL_GLEXT_PROTOTYPES 1
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gpu/gl_api.h"

namespace platform::gpu::detail {

// Gives the device desktop-style GL calls on top of WebGL 2. LoadGl fills this table with
// emscripten's own functions where they will do and with the wrappers of the unnamed namespace
// elsewhere. The wrappers share records of what passed through them: buffer names and waiting
// contents, the texture bound on each unit, swizzles and level sizes. Those records hold only
// while the calls that change them go through the table. An upload looks up the bound texture's
// swizzle and converts through ToRgba; a read-back finds its size in levelSizes, reads RGBA and
// lays it out through FromRgba.
GlFunctions gl;

namespace {

// ---- shaders ----

void APIENTRY ShaderSourceEs(GLuint shader, GLsizei count, const GLchar* const* strings,
                             const GLint* lengths) {
  std::string source;
  for (GLsizei i = 0; i < count; ++i) {
    // A null length array or a negative length means the string ends at its null character, as in
    // glShaderSource itself.
    if (lengths && lengths[i] >= 0)
      source.append(strings[i], static_cast<std::size_t>(lengths[i]));
    else
      source += strings[i];
  }
  const std::string desktop = "#version 330 core\n";
  if (source.compare(0, desktop.size(), desktop) == 0) {
    // Only a source that starts with exactly this version line is changed. The replacement keeps
    // #version first, as GLSL ES 3.00 demands, and adds the precisions because ES fragment shaders
    // have no default one for floats.
    source.replace(0, desktop.size(),
                   "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                   "precision highp sampler2D;\nprecision highp samplerCube;\n");
  }
  // Memory holds blue, green, red, alpha, so the attribute arrives with blue in x and red in z;
  // .bgra puts them back in order. The declaration must match to the letter, and a shader without
  // it is left alone. Any further attribute fed with GL_BGRA data needs its name in this list.
  for (const char* name : {"aDiffuse", "aSpecular"}) {
    const std::string declaration = std::string("in vec4 ") + name + ";\n";
    const std::size_t at = source.find(declaration);
    if (at == std::string::npos) continue;
    // The #define comes after the renamed declaration, so it rewrites only the uses further down
    // and not the declaration itself.
    source.replace(
        at, declaration.size(),
        std::string("in vec4 ") + name + "Bytes;\n#define " + name + " (" + name + "Bytes.bgra)\n");
  }
  const GLchar* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
}

void APIENTRY BindFragDataLocationEs(GLuint, GLuint, const GLchar*) {
  // A shader with one output writes colour attachment 0.
}

// ---- buffers ----
// WebGL gives a buffer its kind (indices or other data) at its first binding, and the device's first
// binding of every buffer is the copy target it fills it through. So buffers are made in WebGL at
// their first binding to a drawing target, and what is written into one before that waits here.

struct Buffer {
  // WebGL's own name, 0 until the first binding to a drawing target. It differs from the name the
  // device holds, which is the key in the map below.
  GLuint real = 0;
  std::vector<std::uint8_t> pending;
  GLenum usage = GL_STATIC_DRAW;
  // Tells a buffer that was given storage, even of size zero, from one that was only named; only
  // the former is uploaded when the WebGL buffer is made.
  bool filled = false;
};
std::map<GLuint, Buffer> buffers;
// Starts at 1 because 0 means no buffer. Names count upwards and are not handed out again after a
// delete, so a stale name finds nothing in the map.
GLuint nextBuffer = 1;
GLuint copyBound = 0;  // the buffer bound to GL_COPY_WRITE_BUFFER

bool CopyTarget(GLenum target) {
  return target == GL_COPY_WRITE_BUFFER || target == GL_COPY_READ_BUFFER;
}

// Hands out names from this layer's own counter without making anything in WebGL; BindBufferEs
// does that later.
void APIENTRY GenBuffersEs(GLsizei n, GLuint* names) {
  for (GLsizei i = 0; i < n; ++i) {
    names[i] = nextBuffer++;
    buffers[names[i]] = Buffer{};
  }
}

void APIENTRY DeleteBuffersEs(GLsizei n, const GLuint* names) {
  for (GLsizei i = 0; i < n; ++i) {
    const auto found = buffers.find(names[i]);
    if (found == buffers.end()) continue;
    if (found->second.real) glDeleteBuffers(1, &found->second.real);
    // GL unbinds a buffer when it is deleted; the remembered copy binding has to follow.
    if (copyBound == names[i]) copyBound = 0;
    buffers.erase(found);
  }
}

// For example, a new buffer 1 bound to GL_COPY_WRITE_BUFFER is only noted in copyBound, and 256
// bytes given to it land in pending. Binding it to GL_ELEMENT_ARRAY_BUFFER then makes the WebGL
// buffer as an index buffer and uploads the 256 bytes. Later bindings, to copy targets too, bind
// that WebGL buffer directly.
void APIENTRY BindBufferEs(GLenum target, GLuint name) {
  if (target == GL_COPY_WRITE_BUFFER) copyBound = name;
  const auto found = buffers.find(name);
  if (name == 0 || found == buffers.end()) {
    glBindBuffer(target, 0);
    return;
  }
  Buffer& b = found->second;
  if (!b.real) {
    // Binding here would fix the buffer's kind as non-index data, and it could then never serve as
    // an index buffer.
    if (CopyTarget(target)) return;
    glGenBuffers(1, &b.real);
    glBindBuffer(target, b.real);
    if (b.filled) glBufferData(target, static_cast<GLsizeiptr>(b.pending.size()), b.pending.data(), b.usage);
    // From here on the WebGL buffer holds the contents and Waiting no longer returns this entry,
    // so the local copy has no further use.
    b.pending = {};
    return;
  }
  glBindBuffer(target, b.real);
}

// The buffer a copy-target call works on while it has no WebGL buffer yet, or null.
Buffer* Waiting(GLenum target) {
  if (target != GL_COPY_WRITE_BUFFER) return nullptr;
  // With nothing bound copyBound is 0, which is never a key in the map, so the call goes on to
  // WebGL.
  const auto found = buffers.find(copyBound);
  if (found == buffers.end() || found->second.real) return nullptr;
  return &found->second;
}

void APIENTRY BufferDataEs(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  if (Buffer* b = Waiting(target)) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Null data still sets the size, with zeros as WebGL itself would fill it; the size matters
    // because BufferSubDataEs checks its writes against it.
    if (bytes)
      b->pending.assign(bytes, bytes + size);
    else
      b->pending.assign(static_cast<std::size_t>(size), 0);
    b->usage = usage;
    b->filled = true;
    return;
  }
  glBufferData(target, size, data, usage);
}

void APIENTRY BufferSubDataEs(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  if (Buffer* b = Waiting(target)) {
    // A write that does not fit is dropped whole: with 64 bytes waiting, 32 bytes at offset 48
    // would end at 80 and change nothing. No GL error is raised for it.
    if (offset < 0 || size < 0 || std::size_t(offset + size) > b->pending.size()) return;
    std::memcpy(b->pending.data() + offset, data, static_cast<std::size_t>(size));
    return;
  }
  glBufferSubData(target, offset, size, data);
}

// ---- vertex attributes ----

void APIENTRY VertexAttribPointerEs(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                    GLsizei stride, const void* pointer) {
  // ES does not take GL_BGRA as a component count. The four bytes are read in memory order, and
  // the shader text made by ShaderSourceEs swaps red and blue.
  if (size == GL_BGRA) size = 4;
  glVertexAttribPointer(index, size, type, normalized, stride, pointer);
}

// Index i must fetch vertex i + baseVertex. The same is had by starting each enabled array
// baseVertex strides later: with a base of 100 and a stride of 24, its pointer moves on by 2400
// bytes. The pointers belong to the bound vertex array object, so they are put back after the
// draw.
void APIENTRY DrawElementsBaseVertexEs(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                       GLint baseVertex) {
  if (baseVertex == 0) {
    glDrawElements(mode, count, type, indices);
    return;
  }
  struct Saved {
    GLuint index;
    GLint buffer, size, type, normalized, stride;
    void* pointer;
  };
  GLint previousBuffer = 0;
  // The queries give WebGL's own buffer names, not those from GenBuffersEs. They must go back
  // through glBindBuffer; BindBufferEs would look them up as the device's names and could bind a
  // different buffer.
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
  std::vector<Saved> moved;
  GLint attributes = 0;
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
  for (GLint i = 0; i < attributes && i < 16; ++i) {
    GLint enabled = 0;
    glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    if (!enabled) continue;
    Saved s{static_cast<GLuint>(i), 0, 0, 0, 0, 0, nullptr};
    glGetVertexAttribiv(s.index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &s.buffer);
    glGetVertexAttribiv(s.index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &s.size);
    glGetVertexAttribiv(s.index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &s.type);
    glGetVertexAttribiv(s.index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &s.normalized);
    glGetVertexAttribiv(s.index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &s.stride);
    glGetVertexAttribPointerv(s.index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &s.pointer);
    // Without a stride there is no distance to move by, and without a buffer there is no offset to
    // move. Such attributes stay as they are and are not recorded for restoring.
    if (s.stride == 0 || s.buffer == 0) continue;
    // glVertexAttribPointer ties the attribute to whatever GL_ARRAY_BUFFER holds at that moment,
    // so each attribute's own buffer is bound first, here and when restoring.
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(s.buffer));
    glVertexAttribPointer(s.index, s.size, static_cast<GLenum>(s.type), static_cast<GLboolean>(s.normalized),
                          s.stride, static_cast<char*>(s.pointer) + std::ptrdiff_t(baseVertex) * s.stride);
    moved.push_back(s);
  }
  glDrawElements(mode, count, type, indices);
  for (const Saved& s : moved) {
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(s.buffer));
    glVertexAttribPointer(s.index, s.size, static_cast<GLenum>(s.type), static_cast<GLboolean>(s.normalized),
                          s.stride, s.pointer);
  }
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
}

void* APIENTRY MapBufferRangeEs(GLenum, GLintptr, GLsizeiptr, GLbitfield) {
  return nullptr;
}
GLboolean APIENTRY UnmapBufferEs(GLenum) {
  return GL_FALSE;
}

// ---- textures ----

// Each texture's swizzle, applied to its data on upload.
struct Swizzle {
  // For each output channel, where it comes from: a source channel, GL_ONE or GL_ZERO. The default
  // leaves the pixel unchanged.
  GLint channel[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};
// Merely having an entry here, even an unchanged default one, sends a texture's uploads through
// the RGBA conversion.
std::map<GLuint, Swizzle> swizzles;
// Texture names by unit, column 0 for GL_TEXTURE_2D and column 1 for every other target. Indexing
// masks the unit with 31 to stay inside the array, so unit 32 would share the row of unit 0.
GLuint bound[32][2] = {};
// The size of every level uploaded, for reading it back (WebGL cannot be asked).
std::map<std::tuple<GLuint, GLenum, GLint>, std::pair<GLsizei, GLsizei>>
    levelSizes;  // per unit: 2D, cube map
GLuint activeUnit = 0;

// Cube map uploads name a single face as their target, so anything but GL_TEXTURE_2D is looked up
// in the cube column.
GLuint BoundTexture(GLenum target) {
  const bool cube = target != GL_TEXTURE_2D;
  return bound[activeUnit & 31][cube ? 1 : 0];
}

void APIENTRY ActiveTextureEs(GLenum unit) {
  activeUnit = unit - GL_TEXTURE0;
  glActiveTexture(unit);
}
void APIENTRY BindTextureEs(GLenum target, GLuint texture) {
  bound[activeUnit & 31][target == GL_TEXTURE_2D ? 0 : 1] = texture;
  glBindTexture(target, texture);
}
void APIENTRY DeleteTexturesEs(GLsizei n, const GLuint* textures) {
  for (GLsizei i = 0; i < n; ++i) {
    // GL may give a deleted name to a new texture, which would otherwise inherit the old swizzle
    // and level sizes.
    swizzles.erase(textures[i]);
    for (auto it = levelSizes.begin(); it != levelSizes.end();)
      it = std::get<0>(it->first) == textures[i] ? levelSizes.erase(it) : std::next(it);
  }
  glDeleteTextures(n, textures);
}

GLint Addressing(GLint mode) {
  if (mode == GL_CLAMP_TO_BORDER || mode == GL_MIRROR_CLAMP_TO_EDGE) return GL_CLAMP_TO_EDGE;
  return mode;
}
bool IsAddressing(GLenum name) {
  return name == GL_TEXTURE_WRAP_S || name == GL_TEXTURE_WRAP_T || name == GL_TEXTURE_WRAP_R;
}
// ES 3.0 has neither of these two parameters. Passing them on would raise GL_INVALID_ENUM, so the
// setters below drop them silently.
bool KnownParameter(GLenum name) {
  return name != GL_TEXTURE_LOD_BIAS && name != GL_TEXTURE_BORDER_COLOR;
}

void APIENTRY TexParameteriEs(GLenum target, GLenum name, GLint value) {
  if (!KnownParameter(name)) return;
  glTexParameteri(target, name, IsAddressing(name) ? Addressing(value) : value);
}
void APIENTRY TexParameterivEs(GLenum target, GLenum name, const GLint* values) {
  if (name == GL_TEXTURE_SWIZZLE_RGBA) {
    // Only recorded: texels already uploaded do not change. The swizzle therefore has to be set
    // before the texture's first upload, with the texture bound on the active unit.
    Swizzle& s = swizzles[BoundTexture(target)];
    for (int i = 0; i < 4; ++i) s.channel[i] = values[i];
    return;
  }
  if (!KnownParameter(name)) return;
  glTexParameteriv(target, name, values);
}
void APIENTRY SamplerParameteriEs(GLuint sampler, GLenum name, GLint value) {
  if (!KnownParameter(name)) return;
  glSamplerParameteri(sampler, name, IsAddressing(name) ? Addressing(value) : value);
}
void APIENTRY SamplerParameterfEs(GLuint sampler, GLenum name, GLfloat value) {
  if (!KnownParameter(name)) return;
  glSamplerParameterf(sampler, name, value);
}
void APIENTRY SamplerParameterfvEs(GLuint sampler, GLenum name, const GLfloat* values) {
  if (!KnownParameter(name)) return;
  glSamplerParameterfv(sampler, name, values);
}

// Scales a value of the given bit width to 0..255, rounding to nearest; adding half of max before
// dividing does the rounding. For 5 bits, 16 gives (4080 + 15) / 31 = 132, and 31 gives exactly
// 255.
std::uint8_t Expand(unsigned value, unsigned bits) {
  const unsigned max = (1u << bits) - 1;
  return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

// One pixel of the desktop layouts as red, green, blue, alpha bytes; false for layouts WebGL reads
// as they are.
bool ReadPixel(GLenum format, GLenum type, const std::uint8_t* p, std::uint8_t rgba[4]) {
  if (type == GL_UNSIGNED_INT_8_8_8_8_REV || (type == GL_UNSIGNED_BYTE && format == GL_BGRA)) {
    if (format == GL_BGRA) {
      rgba[0] = p[2], rgba[1] = p[1], rgba[2] = p[0], rgba[3] = p[3];
    } else {
      rgba[0] = p[0], rgba[1] = p[1], rgba[2] = p[2], rgba[3] = p[3];
    }
    return true;
  }
  if (type == GL_UNSIGNED_SHORT_1_5_5_5_REV || type == GL_UNSIGNED_SHORT_4_4_4_4_REV) {
    // The 16-bit layouts are put together low byte first. In 1-5-5-5, 0xFC00 is opaque red: the
    // top bit gives alpha 255 and the next five bits are all set.
    const unsigned v = p[0] | (unsigned(p[1]) << 8);
    if (type == GL_UNSIGNED_SHORT_1_5_5_5_REV) {
      rgba[0] = Expand((v >> 10) & 31, 5), rgba[1] = Expand((v >> 5) & 31, 5), rgba[2] = Expand(v & 31, 5);
      rgba[3] = (v & 0x8000) ? 255 : 0;
    } else {
      // In 4-4-4-4 the top four bits are alpha, then red, green and blue: 0x8F00 is full red with
      // alpha 136.
      rgba[0] = Expand((v >> 8) & 15, 4), rgba[1] = Expand((v >> 4) & 15, 4), rgba[2] = Expand(v & 15, 4);
      rgba[3] = Expand(v >> 12, 4);
    }
    return true;
  }
  // WebGL takes this layout and the ones below as they are, so they are decoded here only for a
  // texture with a swizzle. Channels the layout lacks read as 0 and a missing alpha as 255, as GL
  // samples them.
  if (type == GL_UNSIGNED_SHORT_5_6_5) {
    const unsigned v = p[0] | (unsigned(p[1]) << 8);
    rgba[0] = Expand(v >> 11, 5), rgba[1] = Expand((v >> 5) & 63, 6), rgba[2] = Expand(v & 31, 5),
    rgba[3] = 255;
    return true;
  }
  if (type == GL_UNSIGNED_BYTE && format == GL_RED) {
    rgba[0] = p[0], rgba[1] = 0, rgba[2] = 0, rgba[3] = 255;
    return true;
  }
  if (type == GL_UNSIGNED_BYTE && format == GL_RG) {
    rgba[0] = p[0], rgba[1] = p[1], rgba[2] = 0, rgba[3] = 255;
    return true;
  }
  if (type == GL_UNSIGNED_BYTE && format == GL_RGBA) {
    std::memcpy(rgba, p, 4);
    return true;
  }
  return false;
}

// Bytes per pixel in the caller's memory, used to step through rows. The final 2 fits the packed
// 16-bit types; a type of another size needs a case of its own.
unsigned PixelBytes(GLenum format, GLenum type) {
  if (type == GL_UNSIGNED_BYTE) return format == GL_RED ? 1 : format == GL_RG ? 2 : format == GL_RGB ? 3 : 4;
  if (type == GL_UNSIGNED_INT_8_8_8_8_REV) return 4;
  return 2;
}

// With the swizzle red, red, red, one, a GL_RED byte of 0x80 becomes 80 80 80 FF, which is how a
// luminance texture is made. GL_ZERO falls to the default.
std::uint8_t Pick(GLint channel, const std::uint8_t rgba[4]) {
  switch (channel) {
    case GL_RED:
      return rgba[0];
    case GL_GREEN:
      return rgba[1];
    case GL_BLUE:
      return rgba[2];
    case GL_ALPHA:
      return rgba[3];
    case GL_ONE:
      return 255;
    default:
      return 0;
  }
}

// The data as RGBA bytes with the texture's swizzle applied; empty when it goes up as it is.
std::vector<std::uint8_t> ToRgba(GLenum target, GLsizei w, GLsizei h, GLenum format, GLenum type,
                                 const void* data) {
  std::vector<std::uint8_t> out;
  if (!data || w <= 0 || h <= 0) return out;
  const auto found = swizzles.find(BoundTexture(target));
  const bool swizzled = found != swizzles.end();
  const bool plainRgba = format == GL_RGBA && type == GL_UNSIGNED_BYTE;
  if (plainRgba && !swizzled) return out;
  const Swizzle swizzle = swizzled ? found->second : Swizzle{};
  const unsigned bytes = PixelBytes(format, type);
  // Source rows are padded to the unpack alignment in force. Three 2-byte pixels make 6 bytes,
  // which an alignment of 4 rounds up to 8. This must run while the caller's alignment is still
  // set.
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  const std::size_t row =
      (std::size_t(w) * bytes + std::size_t(alignment) - 1) / std::size_t(alignment) * std::size_t(alignment);
  // The result has no row padding: pixel (x, y) starts at (y * w + x) * 4.
  out.resize(std::size_t(w) * std::size_t(h) * 4);
  const auto* src = static_cast<const std::uint8_t*>(data);
  for (GLsizei y = 0; y < h; ++y) {
    for (GLsizei x = 0; x < w; ++x) {
      std::uint8_t rgba[4] = {0, 0, 0, 255};
      if (!ReadPixel(format, type, src + std::size_t(y) * row + std::size_t(x) * bytes, rgba)) {
        out.clear();
        return out;
      }
      std::uint8_t* dst = &out[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      for (int c = 0; c < 4; ++c) dst[c] = Pick(swizzle.channel[c], rgba);
    }
  }
  return out;
}

// Layouts WebGL cannot take at all, whether or not the texture has a swizzle. Both upload
// functions must use the same test, or a level would be created in one format and updated in
// another.
bool NeedsRgba(GLenum format, GLenum type) {
  return format == GL_BGRA || type == GL_UNSIGNED_INT_8_8_8_8_REV || type == GL_UNSIGNED_SHORT_1_5_5_5_REV ||
         type == GL_UNSIGNED_SHORT_4_4_4_4_REV;
}

void APIENTRY TexImage2DEs(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h,
                           GLint border, GLenum format, GLenum type, const void* data) {
  // Recorded before the conversion so that every level specified here can be read back, even one
  // given no data.
  levelSizes[{BoundTexture(target), target, level}] = {w, h};
  const bool swizzled = swizzles.count(BoundTexture(target)) != 0;
  if (NeedsRgba(format, type) || swizzled) {
    std::vector<std::uint8_t> rgba = ToRgba(target, w, h, format, type, data);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // ToRgba has already used the caller's alignment; its own rows are tight. With an alignment of
    // 8, WebGL would expect a 3-pixel row to take 16 bytes instead of 12. The caller's value is
    // restored afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The internal format becomes GL_RGBA8 whatever was asked for, to match the converted bytes.
    // With null data the level is only allocated, to be filled through TexSubImage2DEs.
    glTexImage2D(target, level, GL_RGBA8, w, h, border, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.empty() ? nullptr : rgba.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return;
  }
  glTexImage2D(target, level, internalFormat, w, h, border, format, type, data);
}

void APIENTRY TexSubImage2DEs(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h,
                              GLenum format, GLenum type, const void* data) {
  const bool swizzled = swizzles.count(BoundTexture(target)) != 0;
  if (NeedsRgba(format, type) || swizzled) {
    std::vector<std::uint8_t> rgba = ToRgba(target, w, h, format, type, data);
    // Null data or an empty rectangle leaves nothing to write.
    if (rgba.empty()) return;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(target, level, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return;
  }
  glTexSubImage2D(target, level, x, y, w, h, format, type, data);
}

// Writes RGBA bytes in the layout asked for (the 32-bit layouts; others are left as zeros).
void FromRgba(const std::vector<std::uint8_t>& rgba, GLsizei w, GLsizei h, GLenum format, GLenum type,
              void* out) {
  const unsigned bytes = PixelBytes(format, type);
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  // Destination rows are padded to the caller's pack alignment, by the same rounding as in ToRgba.
  const std::size_t row =
      (std::size_t(w) * bytes + std::size_t(alignment) - 1) / std::size_t(alignment) * std::size_t(alignment);
  auto* dst = static_cast<std::uint8_t*>(out);
  for (GLsizei y = 0; y < h; ++y) {
    for (GLsizei x = 0; x < w; ++x) {
      const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      std::uint8_t* d = dst + std::size_t(y) * row + std::size_t(x) * bytes;
      if (bytes != 4) {
        std::memset(d, 0, bytes);
      } else if (format == GL_BGRA) {
        d[0] = p[2], d[1] = p[1], d[2] = p[0], d[3] = p[3];
      } else {
        std::memcpy(d, p, 4);
      }
    }
  }
}

void APIENTRY ReadPixelsEs(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* out) {
  // WebGL can read this pair directly. Every other layout is read as RGBA into a tight temporary
  // and rearranged by FromRgba.
  if (format == GL_RGBA && type == GL_UNSIGNED_BYTE) {
    glReadPixels(x, y, w, h, format, type, out);
    return;
  }
  if (w <= 0 || h <= 0 || !out) return;
  std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // Restored before FromRgba runs, because FromRgba asks GL for the pack alignment to space the
  // caller's rows.
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  FromRgba(rgba, w, h, format, type, out);
}

// Works on the texture bound on the active unit, and only for levels specified through
// TexImage2DEs, since the size comes from levelSizes. With no such record, or when the level
// cannot be attached as a colour target, out is left untouched.
void APIENTRY GetTexImageEs(GLenum target, GLint level, GLenum format, GLenum type, void* out) {
  const GLuint texture = BoundTexture(target);
  const auto size = levelSizes.find({texture, target, level});
  if (!texture || !out || size == levelSizes.end()) return;
  const GLsizei w = size->second.first, h = size->second.second;
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, level);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    ReadPixelsEs(0, 0, w, h, format, type, out);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  glDeleteFramebuffers(1, &framebuffer);
}

// ---- state ----

bool WebGlCapability(GLenum cap) {
  switch (cap) {
    case GL_BLEND:
    case GL_CULL_FACE:
    case GL_DEPTH_TEST:
    case GL_DITHER:
    case GL_POLYGON_OFFSET_FILL:
    case GL_RASTERIZER_DISCARD:
    case GL_SAMPLE_ALPHA_TO_COVERAGE:
    case GL_SAMPLE_COVERAGE:
    case GL_SCISSOR_TEST:
    case GL_STENCIL_TEST:
      return true;
    default:
      return false;
  }
}
void APIENTRY EnableEs(GLenum cap) {
  if (WebGlCapability(cap)) glEnable(cap);
}
void APIENTRY DisableEs(GLenum cap) {
  if (WebGlCapability(cap)) glDisable(cap);
}
void APIENTRY DepthRangeEs(GLdouble n, GLdouble f) {
  glDepthRangef(static_cast<GLfloat>(n), static_cast<GLfloat>(f));
}
void APIENTRY ClearDepthEs(GLdouble d) {
  glClearDepthf(static_cast<GLfloat>(d));
}
void APIENTRY PolygonModeEs(GLenum, GLenum) {}
void APIENTRY ProvokingVertexEs(GLenum) {}
// ES has only the list form. With a framebuffer object bound its single entry must be
// GL_COLOR_ATTACHMENT0 or GL_NONE, and with the default framebuffer GL_BACK or GL_NONE.
void APIENTRY DrawBufferEs(GLenum buffer) {
  glDrawBuffers(1, &buffer);
}
void APIENTRY WaitSyncEs(GLsync sync, GLbitfield flags, GLuint64 timeout) {
  glWaitSync(sync, flags, timeout);
}
// Returns at once, so GL_TIMEOUT_EXPIRED means "not yet" however long a wait was asked for. A
// fence may not pass until control returns to the browser, so callers should ask again in a later
// frame rather than loop on it.
GLenum APIENTRY ClientWaitSyncEs(GLsync sync, GLbitfield flags, GLuint64) {
  // WebGL waits for nothing on the client; a fence is only ever asked whether it has passed.
  return glClientWaitSync(sync, flags, 0);
}

}  // namespace

// Nothing is looked up at run time, so this cannot fail. The table has to be filled before
// anything is called through it.
bool LoadGl() {
  gl.GetError = glGetError;
  gl.GetString = glGetString;
  gl.GetStringi = glGetStringi;
  gl.GetIntegerv = glGetIntegerv;
  gl.GetFloatv = glGetFloatv;
  gl.Enable = EnableEs;
  gl.Disable = DisableEs;
  gl.DepthFunc = glDepthFunc;
  gl.DepthMask = glDepthMask;
  gl.DepthRange = DepthRangeEs;
  gl.BlendFunc = glBlendFunc;
  gl.BlendFuncSeparate = glBlendFuncSeparate;
  gl.BlendEquation = glBlendEquation;
  gl.BlendColor = glBlendColor;
  gl.CullFace = glCullFace;
  gl.FrontFace = glFrontFace;
  gl.PolygonMode = PolygonModeEs;
  gl.ColorMask = glColorMask;
  gl.Viewport = glViewport;
  gl.Scissor = glScissor;
  gl.ClearColor = glClearColor;
  gl.ClearDepth = ClearDepthEs;
  gl.ClearStencil = glClearStencil;
  gl.Clear = glClear;
  gl.StencilFunc = glStencilFunc;
  gl.StencilOp = glStencilOp;
  gl.StencilMask = glStencilMask;
  gl.ProvokingVertex = ProvokingVertexEs;
  gl.PixelStorei = glPixelStorei;
  gl.ReadPixels = ReadPixelsEs;
  gl.ReadBuffer = glReadBuffer;
  gl.DrawBuffer = DrawBufferEs;
  gl.GetFramebufferAttachmentParameteriv = glGetFramebufferAttachmentParameteriv;
  // Null rather than an empty function, so a caller must test the pointer before using it.
  gl.ClipControl = nullptr;
  // The buffer entries belong together: names from GenBuffersEs mean nothing to WebGL's own
  // functions.
  gl.GenBuffers = GenBuffersEs;
  gl.DeleteBuffers = DeleteBuffersEs;
  gl.BindBuffer = BindBufferEs;
  gl.BufferData = BufferDataEs;
  gl.BufferSubData = BufferSubDataEs;
  gl.MapBufferRange = MapBufferRangeEs;
  gl.UnmapBuffer = UnmapBufferEs;
  gl.GenVertexArrays = glGenVertexArrays;
  gl.DeleteVertexArrays = glDeleteVertexArrays;
  gl.BindVertexArray = glBindVertexArray;
  gl.EnableVertexAttribArray = glEnableVertexAttribArray;
  gl.DisableVertexAttribArray = glDisableVertexAttribArray;
  gl.VertexAttribPointer = VertexAttribPointerEs;
  gl.VertexAttrib4f = glVertexAttrib4f;
  gl.GenTextures = glGenTextures;
  gl.DeleteTextures = DeleteTexturesEs;
  gl.BindTexture = BindTextureEs;
  gl.ActiveTexture = ActiveTextureEs;
  gl.TexImage2D = TexImage2DEs;
  gl.TexSubImage2D = TexSubImage2DEs;
  // Goes straight to WebGL, so compressed levels get no swizzle and no entry in levelSizes.
  gl.CompressedTexImage2D = glCompressedTexImage2D;
  gl.TexParameteri = TexParameteriEs;
  gl.TexParameteriv = TexParameterivEs;
  gl.GetTexImage = GetTexImageEs;
  gl.GenerateMipmap = glGenerateMipmap;
  gl.GenSamplers = glGenSamplers;
  gl.DeleteSamplers = glDeleteSamplers;
  gl.BindSampler = glBindSampler;
  gl.SamplerParameteri = SamplerParameteriEs;
  gl.SamplerParameterf = SamplerParameterfEs;
  gl.SamplerParameterfv = SamplerParameterfvEs;
  gl.GenFramebuffers = glGenFramebuffers;
  gl.DeleteFramebuffers = glDeleteFramebuffers;
  gl.BindFramebuffer = glBindFramebuffer;
  gl.FramebufferTexture2D = glFramebufferTexture2D;
  gl.FramebufferRenderbuffer = glFramebufferRenderbuffer;
  gl.CheckFramebufferStatus = glCheckFramebufferStatus;
  gl.BlitFramebuffer = glBlitFramebuffer;
  gl.GenRenderbuffers = glGenRenderbuffers;
  gl.DeleteRenderbuffers = glDeleteRenderbuffers;
  gl.BindRenderbuffer = glBindRenderbuffer;
  gl.RenderbufferStorage = glRenderbufferStorage;
  gl.RenderbufferStorageMultisample = glRenderbufferStorageMultisample;
  gl.GetInternalformativ = glGetInternalformativ;
  gl.CreateShader = glCreateShader;
  gl.DeleteShader = glDeleteShader;
  gl.ShaderSource = ShaderSourceEs;
  gl.CompileShader = glCompileShader;
  gl.GetShaderiv = glGetShaderiv;
  gl.GetShaderInfoLog = glGetShaderInfoLog;
  gl.CreateProgram = glCreateProgram;
  gl.DeleteProgram = glDeleteProgram;
  gl.AttachShader = glAttachShader;
  gl.LinkProgram = glLinkProgram;
  gl.GetProgramiv = glGetProgramiv;
  gl.GetProgramInfoLog = glGetProgramInfoLog;
  gl.UseProgram = glUseProgram;
  gl.BindAttribLocation = glBindAttribLocation;
  gl.BindFragDataLocation = BindFragDataLocationEs;
  gl.GetUniformLocation = glGetUniformLocation;
  gl.Uniform1i = glUniform1i;
  gl.Uniform1f = glUniform1f;
  gl.Uniform2f = glUniform2f;
  gl.Uniform3f = glUniform3f;
  gl.Uniform4f = glUniform4f;
  gl.Uniform1fv = glUniform1fv;
  gl.Uniform3fv = glUniform3fv;
  gl.Uniform4fv = glUniform4fv;
  gl.UniformMatrix3fv = glUniformMatrix3fv;
  gl.UniformMatrix4fv = glUniformMatrix4fv;
  gl.DrawArrays = glDrawArrays;
  gl.DrawElements = glDrawElements;
  gl.DrawElementsBaseVertex = DrawElementsBaseVertexEs;
  gl.FenceSync = glFenceSync;
  gl.ClientWaitSync = ClientWaitSyncEs;
  gl.WaitSync = WaitSyncEs;
  gl.DeleteSync = glDeleteSync;
  gl.Flush = glFlush;
  gl.Finish = glFinish;
  return true;
}

GlExtensions ReadGlExtensions() {
  GlExtensions found;
  GLint extensions = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
  for (GLint i = 0; i < extensions; ++i) {
    const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    // Building a std::string from null is undefined, so a missing name is skipped.
    if (!name) continue;
    const std::string n = name;
    // WebGL names its extensions differently; emscripten gives them a "GL_" in front.
    if (n == "GL_EXT_texture_filter_anisotropic") found.anisotropy = true;
  }
  return found;
}

}  // namespace platform::gpu::detail
