// The device's resources and frame: creating buffers, textures and surfaces in their pools, the scene
// brackets, and the count of the default-pool resources that keep a reset from going through. The
// other public calls live beside the state they touch (device_local.h lists the files).
#include "platform/gpu/device.h"

#include <algorithm>

#include "platform/gpu/device_local.h"
#include "platform/gpu/pixel_formats.h"

namespace platform::gpu {

using namespace detail;

// ---- Frame ----

HRESULT Device::BeginScene() {
  Core& c = *core_;
  // Scenes don't nest: a second begin before EndScene fails and leaves the open scene as it is.
  // Device::Reset clears the flag too, so a scene left open across a reset does not block the next
  // one.
  if (c.inScene) return InvalidCall;
  c.inScene = true;
  return S_OK;
}

HRESULT Device::EndScene() {
  Core& c = *core_;
  if (!c.inScene) return InvalidCall;
  c.inScene = false;
  return S_OK;
}

// ---- Resources ----

namespace {

// Tells whether a resource of the pool gets a GL object. For the other pools the create calls
// below skip MakeCurrent, so those resources can be made without a current context.
bool GpuPool(Pool pool) {
  return pool == Pool::Default || pool == Pool::Managed;
}

// Gives a new buffer of a GPU pool its GL storage, filled from its system-memory copy.
HRESULT CreateGlBuffer(Core& c, std::uint32_t& name, std::uint32_t length, const void* data,
                       std::uint32_t usage) {
  if (!c.MakeCurrent()) return DeviceLost;
  // The name is written straight into the caller's buffer object. When a later step fails, nothing
  // is deleted here and the name stays with that object.
  gl.GenBuffers(1, &name);
  // The copy target is no part of vertex array state. Binding an index buffer to
  // GL_ELEMENT_ARRAY_BUFFER instead would change the vertex array that is bound at the time.
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, name);
  gl.BufferData(GL_COPY_WRITE_BUFFER, length, data,
                (usage & usage::Dynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
  // BufferData returns nothing, so a failed allocation shows up only in the error flag.
  if (gl.GetError() != GL_NO_ERROR) return OutOfVideoMemory;
  // Has to come after the upload, because a fence covers only commands issued before it.
  c.FenceIfWorker();
  return S_OK;
}

}  // namespace

HRESULT Device::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                                   std::unique_ptr<VertexBuffer>& out) {
  Core& c = *core_;
  // Accepts 1 to 1,073,741,824 bytes (1 << 30), both ends included.
  if (length == 0 || length > (1u << 30)) return InvalidCall;
  std::unique_ptr<VertexBuffer> buffer(new VertexBuffer(core_, length, usage, fvf, pool));
  if (GpuPool(pool)) {
    const HRESULT hr = CreateGlBuffer(c, buffer->buffer_, length, buffer->shadow_.data(), usage);
    // Leaving here keeps the count and the caller's pointer as they were; the unfinished buffer is
    // destroyed with the local pointer.
    if (Failed(hr)) return hr;
  }
  if (pool == Pool::Default) {
    // The flag and the count change together, and only once nothing can fail any more. The flag
    // marks this object as one that the count includes.
    buffer->counted_ = true;
    ++c.defaultPoolCount;
  }
  // Whatever the caller's pointer held before is destroyed only now, so the old and the new buffer
  // exist side by side until this line.
  out = std::move(buffer);
  return S_OK;
}

HRESULT Device::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                                  std::unique_ptr<IndexBuffer>& out) {
  Core& c = *core_;
  if (length == 0 || length > (1u << 30) || (format != fmt::Index16 && format != fmt::Index32))
    return InvalidCall;
  std::unique_ptr<IndexBuffer> buffer(new IndexBuffer(core_, length, usage, format, pool));
  if (GpuPool(pool)) {
    const HRESULT hr = CreateGlBuffer(c, buffer->buffer_, length, buffer->shadow_.data(), usage);
    if (Failed(hr)) return hr;
  }
  if (pool == Pool::Default) {
    buffer->counted_ = true;
    ++c.defaultPoolCount;
  }
  out = std::move(buffer);
  return S_OK;
}

namespace {

HRESULT CheckTextureRequest(const Core& c, std::uint32_t width, std::uint32_t height, std::uint32_t usage,
                            Format format, Pool pool) {
  if (width == 0 || height == 0 || width > c.caps.maxTextureWidth || height > c.caps.maxTextureHeight)
    return InvalidCall;
  if (!GlFormatOf(format).ok) return InvalidCall;
  // A render target must be in the default pool, uncompressed and of a format the back buffer
  // could have. The two 4-bit formats are let through without the format test, but still not
  // outside the default pool: A4R4G4B4 passes in Default and is refused in Managed.
  if (usage & usage::RenderTarget) {
    if (pool != Pool::Default || IsCompressed(format) || GlBackBufferFormatOf(format) == 0) {
      if (!(format == fmt::A4R4G4B4 || format == fmt::X4R4G4B4) || pool != Pool::Default) return InvalidCall;
    }
  }
  // Depth surfaces come only from CreateDepthStencilSurface, never as textures.
  if (usage & usage::DepthStencil) return InvalidCall;
  return S_OK;
}

}  // namespace

