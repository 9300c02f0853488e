// The device's shared state: GL contexts, framebuffers, the fixed-function state with its dirty
// tracking, the program cache and the bookkeeping of live resources. Device and the resources hold it
// through a shared pointer, so a resource outliving its device finds it marked dead and frees nothing.
// Internal to platform/gpu.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gpu/caps.h"
#include "platform/gpu/program_key.h"
#include "platform/gpu/resources.h"
#include "platform/gpu/types.h"

struct SDL_Window;

namespace platform::gpu::detail {

enum UniformGroup {
  GroupTransform,
  GroupViewport,
  GroupLights,
  GroupMaterial,
  GroupFog,
  GroupStage,
  GroupCount
};

enum Uniform {
  UWvp,
  UWv,
  UNormalMatrix,
  UViewport,
  UMaterial,
  ULightDiffuse,
  ULightSpecular,
  ULightAmbient,
  ULightPosition,
  ULightDirection,
  ULightAttenuation,
  ULightSpot,
  UFogParams,
  UFogColor,
  UFogW,
  UTexMatrix,
  UPointSize,
  UTFactor,
  UStageConstant,
  UAlphaRef,
  UniformCount
};

struct Program {
  std::uint32_t name = 0;
  std::int32_t location[UniformCount] = {};
  std::uint64_t versions[GroupCount] = {};
};

// GL state changes waiting to be sent at the next draw.
namespace dirty {
inline constexpr std::uint32_t Depth = 1u << 0;
inline constexpr std::uint32_t Blend = 1u << 1;
inline constexpr std::uint32_t Raster = 1u << 2;
inline constexpr std::uint32_t Stencil = 1u << 3;
inline constexpr std::uint32_t Viewport = 1u << 4;
inline constexpr std::uint32_t Attributes = 1u << 5;
inline constexpr std::uint32_t Framebuffer = 1u << 6;
inline constexpr std::uint32_t Indices = 1u << 7;
inline constexpr std::uint32_t All = 0xFFu;
}  // namespace dirty

enum class Loss { Ok, Lost, NotReset };

enum class GlObject { Buffer, Texture, Renderbuffer, VertexArray };

struct Core {
  // ---- Identity and contexts (device_create.cpp) ----
  bool alive = true;
  std::thread::id owner;
  platform::window::Window* window = nullptr;
  int windowListener = 0;
  void* context = nullptr;  // SDL_GLContext
  SDL_Window* workerWindow = nullptr;
  void* workerContext = nullptr;
  std::thread::id workerThread;
  bool s3tc = false;
  bool anisotropy = false;
  float maxAnisotropy = 1;
  unsigned adapter = 0;
  DeviceType type = DeviceType::Hal;
  std::uint32_t behaviorFlags = 0;
  PresentParameters params;
  Caps caps;
  std::vector<int> sampleCounts;  // multisample counts the back buffer format supports, ascending

  // ---- Loss (device_create.cpp) ----
  Loss loss = Loss::Ok;
  bool windowGone = false;
  bool resized = false;

  // ---- Framebuffers and targets (device_targets.cpp) ----
  std::unique_ptr<Surface> backBuffer;
  std::unique_ptr<Surface> autoDepth;
  std::uint32_t frontFbo = 0, frontRenderbuffer = 0, scratchFbo = 0;
  Surface* renderTarget = nullptr;
  Surface* depthSurface = nullptr;
  std::map<std::pair<const Surface*, const Surface*>, std::uint32_t> framebuffers;
  std::uint32_t boundFramebuffer = 0;
  // The back buffer and the automatic depth buffer are the window's own framebuffer (GL name 0), whose
  // rows run bottom first; every other target stores its rows top first.
  bool backInWindow = false;
  bool windowDoubleBuffered = false;
  bool windowKeepsBackBuffer = false;  // after a present, as one of one buffer or one whose swap copies
  void* frameFence = nullptr;          // GLsync of the last frame sent to a window of one buffer
  bool inScene = false;
  // Counts what wrote into a render target (draws, copies, presents); a whole clear of the back buffer
  // notes the count and its colour, so that a picture composed on a fresh clear can be reused.
  std::uint64_t writes = 0, freshClearAt = ~std::uint64_t{0};
  std::uint64_t presentedAt = ~std::uint64_t{0};  // `writes` after the last present
  ArgbColor freshClearColour = 0;
  // Set once a draw may have tested the stencil; until then its values are never seen (see Clear).
  bool stencilSeen = false;
  Viewport viewport;
  Rect scissor{};  // in target pixels, rows from the top; the whole target after a reset or target change

  // ---- Fixed-function states (device_state.cpp) ----
  std::uint32_t rs[RenderStateCount] = {};
  std::uint32_t tss[MaxTextureStages][TextureStageStateCount] = {};
  std::uint32_t ss[MaxTextureStages][SamplerStateCount] = {};
  BaseTexture* textures[MaxTextureStages] = {};
  Matrix world, view, projection, textureMatrix[MaxTextureStages];
  DeviceMaterial material;
  Light lights[MaxActiveLights];
  bool lightEnabled[MaxActiveLights] = {};

