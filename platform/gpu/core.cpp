// Context switching, cross-context fences and deferred deletion of the device's shared state.
#include "platform/gpu/core.h"

#include <SDL2/SDL.h>

#include "platform/gpu/gl_api.h"
#include "platform/window/window.h"

namespace platform::gpu::detail {

// Keeps one device usable from two GL contexts that share objects, the main one on the owner
// thread and a worker one elsewhere. An upload on the worker ends with a fence; the next
// MakeCurrent on the owner thread waits for it, clears the binding caches and then runs the
// deletions queued while no suitable context was current. The Forget methods drop pointers to a
// resource that is going away, so they have to run before its memory is freed.
bool Core::OnWorker() const {
  return std::this_thread::get_id() != owner;
}

bool Core::MakeCurrent() {
  if (!alive) return false;
  if (!OnWorker()) {
    if (SDL_GL_GetCurrentContext() != context) {
      if (windowGone || !window) return false;
      if (SDL_GL_MakeCurrent(window->Native(), context) != 0) return false;
    }
    ConsumeFence();
    FlushPendingDeletes();
    return true;
  }
  if (!workerContext) return false;
  if (SDL_GL_GetCurrentContext() == workerContext) return true;
  // A loader thread that did not ask first gets the worker context now; it keeps it until
  // Device::EndWorkerThread.
  if (SDL_GL_MakeCurrent(workerWindow, workerContext) != 0) return false;
  workerThread = std::this_thread::get_id();
  return true;
}

void Core::FenceIfWorker() {
  if (!OnWorker()) return;
  GLsync fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // Without the flush the fence could stay in this context's queue, and the main context would
  // wait on something not yet sent.
  gl.Flush();
  void* old = pendingFence.exchange(fence);
  // The newer fence lies later in the same command stream, so waiting for it covers the replaced
  // one.
  if (old) gl.DeleteSync(static_cast<GLsync>(old));
}

void Core::ConsumeFence() {
  void* fence = pendingFence.exchange(nullptr);
  if (!fence) return;
  gl.WaitSync(static_cast<GLsync>(fence), 0, GL_TIMEOUT_IGNORED);
  gl.DeleteSync(static_cast<GLsync>(fence));
  // Objects changed by another context are seen here only once bound again.
  for (auto& t : appliedTexture) t = 0;
  ++vaoGeneration;
  streamingFvf = 0xFFFFFFFFu;
  textureDirty = 0xFF;
}

void Core::DeleteGl(GlObject kind, std::uint32_t name) {
  if (!alive || name == 0) return;
  void* const currentContext = SDL_GL_GetCurrentContext();
  // Vertex arrays belong to the main context alone; other objects are shared.
  const bool current = currentContext == context ||
                       (kind != GlObject::VertexArray && workerContext && currentContext == workerContext);
  if (!current) {
    std::lock_guard lock(pendingMutex);
    pendingDeletes.emplace_back(kind, name);
    deletesPending = true;
    return;
  }
  switch (kind) {
    case GlObject::Buffer:
      gl.DeleteBuffers(1, &name);
      break;
    case GlObject::VertexArray:
      if (boundVao == name) boundVao = 0;
      gl.DeleteVertexArrays(1, &name);
      break;
    case GlObject::Texture:
      // GL may hand a deleted name out again, and a stale cache entry would then make the new
      // texture look already bound. The loop includes MaxTextureStages itself to cover the scratch
      // unit.
      for (unsigned unit = 0; unit <= MaxTextureStages; ++unit)
        if (appliedTexture[unit] == name) appliedTexture[unit] = 0;
      gl.DeleteTextures(1, &name);
      break;
    case GlObject::Renderbuffer:
      gl.DeleteRenderbuffers(1, &name);
      break;
  }
}

void Core::FlushPendingDeletes() {
  if (!deletesPending) return;
  // Cleared before the swap, so a name queued in between sets the flag again. Cleared afterwards,
  // that name would wait until another deletion came.
  deletesPending = false;
  std::vector<std::pair<GlObject, std::uint32_t>> work;
  {
    std::lock_guard lock(pendingMutex);
    // Taking the list out lets the lock go before DeleteGl runs, which may lock the same mutex.
    work.swap(pendingDeletes);
  }
  for (auto& [kind, name] : work) DeleteGl(kind, name);
}

void Core::ForgetSurface(const Surface* surface) {
  for (auto it = framebuffers.begin(); it != framebuffers.end();) {
    if (it->first.first == surface || it->first.second == surface) {
      // Framebuffer objects are not shared between contexts, so they are deleted just on the owner
      // thread.
      if (alive && MakeCurrent() && !OnWorker()) {
        if (boundFramebuffer == it->second) boundFramebuffer = 0;
        gl.DeleteFramebuffers(1, &it->second);
      }
      it = framebuffers.erase(it);
    } else {
      ++it;
    }
  }
  if (renderTarget == surface) {
    renderTarget = backBuffer.get();
    glDirty |= dirty::Framebuffer;
  }
  if (depthSurface == surface) {
    depthSurface = nullptr;
    glDirty |= dirty::Framebuffer;
  }
}

void Core::Forget(const Resource* resource) {
  for (auto& texture : textures) {
    if (texture == resource) {
      texture = nullptr;
      keyDirty = true;
      textureDirty = 0xFF;
    }
  }
  if (stream == resource) stream = nullptr;
  if (indices == resource) indices = nullptr;
}

void Core::BindForUpload(std::uint32_t target, std::uint32_t texture) {
  gl.ActiveTexture(GL_TEXTURE0 + ScratchUnit);
  gl.BindTexture(target, texture);
  // The caches describe the main context. The worker has bindings of its own, and noting those
  // here would make the main context skip a bind it needs.
  if (!OnWorker()) {
    activeUnit = ScratchUnit;
    appliedTexture[ScratchUnit] = texture;
    appliedTarget[ScratchUnit] = target;
  }
}

}  // namespace platform::gpu::detail
