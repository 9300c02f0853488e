// Vertex input and the draws: the vertex format, stream and index sources, the vertex arrays set up for
// them, the streaming buffer of draws from caller memory, and the three draw calls.
#include <cstring>

#include "platform/gpu/device.h"
#include "platform/gpu/device_local.h"

namespace platform::gpu {

using namespace detail;

namespace {

// Sets up a vertex array for the current vertex format from a buffer, unless it already is.
void ApplyAttributes(Core& c, GLuint vao, std::uint32_t& vaoFvf, std::uint32_t& vaoOffset,
                     std::uint32_t& vaoStride, std::uint32_t& vaoEnabled, std::uint64_t& vaoGeneration,
                     GLuint buffer, std::uint32_t offset, std::uint32_t stride) {
  // Binding goes through the cached name, so a draw that stays on the same vertex array issues no
  // bind call.
  if (c.boundVao != vao) {
    gl.BindVertexArray(vao);
    c.boundVao = vao;
  }
  // A match on format, offset, stride and generation means this array already holds the right
  // pointers. The buffer is not compared, so each array has to stay tied to one buffer.
  if (vaoFvf == c.fvf && vaoOffset == offset && vaoStride == stride && vaoGeneration == c.vaoGeneration)
    return;
  const VertexLayout& l = c.layout;
  // VertexAttribPointer captures whichever buffer is bound to GL_ARRAY_BUFFER at the time, so this
  // bind must come before the pointer calls.
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  std::uint32_t wanted = 0;
  auto pointer = [&](int location, int size, GLenum type, bool normalised, int at) {
    // A negative offset marks an element that the format lacks. Its bit stays out of the wanted
    // mask, so the loop below switches its array off if it was on.
    if (at < 0) return;
    wanted |= 1u << location;
    gl.VertexAttribPointer(static_cast<GLuint>(location), size, type, normalised ? GL_TRUE : GL_FALSE,
                           static_cast<GLsizei>(stride),
                           reinterpret_cast<const void*>(std::uintptr_t(offset) + at));
  };
  pointer(AttribPosition, l.positionFloats, GL_FLOAT, false, l.position);
  pointer(AttribNormal, 3, GL_FLOAT, false, l.normal);
  pointer(AttribPointSize, 1, GL_FLOAT, false, l.pointSize);
  // GL_BGRA as the size reads four bytes stored blue first and hands them to the shader as RGBA.
  // OpenGL accepts it only with normalised data.
  pointer(AttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, true, l.diffuse);
  pointer(AttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, true, l.specular);
  for (int set = 0; set < l.texCoordCount; ++set)
    pointer(AttribTexCoord0 + set, l.texCoordFloats[set], GL_FLOAT, false, l.texCoord[set]);
  // Only locations that differ are toggled. With wanted 0101 and enabled 0011 the change is 0110:
  // location 2 is enabled, location 1 disabled, and location 0 left alone.
  const std::uint32_t change = wanted ^ vaoEnabled;
  for (int location = 0; location < 16; ++location) {
    if (!(change & (1u << location))) continue;
    if (wanted & (1u << location))
      gl.EnableVertexAttribArray(static_cast<GLuint>(location));
    else
      gl.DisableVertexAttribArray(static_cast<GLuint>(location));
  }
  vaoEnabled = wanted;
  vaoFvf = c.fvf;
  vaoOffset = offset;
  vaoStride = stride;
  vaoGeneration = c.vaoGeneration;
}

// Everything a draw needs: context, GL state, program, uniforms, textures. Fails when nothing can be
// drawn (device lost or the program failed to build).
HRESULT PrepareDraw(Core& c, PrimitiveType type) {
  if (c.OnWorker()) return InvalidCall;
  if (!c.MakeCurrent()) return DeviceLost;
  ++c.writes;
  if (c.fvf == 0 || c.layout.position < 0) return InvalidCall;
  const bool points = type == PrimitiveType::PointList;
  // A switch between points and other primitives forces a new key only while point sprites are
  // enabled; otherwise the existing key serves both.
  if (c.keyDirty || (points != c.lastDrawPoints && c.rs[static_cast<int>(RenderState::PointSpriteEnable)]))
    ComputeKey(c, points);
  // The program is built at the first draw that finds none. A failed build leaves the pointer
  // null, and the draw is refused.
  if (!c.program) {
    c.program = BuildProgram(c, c.key);
    if (!c.program) return InvalidCall;
  }
  if (c.boundProgram != c.program->name) {
    gl.UseProgram(c.program->name);
    c.boundProgram = c.program->name;
  }
  ApplyGlState(c);
  if (c.samplerDirty) ApplySamplers(c);
  if (c.textureDirty) ApplyTextures(c);
  UploadUniforms(c, *c.program);
  return S_OK;
}

}  // namespace

// The vertex buffer's own vertex array, made on first use.
void detail::Access::ApplyStream(Core& c, VertexBuffer& vb, std::uint32_t stride) {
  // OpenGL never hands out the name 0 for a generated array, so 0 can stand for "not made yet".
  if (vb.vao_ == 0) gl.GenVertexArrays(1, &vb.vao_);
  ApplyAttributes(c, vb.vao_, vb.vaoFvf_, vb.vaoOffset_, vb.vaoStride_, vb.vaoEnabled_, vb.vaoGeneration_,
                  vb.buffer_, c.streamOffset, stride);
}

// ---- Vertex format and sources ----

HRESULT Device::SetVertexShader(VertexShader* shader) {
  // Only null is accepted, since vertices are described by the format given to SetFvf.
  return shader ? InvalidCall : S_OK;
}

HRESULT Device::SetFvf(std::uint32_t fvf) {
  Core& c = *core_;
  if (c.fvf == fvf) return S_OK;
  VertexLayout layout;
  // Decoding goes into a local layout, so a rejected format leaves the current format and layout
  // as they were.
  if (!DecodeVertexFormat(fvf, layout)) return InvalidCall;
  c.fvf = fvf;
  c.layout = layout;
  // The next PrepareDraw recomputes the key. The vertex arrays need no flag, because
  // ApplyAttributes compares the format itself.
  c.keyDirty = true;
  return S_OK;
}

HRESULT Device::GetFvf(std::uint32_t& out) const {
  out = core_->fvf;
  return S_OK;
}

HRESULT Device::SetStreamSource(unsigned stream, VertexBuffer* buffer, std::uint32_t offset,
                                std::uint32_t stride) {
  Core& c = *core_;
  // Stream 0 is the only one supported. A null buffer is accepted and clears the source, after
  // which DrawPrimitive and DrawIndexedPrimitive return InvalidCall.
  if (stream != 0) return InvalidCall;
  if (buffer && (buffer->GetPool() == Pool::SystemMem || buffer->GetPool() == Pool::Scratch))
    return InvalidCall;
  if (c.stream == buffer && c.streamOffset == offset && c.streamStride == stride) return S_OK;
  c.stream = buffer;
  c.streamOffset = offset;
  c.streamStride = stride;
  return S_OK;
}

HRESULT Device::SetIndices(IndexBuffer* indices) {
  Core& c = *core_;
  if (c.indices == indices) return S_OK;
  c.indices = indices;
  return S_OK;
}

// ---- Draws ----

std::uint32_t VertexCountOf(PrimitiveType type, std::uint32_t primitiveCount) {
  // Lists multiply and strips or fans add: 4 triangles take 12 vertices as a list but 6 as a
  // strip.
  switch (type) {
    case PrimitiveType::PointList:
      return primitiveCount;
    case PrimitiveType::LineList:
      return primitiveCount * 2;
    case PrimitiveType::LineStrip:
      return primitiveCount + 1;
    case PrimitiveType::TriangleList:
      return primitiveCount * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
      return primitiveCount + 2;
  }
  return 0;
}

HRESULT Device::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) {
  Core& c = *core_;
  if (!ValidPrimitive(type) || !c.stream) return InvalidCall;
  if (primitiveCount == 0) return S_OK;
  // A stream stride of zero means tightly packed vertices, so the size of the current format is
  // used instead.
  const std::uint32_t stride = c.streamStride ? c.streamStride : c.layout.stride;
  const std::uint64_t count = VertexCountOf(type, primitiveCount);
  // The last vertex needs only its own size, not a whole stride. With offset 0, stride 32, a
  // 24-byte format, start 10 and 3 vertices, it begins at 12 * 32 = 384 and the buffer must hold
  // 408 bytes.
  if (stride == 0 || c.streamOffset + (std::uint64_t(startVertex) + count - 1) * stride + c.layout.stride >
                         c.stream->GetLength())
    return InvalidCall;
  if (const HRESULT hr = PrepareDraw(c, type); Failed(hr)) return hr;
  Access::ApplyStream(c, *c.stream, stride);
  // The start vertex goes to the draw call rather than into the attribute pointers, so draws from
  // different places in one buffer reuse the same array setup.
  gl.DrawArrays(GlPrimitive(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
  return S_OK;
}

HRESULT Device::DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertexIndex, std::uint32_t,
                                     std::uint32_t, std::uint32_t startIndex, std::uint32_t primitiveCount) {
  Core& c = *core_;
  if (!ValidPrimitive(type) || !c.stream || !c.indices) return InvalidCall;
  if (primitiveCount == 0) return S_OK;
  const std::uint32_t stride = c.streamStride ? c.streamStride : c.layout.stride;
  const std::uint32_t indexSize = c.indices->GetFormat() == fmt::Index32 ? 4 : 2;
  const std::uint64_t count = VertexCountOf(type, primitiveCount);
  // Only the index range is checked here. Start 6 with 3 indices of 2 bytes needs an index buffer
  // of at least 18 bytes.
  if (stride == 0 || (std::uint64_t(startIndex) + count) * indexSize > c.indices->GetLength())
    return InvalidCall;
  if (const HRESULT hr = PrepareDraw(c, type); Failed(hr)) return hr;
  VertexBuffer& vb = *c.stream;
  // This must be read before ApplyStream, which brings the buffer's generation up to date and
  // would hide that the array was stale.
  const bool stale = vb.vaoGeneration_ != c.vaoGeneration;
  Access::ApplyStream(c, vb, stride);
  // The element buffer binding belongs to the vertex array, so it is set after ApplyStream has
  // bound that array and remembered per vertex buffer.
  if (vb.vaoIndices_ != c.indices->buffer_ || stale) {
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.indices->buffer_);
    vb.vaoIndices_ = c.indices->buffer_;
  }
  // The index position is passed as a byte offset, so start 6 with 2-byte indices becomes 12.
  // OpenGL adds the base vertex to each index it fetches.
  gl.DrawElementsBaseVertex(
      GlPrimitive(type), static_cast<GLsizei>(count), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
      reinterpret_cast<const void*>(std::uintptr_t(startIndex) * indexSize), baseVertexIndex);
  return S_OK;
}