  // Changes waiting for the next draw: GL state to send, the program key to compute again, uniform
  // groups to upload (each program keeps the versions it was last sent), derived values to compute.
  bool keyDirty = true;
  std::uint32_t glDirty = dirty::All;
  std::uint32_t samplerDirty = 0xFF;
  std::uint32_t textureDirty = 0xFF;
  std::uint64_t versions[GroupCount] = {1, 1, 1, 1, 1, 1};
  bool derivedTransformsDirty = true;
  bool derivedLightsDirty = true;

  // GL state as last applied on the main context.
  std::uint32_t appliedTexture[MaxTextureStages + 1] = {};
  std::uint32_t appliedTarget[MaxTextureStages + 1] = {};
  std::uint32_t activeUnit = 0;
  std::uint32_t samplers[MaxTextureStages] = {};

  // ---- Vertex input (device_vertex.cpp) ----
  std::uint32_t fvf = 0;
  VertexLayout layout;
  VertexBuffer* stream = nullptr;
  std::uint32_t streamOffset = 0, streamStride = 0;
  IndexBuffer* indices = nullptr;
  std::uint32_t vao = 0;  // for draws from caller memory
  std::uint32_t streamingBuffer = 0;
  // Draws from caller memory fill the streaming buffer front to back; when it is full it gets new
  // storage (the driver keeps the old one until the draws that read it are done).
  std::uint32_t streamingSize = 0, streamingUsed = 0;
  std::uint32_t streamingFvf = 0xFFFFFFFFu, streamingStride = 0, streamingEnabled = 0;
  std::uint32_t boundVao = 0;
  // Bumped when vertex arrays must be set up again (another context changed shared buffers).
  std::uint64_t vaoGeneration = 1;

  // ---- Programs (device_programs.cpp) ----
  std::unordered_map<ProgramKey, std::unique_ptr<Program>, ProgramKeyHash> programs;
  ProgramKey key;
  Program* program = nullptr;  // the program of `key`
  std::uint32_t boundProgram = 0;
  bool lastDrawPoints = false;
  float wvp[16] = {}, wv[16] = {}, normalMatrix[9] = {};
  float lightPosition[MaxActiveLights][3] = {}, lightDirection[MaxActiveLights][3] = {};

  // ---- Resources (device.cpp, resources.cpp, core.cpp) ----
  std::size_t defaultPoolCount = 0;
  std::uint64_t textureBytes = 0;
  std::mutex pendingMutex;
  std::vector<std::pair<GlObject, std::uint32_t>> pendingDeletes;
  std::atomic<void*> pendingFence{nullptr};
  std::atomic<bool> deletesPending{false};

  // True when a context of this device is current on the calling thread (making the main one current
  // on the owner thread, or the worker one on another thread).
  bool MakeCurrent();
  bool OnWorker() const;
  // After an upload: on the worker context, fence it so the main context waits for it.
  void FenceIfWorker();
  // Main context: wait for the worker's uploads before using shared objects.
  void ConsumeFence();
  void DeleteGl(GlObject kind, std::uint32_t name);
  void FlushPendingDeletes();
  // A resource going away: drop every binding that still names it.
  void Forget(const Resource* resource);
  void ForgetSurface(const Surface* surface);
  // Binds a texture on the scratch unit for uploads, keeping the main context's binding cache true.
  void BindForUpload(std::uint32_t target, std::uint32_t texture);
};

// The device's view of resource internals.
struct Access {
  static std::uint32_t TextureName(const BaseTexture& t) { return t.texture_; }
  static unsigned Level(const Surface& s) { return s.level_; }
  static unsigned Face(const Surface& s) { return s.face_; }
  static std::uint32_t Renderbuffer(const Surface& s) { return s.renderbuffer_; }
  static void SetRenderbuffer(Surface& s, std::uint32_t name) { s.renderbuffer_ = name; }
  // Binds the buffer's own vertex array, set up for the current vertex format (device_vertex.cpp).
  static void ApplyStream(Core& core, VertexBuffer& buffer, std::uint32_t stride);
  static std::unique_ptr<Surface> MakeSurface(std::shared_ptr<Core> core, const SurfaceDesc& desc) {
    return std::unique_ptr<Surface>(new Surface(std::move(core), desc));
  }
};

// The texture unit uploads bind on, past the stages' units, so that no stage's binding changes.
inline constexpr unsigned ScratchUnit = MaxTextureStages;

// Makes the GL contexts, the back buffer and the default state for a device presenting into the
// window. The parameters were checked by the adapter layer; sizes of zero are filled in here.
HRESULT OpenDevice(unsigned adapter, DeviceType type, platform::window::Window* window,
                   std::uint32_t behaviorFlags, PresentParameters& params, const Caps& caps,
                   const std::vector<int>& sampleCounts, std::shared_ptr<Core>& out);

}  // namespace platform::gpu::detail