HRESULT Device::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                              std::uint32_t usage, Format format, Pool pool, std::unique_ptr<Texture>& out) {
  Core& c = *core_;
  if (const HRESULT hr = CheckTextureRequest(c, width, height, usage, format, pool); Failed(hr)) return hr;
  // The context must be current before the constructor runs, since the texture's GL name is
  // already expected right after it.
  if (GpuPool(pool) && !c.MakeCurrent()) return DeviceLost;
  std::unique_ptr<Texture> texture(new Texture(core_, width, height, levels, usage, format, pool));
  // A constructor has no result code, so a zero name, which GL never hands out for a texture,
  // stands for failure.
  if (GpuPool(pool) && texture->texture_ == 0) return OutOfVideoMemory;
  if (pool == Pool::Default) {
    texture->counted_ = true;
    ++c.defaultPoolCount;
  }
  out = std::move(texture);
  return S_OK;
}

HRESULT Device::CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                  Format format, Pool pool, std::unique_ptr<CubeTexture>& out) {
  Core& c = *core_;
  // The edge is passed as both width and height, so it must fit both limits.
  if (const HRESULT hr = CheckTextureRequest(c, edge, edge, usage, format, pool); Failed(hr)) return hr;
  if (GpuPool(pool) && !c.MakeCurrent()) return DeviceLost;
  std::unique_ptr<CubeTexture> texture(new CubeTexture(core_, edge, levels, usage, format, pool));
  if (GpuPool(pool) && texture->texture_ == 0) return OutOfVideoMemory;
  if (pool == Pool::Default) {
    texture->counted_ = true;
    ++c.defaultPoolCount;
  }
  out = std::move(texture);
  return S_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format,
                                            Pool pool, std::unique_ptr<Surface>& out) {
  Core& c = *core_;
  // The limit here is a fixed 16384, not the device's caps: the pixels live in memory_, and no GL
  // call is made in this function.
  if (width == 0 || height == 0 || width > 16384 || height > 16384 || IsDepthFormat(format))
    return InvalidCall;
  if (!GlFormatOf(format).ok) return InvalidCall;
  SurfaceDesc d;
  d.format = format;
  d.pool = pool;
  d.width = width;
  d.height = height;
  std::unique_ptr<Surface> surface(new Surface(core_, d));
  surface->memory_.assign(LevelSize(format, width, height), 0);
  // Counted even though its pixels are in system memory, so a default-pool plain surface holds up
  // a reset like any other.
  if (pool == Pool::Default) {
    surface->counted_ = true;
    ++c.defaultPoolCount;
  }
  out = std::move(surface);
  return S_OK;
}

HRESULT Device::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                          MultiSampleType multiSample, std::uint32_t quality, bool,
                                          std::unique_ptr<Surface>& out) {
  Core& c = *core_;
  // Zero means the format has no GL depth equivalent; the check below turns that into InvalidCall.
  const GLenum internal = GlDepthFormatOf(format);
  if (width == 0 || height == 0 || internal == 0 || width > c.caps.maxTextureWidth ||
      height > c.caps.maxTextureHeight)
    return InvalidCall;
  int samples = 0;
  // Here quality is an index into the supported sample counts: with counts 2, 4, 8, quality 1
  // gives 4 samples and quality 3 is refused. Otherwise a type of 2 or more is itself the sample
  // count and must be in the list, so 4 passes and 3 does not. Any remaining type keeps samples at
  // 0.
  if (multiSample == MultiSampleNonMaskable) {
    if (quality >= c.sampleCounts.size()) return InvalidCall;
    samples = c.sampleCounts[quality];
  } else if (multiSample >= 2) {
    if (std::find(c.sampleCounts.begin(), c.sampleCounts.end(), static_cast<int>(multiSample)) ==
        c.sampleCounts.end())
      return InvalidCall;
    samples = static_cast<int>(multiSample);
  }
  // Unlike buffers and textures, depth surfaces cannot be made on the loader thread.
  if (c.OnWorker()) return InvalidCall;
  if (!c.MakeCurrent()) return DeviceLost;
  SurfaceDesc d;
  d.format = format;
  d.usage = usage::DepthStencil;
  // The caller has no say in the pool, so each surface made here must be released before a reset.
  d.pool = Pool::Default;
  d.multiSampleType = multiSample;
  d.multiSampleQuality = quality;
  d.width = width;
  d.height = height;
  std::unique_ptr<Surface> surface(new Surface(core_, d));
  surface->renderbuffer_ = MakeRenderbuffer(internal, width, height, samples);
  surface->counted_ = true;
  ++c.defaultPoolCount;
  out = std::move(surface);
  return S_OK;
}

std::size_t Device::GetDefaultPoolResourceCount() const {
  // The same number Device::Reset tests: above zero, it answers InvalidCall.
  return core_->defaultPoolCount;
}

}  // namespace platform::gpu
