// The rendering device: a fixed-function device with render, texture-stage and sampler states,
// transforms, lights and material, drawn through OpenGL 3.3 core. Stands in for the device the engine
// was written against, with its conventions: row-vector matrices, left-handed space, depth 0..1,
// clockwise front faces, pixel centres on integer coordinates, textures with row 0 at the top.
//
// The back buffer is an off-screen framebuffer of the presentation size; Present scales it into the
// window and keeps the presented image as the front buffer. Programs are generated from the state
// and cached by a compact key; only state that changed is sent to GL at a draw.
//
// Threads: the device belongs to the thread that made it. A loader thread may create and fill
// resources after Device::BeginWorkerThread, which makes a second GL context (sharing objects with
// the first, current on a hidden surface of its own) current on it; its uploads are fenced so the
// main context sees them complete. Callers keep device calls of both threads apart with their lock.
// Not offered: programmable shaders, volume textures, stencil-only formats, gamma ramps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gpu/caps.h"
#include "platform/gpu/resources.h"
#include "platform/gpu/types.h"

namespace platform::gpu {

class Gpu;

class Device {
 public:
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // ---- Presentation and loss ----
  // 0 when usable; DeviceLost while a full-screen device has lost its window's focus or the window is
  // minimised; DeviceNotReset once it can be reset (focus back), and after the window was resized.
  HRESULT TestCooperativeLevel();
  // New presentation parameters. Refused with InvalidCall while any default-pool resource is alive;
  // DeviceLost while the loss lasts. Managed resources survive; all states return to their defaults.
  HRESULT Reset(PresentParameters& params);
  // Scales the back buffer into the window's client area. DeviceLost while lost or when the window
  // is gone.
  HRESULT Present();
  // Shows the whole back buffer in the window, as Present does, and leaves the back buffer as it is, so
  // that the next frame may redraw only what changed: a back buffer of the device's own is copied as a
  // copy swap does, a window of one buffer keeps its picture, and so does an X window of two drawn by
  // Mesa's software rasteriser, whose swap copies its one back buffer. NotAvailable elsewhere (where a
  // swap trades buffers); DeviceLost as Present.
  HRESULT PresentKeepingBackBuffer();
  // Copies the last presented image into an A8R8G8B8 surface of the back buffer's size.
  HRESULT GetFrontBufferData(unsigned swapChain, Surface* destination);
  // Copies a render target (or the back buffer) into a surface of the same size and format.
  HRESULT GetRenderTargetData(Surface* renderTarget, Surface* destination);
  HRESULT GetBackBuffer(unsigned swapChain, unsigned index, Surface** out);  // owned by the device
  const PresentParameters& GetPresentParameters() const;
  std::uint32_t GetBehaviorFlags() const;
  HRESULT GetDeviceCaps(Caps& out) const;
  HRESULT GetDisplayMode(unsigned swapChain, DisplayMode& out) const;
  // Bytes of texture memory still free (an estimate: the driver's own figure when it tells, else a
  // budget minus what this device has created).
  std::uint32_t GetAvailableTextureMem() const;
  // Managed resources keep their system-memory copies; this drops nothing the caller could notice.
  HRESULT EvictManagedResources();

  // ---- Frame ----
  HRESULT BeginScene();
  HRESULT EndScene();
  // Clears the viewport (or the given rectangles) of the current render target and depth surface.
  HRESULT Clear(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, ArgbColor color, float z,
                std::uint32_t stencil);
  HRESULT SetViewport(const Viewport& viewport);
  HRESULT GetViewport(Viewport& out) const;
  // The rectangle drawing and clears keep to while the scissor test (a render state) is on, in the
  // target's pixels; inside the target, or InvalidCall.
  HRESULT SetScissorRect(const Rect& rect);
  HRESULT GetScissorRect(Rect& out) const;
  // Drawing into a texture level (render-target usage) or back into the back buffer (none). Setting a
  // target makes the viewport cover it.
  HRESULT SetRenderTarget(unsigned index, Surface* target);
  HRESULT GetRenderTarget(unsigned index, Surface** out);  // not owned
  HRESULT SetDepthStencilSurface(Surface* depth);          // none: no depth buffer
  HRESULT GetDepthStencilSurface(Surface** out);           // not owned