// Size of the buffer that draws from caller memory are streamed through.
constexpr std::uint32_t StreamingCapacity = 1u << 20;

HRESULT Device::DrawPrimitiveUp(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                                std::uint32_t stride) {
  Core& c = *core_;
  if (!ValidPrimitive(type) || !vertices || stride == 0) return InvalidCall;
  if (primitiveCount == 0) return S_OK;
  const std::uint32_t count = VertexCountOf(type, primitiveCount);
  if (const HRESULT hr = PrepareDraw(c, type); Failed(hr)) return hr;
  const std::uint32_t bytes = count * stride;
  gl.BindBuffer(GL_ARRAY_BUFFER, c.streamingBuffer);
  std::uint32_t offset = 0;
  // Data larger than the streaming buffer gets storage of exactly its own size. The recorded size
  // then differs from StreamingCapacity, which makes the next smaller draw allocate the normal
  // buffer again.
  if (bytes > StreamingCapacity) {
    gl.BufferData(GL_ARRAY_BUFFER, bytes, vertices, GL_STREAM_DRAW);
    c.streamingSize = c.streamingUsed = bytes;
  } else {
    // Rounds up to a multiple of 16: after 100 used bytes the next draw starts at 112.
    offset = (c.streamingUsed + 15u) & ~15u;
    if (c.streamingSize != StreamingCapacity || offset + bytes > c.streamingSize) {
      // Passing null gives the buffer fresh storage while queued draws keep the old contents, so
      // writing can restart at offset 0 without waiting for them.
      gl.BufferData(GL_ARRAY_BUFFER, StreamingCapacity, nullptr, GL_STREAM_DRAW);
      c.streamingSize = StreamingCapacity;
      offset = 0;
    }
    // Unsynchronised: the range written is one no queued draw reads.
    void* memory =
        gl.MapBufferRange(GL_ARRAY_BUFFER, offset, bytes,
                          GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    // When mapping fails, the same range is filled by a plain upload, so the draw still goes
    // ahead.
    if (memory) {
      std::memcpy(memory, vertices, bytes);
      gl.UnmapBuffer(GL_ARRAY_BUFFER);
    } else {
      gl.BufferSubData(GL_ARRAY_BUFFER, offset, bytes, vertices);
    }
    c.streamingUsed = offset + bytes;
  }
  std::uint64_t generation = 0;  // the attributes point into the buffer at this draw's offset
  std::uint32_t appliedOffset = 0;
  // Overwriting the recorded format defeats the early return in ApplyAttributes, so the pointers
  // are set for every such draw. The enabled mask does carry over from draw to draw.
  c.streamingFvf = 0xFFFFFFFFu;
  ApplyAttributes(c, c.vao, c.streamingFvf, appliedOffset, c.streamingStride, c.streamingEnabled, generation,
                  c.streamingBuffer, offset, stride);
  // The first vertex is 0 because the attribute pointers already include the offset.
  gl.DrawArrays(GlPrimitive(type), 0, static_cast<GLsizei>(count));
  // The stream source is gone after a completed draw, so the caller must call SetStreamSource
  // before the next DrawPrimitive. Early returns above leave it in place, and the index buffer is
  // kept.
  c.stream = nullptr;
  c.streamOffset = c.streamStride = 0;
  return S_OK;
}

}  // namespace platform::gpu
