// Placeholder bodies so code can link against the device interface while the GL device is written.
#include "platform/gpu/device.h"
#include "platform/gpu/gpu.h"

namespace platform::gpu {

namespace detail {
// An empty but complete type, so the shared_ptr<detail::Core> parameters and members below can be
// created, moved and destroyed without any GL state behind them.
struct Core {};
}  // namespace detail
// Defined ahead of the Gpu constructor and destructor so that both are compiled with the type
// complete.
struct AdapterProbe {};

Gpu::Gpu() = default;
Gpu::~Gpu() = default;
// Hands back an empty pointer instead of an error code, so a caller has to test the result before
// calling through it.
std::unique_ptr<Gpu> Gpu::Create() {
  return nullptr;
}
// With a count of 0, a loop over adapter indices runs no iterations and never reaches the
// per-adapter queries below.
unsigned Gpu::GetAdapterCount() const {
  return 0;
}
// E_NOTIMPL is a failing HRESULT, and the identifier passed by reference keeps whatever it held.
// The same goes for the other output parameters of the methods here that return this code.
HRESULT Gpu::GetAdapterIdentifier(unsigned, AdapterIdentifier&) {
  return E_NOTIMPL;
}
// Agrees with EnumAdapterModes: with 0 modes no index is in range, so a caller that respects the
// count does not meet the failure there.
unsigned Gpu::GetAdapterModeCount(unsigned, Format) {
  return 0;
}
HRESULT Gpu::EnumAdapterModes(unsigned, Format, unsigned, DisplayMode&) {
  return E_NOTIMPL;
}
HRESULT Gpu::GetAdapterDisplayMode(unsigned, DisplayMode&) {
  return E_NOTIMPL;
}
HRESULT Gpu::CheckDeviceType(unsigned, DeviceType, Format, Format, bool) {
  return E_NOTIMPL;
}
HRESULT Gpu::CheckDeviceFormat(unsigned, DeviceType, Format, std::uint32_t, ResourceType, Format) {
  return E_NOTIMPL;
}
HRESULT Gpu::CheckDepthStencilMatch(unsigned, DeviceType, Format, Format, Format) {
  return E_NOTIMPL;
}
HRESULT Gpu::CheckDeviceMultiSampleType(unsigned, DeviceType, Format, bool, MultiSampleType, std::uint32_t*) {
  return E_NOTIMPL;
}
HRESULT Gpu::GetDeviceCaps(unsigned, DeviceType, Caps&) {
  return E_NOTIMPL;
}
// The unique_ptr is left untouched, not reset. A device it held before the call is still there
// afterwards, so success has to be judged by the HRESULT and not by whether the pointer is set.
HRESULT Gpu::CreateDevice(unsigned, DeviceType, platform::window::Window*, std::uint32_t, PresentParameters&,
                          std::unique_ptr<Device>&) {
  return E_NOTIMPL;
}

// The core is taken by value and moved into the member, which avoids a second change of the
// reference count. Each resource then holds a share of the core, which therefore lives at least as
// long as the resource does.
Resource::Resource(std::shared_ptr<detail::Core> core, ResourceType type, Pool pool, std::uint32_t usage)
    : core_(std::move(core)), type_(type), pool_(pool), usage_(usage) {}
Resource::~Resource() = default;
VertexBuffer::~VertexBuffer() = default;
// The void** is not written, so a caller that skips the result check would use its own
// uninitialised or stale pointer.
HRESULT VertexBuffer::Lock(std::uint32_t, std::uint32_t, void**, std::uint32_t) {
  return E_NOTIMPL;
}
// Fails regardless of whether a Lock came before it, since no lock state is kept.
HRESULT VertexBuffer::Unlock() {
  return E_NOTIMPL;
}
IndexBuffer::~IndexBuffer() = default;
HRESULT IndexBuffer::Lock(std::uint32_t, std::uint32_t, void**, std::uint32_t) {
  return E_NOTIMPL;
}
HRESULT IndexBuffer::Unlock() {
  return E_NOTIMPL;
}
Surface::~Surface() = default;
// Succeeds, unlike the level queries of the textures below: the description is a plain member that
// can be copied out without a GL object.
HRESULT Surface::GetDesc(SurfaceDesc& out) const {
  out = desc_;
  return S_OK;
}
HRESULT Surface::LockRect(LockedRect&, const Rect*, std::uint32_t) {
  return E_NOTIMPL;
}
HRESULT Surface::UnlockRect() {
  return E_NOTIMPL;
}
BaseTexture::~BaseTexture() = default;
// Returns nothing, so a caller cannot learn from it that no mip levels were made.
void BaseTexture::GenerateMipSubLevels() {}
Texture::~Texture() = default;
HRESULT Texture::GetLevelDesc(unsigned, SurfaceDesc&) const {
  return E_NOTIMPL;
}
// The Surface** stays unwritten on this failure; it is not set to null.
HRESULT Texture::GetSurfaceLevel(unsigned, Surface**) {
  return E_NOTIMPL;
}
HRESULT Texture::LockRect(unsigned, LockedRect&, const Rect*, std::uint32_t) {
  return E_NOTIMPL;
}
HRESULT Texture::UnlockRect(unsigned) {
  return E_NOTIMPL;
}
CubeTexture::~CubeTexture() = default;
HRESULT CubeTexture::GetLevelDesc(unsigned, SurfaceDesc&) const {
  return E_NOTIMPL;
}
HRESULT CubeTexture::GetCubeMapSurface(CubeFace, unsigned, Surface**) {
  return E_NOTIMPL;
}
HRESULT CubeTexture::LockRect(CubeFace, unsigned, LockedRect&, const Rect*, std::uint32_t) {
  return E_NOTIMPL;
}
HRESULT CubeTexture::UnlockRect(CubeFace, unsigned) {
  return E_NOTIMPL;
}

// Takes its share of the core in the same way as the Resource constructor, so device and resources
// can keep one core alive together.
Device::Device(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}
Device::~Device() = default;
HRESULT Device::TestCooperativeLevel() {
  return E_NOTIMPL;
}
// The parameters come in by non-const reference but are neither read nor adjusted.
HRESULT Device::Reset(PresentParameters&) {
  return E_NOTIMPL;
}
HRESULT Device::Present() {
  return E_NOTIMPL;
}
HRESULT Device::GetFrontBufferData(unsigned, Surface*) {
  return E_NOTIMPL;
}
HRESULT Device::GetRenderTargetData(Surface*, Surface*) {
  return E_NOTIMPL;
}
HRESULT Device::GetBackBuffer(unsigned, unsigned, Surface**) {
  return E_NOTIMPL;
}
// A reference has to name an object that outlives the call, so a function-local static is
// returned. It is built on the first call, shared by all devices, and does not reflect parameters
// given to CreateDevice or Reset.
const PresentParameters& Device::GetPresentParameters() const {
  static PresentParameters p;
  return p;
}
std::uint32_t Device::GetBehaviorFlags() const {
  return 0;
}
HRESULT Device::GetDeviceCaps(Caps&) const {
  return E_NOTIMPL;
}
HRESULT Device::GetDisplayMode(unsigned, DisplayMode&) const {
  return E_NOTIMPL;
}
std::uint32_t Device::GetAvailableTextureMem() const {
  return 0;
}
HRESULT Device::EvictManagedResources() {
  return E_NOTIMPL;
}
HRESULT Device::BeginScene() {
  return E_NOTIMPL;
}
HRESULT Device::EndScene() {
  return E_NOTIMPL;
}
HRESULT Device::Clear(std::uint32_t, const Rect*, std::uint32_t, ArgbColor, float, std::uint32_t) {
  return E_NOTIMPL;
}
HRESULT Device::SetViewport(const Viewport&) {
  return E_NOTIMPL;
}
HRESULT Device::GetViewport(Viewport&) const {
  return E_NOTIMPL;
}
HRESULT Device::SetRenderTarget(unsigned, Surface*) {
  return E_NOTIMPL;
}
HRESULT Device::GetRenderTarget(unsigned, Surface**) {
  return E_NOTIMPL;
}
HRESULT Device::SetDepthStencilSurface(Surface*) {
  return E_NOTIMPL;
}
HRESULT Device::GetDepthStencilSurface(Surface**) {
  return E_NOTIMPL;
}
HRESULT Device::CreateVertexBuffer(std::uint32_t, std::uint32_t, std::uint32_t, Pool,
                                   std::unique_ptr<VertexBuffer>&) {
  return E_NOTIMPL;
}
HRESULT Device::CreateIndexBuffer(std::uint32_t, std::uint32_t, Format, Pool, std::unique_ptr<IndexBuffer>&) {
  return E_NOTIMPL;
}
HRESULT Device::CreateTexture(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, Format, Pool,
                              std::unique_ptr<Texture>&) {
  return E_NOTIMPL;
}
HRESULT Device::CreateCubeTexture(std::uint32_t, std::uint32_t, std::uint32_t, Format, Pool,
                                  std::unique_ptr<CubeTexture>&) {
  return E_NOTIMPL;
}
HRESULT Device::CreateOffscreenPlainSurface(std::uint32_t, std::uint32_t, Format, Pool,
                                            std::unique_ptr<Surface>&) {
  return E_NOTIMPL;
}
HRESULT Device::CreateDepthStencilSurface(std::uint32_t, std::uint32_t, Format, MultiSampleType,
                                          std::uint32_t, bool, std::unique_ptr<Surface>&) {
  return E_NOTIMPL;
}
HRESULT Device::UpdateSurface(Surface*, const Rect*, Surface*, int, int) {
  return E_NOTIMPL;
}
// The value is not stored, so GetRenderState has nothing to report back. The other pairs of
// setters and getters below behave alike.
HRESULT Device::SetRenderState(RenderState, std::uint32_t) {
  return E_NOTIMPL;
}
HRESULT Device::GetRenderState(RenderState, std::uint32_t&) const {
  return E_NOTIMPL;
}
HRESULT Device::SetTextureStageState(unsigned, TextureStageState, std::uint32_t) {
  return E_NOTIMPL;
}
HRESULT Device::GetTextureStageState(unsigned, TextureStageState, std::uint32_t&) const {
  return E_NOTIMPL;
}
HRESULT Device::SetSamplerState(unsigned, SamplerState, std::uint32_t) {
  return E_NOTIMPL;
}
HRESULT Device::GetSamplerState(unsigned, SamplerState, std::uint32_t&) const {
  return E_NOTIMPL;
}
HRESULT Device::SetTexture(unsigned, BaseTexture*) {
  return E_NOTIMPL;
}
// Null here also stands for an empty stage, so a caller cannot tell it from a texture that
// SetTexture refused.
BaseTexture* Device::GetTexture(unsigned) const {
  return nullptr;
}
HRESULT Device::SetTransform(TransformState, const Matrix&) {
  return E_NOTIMPL;
}
HRESULT Device::GetTransform(TransformState, Matrix&) const {
  return E_NOTIMPL;
}
HRESULT Device::MultiplyTransform(TransformState, const Matrix&) {
  return E_NOTIMPL;
}
HRESULT Device::SetMaterial(const DeviceMaterial&) {
  return E_NOTIMPL;
}
HRESULT Device::GetMaterial(DeviceMaterial&) const {
  return E_NOTIMPL;
}
HRESULT Device::SetLight(unsigned, const Light&) {
  return E_NOTIMPL;
}
HRESULT Device::GetLight(unsigned, Light&) const {
  return E_NOTIMPL;
}
HRESULT Device::LightEnable(unsigned, bool) {
  return E_NOTIMPL;
}
HRESULT Device::GetLightEnable(unsigned, bool&) const {
  return E_NOTIMPL;
}
HRESULT Device::SetVertexShader(VertexShader*) {
  return E_NOTIMPL;
}
HRESULT Device::SetFvf(std::uint32_t) {
  return E_NOTIMPL;
}
HRESULT Device::GetFvf(std::uint32_t&) const {
  return E_NOTIMPL;
}
HRESULT Device::SetStreamSource(unsigned, VertexBuffer*, std::uint32_t, std::uint32_t) {
  return E_NOTIMPL;
}
HRESULT Device::SetIndices(IndexBuffer*) {
  return E_NOTIMPL;
}
HRESULT Device::DrawPrimitive(PrimitiveType, std::uint32_t, std::uint32_t) {
  return E_NOTIMPL;
}
HRESULT Device::DrawIndexedPrimitive(PrimitiveType, std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                     std::uint32_t) {
  return E_NOTIMPL;
}
HRESULT Device::DrawPrimitiveUp(PrimitiveType, std::uint32_t, const void*, std::uint32_t) {
  return E_NOTIMPL;
}
HRESULT Device::PrebuildProgram(std::uint32_t) {
  return E_NOTIMPL;
}
// Stays at 0 in step with PrebuildProgram, which fails and adds no program.
std::size_t Device::GetProgramCount() const {
  return 0;
}
HRESULT Device::BeginWorkerThread() {
  return E_NOTIMPL;
}
// Does nothing, so calling it after a BeginWorkerThread that failed has no effect.
void Device::EndWorkerThread() {}
std::size_t Device::GetDefaultPoolResourceCount() const {
  return 0;
}
// Gives 0 for every primitive type and count, so a size computed from it, such as vertices times
// stride, is 0 as well.
std::uint32_t VertexCountOf(PrimitiveType, std::uint32_t) {
  return 0;
}

}  // namespace platform::gpu