  // ---- Resources ----
  HRESULT CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                             std::unique_ptr<VertexBuffer>& out);
  HRESULT CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                            std::unique_ptr<IndexBuffer>& out);
  // levels 0: the whole chain down to 1x1.
  HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                        Format format, Pool pool, std::unique_ptr<Texture>& out);
  HRESULT CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, Format format,
                            Pool pool, std::unique_ptr<CubeTexture>& out);
  HRESULT CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format, Pool pool,
                                      std::unique_ptr<Surface>& out);
  HRESULT CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                    MultiSampleType multiSample, std::uint32_t quality, bool discard,
                                    std::unique_ptr<Surface>& out);
  // Copies between two surfaces of the same format (system memory to texture levels and back).
  // Copies a rectangle of one render-target surface (the back buffer, a render-target texture's level)
  // into another, scaled with `filter` when the sizes differ; null rectangles are whole surfaces.
  HRESULT StretchRect(Surface* source, const Rect* sourceRect, Surface* destination, const Rect* destRect,
                      TextureFilter filter);
  // True, with the clear's colour, while nothing has been drawn or copied into the back buffer since it
  // was cleared whole and it is the render target.
  bool IsFreshlyCleared(ArgbColor& colour) const;
  // True while the back buffer is the window's own framebuffer (present::FlagDrawIntoWindow). Then
  // GetFrontBufferData answers NotAvailable once anything has been drawn since the last present, and
  // always where the window has two buffers.
  bool DrawsIntoWindow() const;
  HRESULT UpdateSurface(Surface* source, const Rect* sourceRect, Surface* destination, int destX, int destY);

  // ---- States ----
  HRESULT SetRenderState(RenderState state, std::uint32_t value);
  HRESULT GetRenderState(RenderState state, std::uint32_t& out) const;
  HRESULT SetTextureStageState(unsigned stage, TextureStageState state, std::uint32_t value);
  HRESULT GetTextureStageState(unsigned stage, TextureStageState state, std::uint32_t& out) const;
  HRESULT SetSamplerState(unsigned sampler, SamplerState state, std::uint32_t value);
  HRESULT GetSamplerState(unsigned sampler, SamplerState state, std::uint32_t& out) const;
  HRESULT SetTexture(unsigned stage, BaseTexture* texture);
  BaseTexture* GetTexture(unsigned stage) const;
  HRESULT SetTransform(TransformState state, const Matrix& matrix);
  HRESULT GetTransform(TransformState state, Matrix& out) const;
  HRESULT MultiplyTransform(TransformState state, const Matrix& matrix);
  HRESULT SetMaterial(const DeviceMaterial& material);
  HRESULT GetMaterial(DeviceMaterial& out) const;
  HRESULT SetLight(unsigned index, const Light& light);
  HRESULT GetLight(unsigned index, Light& out) const;
  HRESULT LightEnable(unsigned index, bool enable);
  HRESULT GetLightEnable(unsigned index, bool& out) const;
  // Only none is accepted: drawing always uses the fixed-function pipeline.
  HRESULT SetVertexShader(VertexShader* shader);
  HRESULT SetFvf(std::uint32_t fvf);
  HRESULT GetFvf(std::uint32_t& out) const;

  // ---- Drawing ----
  HRESULT SetStreamSource(unsigned stream, VertexBuffer* buffer, std::uint32_t offset, std::uint32_t stride);
  HRESULT SetIndices(IndexBuffer* indices);
  HRESULT DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount);
  HRESULT DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertexIndex, std::uint32_t minIndex,
                               std::uint32_t numVertices, std::uint32_t startIndex,
                               std::uint32_t primitiveCount);
  // Draws from caller memory; the stream source is unset afterwards.
  HRESULT DrawPrimitiveUp(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                          std::uint32_t stride);

  // ---- Program cache ----
  // Builds the program the current states need for vertices of the format, without drawing, so a
  // loading scene can pay for compilation before play. Safe on the worker context.
  HRESULT PrebuildProgram(std::uint32_t fvf);
  std::size_t GetProgramCount() const;

  // ---- Loader thread ----
  // Makes the shared worker context current on the calling thread (the first call creates it) and
  // EndWorkerThread releases it again; between the two the thread may create, lock and fill resources.
  HRESULT BeginWorkerThread();
  void EndWorkerThread();

  // Counts for tests and the log.
  std::size_t GetDefaultPoolResourceCount() const;

 private:
  friend class Gpu;
  explicit Device(std::shared_ptr<detail::Core> core);
  std::shared_ptr<detail::Core> core_;
};

// Vertex-count of a draw of primitiveCount primitives of the type.
std::uint32_t VertexCountOf(PrimitiveType type, std::uint32_t primitiveCount);

}  // namespace platform::gpu
