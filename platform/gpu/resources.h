// Device resources: vertex and index buffers, 2D and cube textures with their level surfaces, off-screen
// surfaces and depth surfaces. Each keeps a system-memory copy that Lock/LockRect hand out; unlocking
// uploads what was written. Owned by the caller through std::unique_ptr; the level surfaces of a
// texture belong to the texture. Default-pool objects count against Device::Reset while they live.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/types.h"

namespace platform::gpu {

namespace detail {
struct Core;
struct Access;
}  // namespace detail
class Device;
class BaseTexture;

// What every resource shares: its device, pool and kind.
class Resource {
 public:
  virtual ~Resource();
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;

  Pool GetPool() const { return pool_; }
  ResourceType GetType() const { return type_; }
  std::uint32_t GetUsage() const { return usage_; }

 protected:
  Resource(std::shared_ptr<detail::Core> core, ResourceType type, Pool pool, std::uint32_t usage);
  std::shared_ptr<detail::Core> core_;
  ResourceType type_;
  Pool pool_;
  std::uint32_t usage_;
  bool counted_ = false;  // counts against Reset (default-pool objects the caller made)
  friend class Device;
};

class VertexBuffer final : public Resource {
 public:
  ~VertexBuffer() override;
  // Hands out [offset, offset + size) of the buffer (size 0: to the end). lock:: flags; the written
  // bytes reach the device at Unlock, even with ReadOnly (which only promises not to write).
  HRESULT Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags);
  HRESULT Unlock();
  std::uint32_t GetLength() const { return static_cast<std::uint32_t>(shadow_.size()); }
  std::uint32_t GetFvf() const { return fvf_; }

 private:
  friend class Device;
  friend struct detail::Core;
  friend struct detail::Access;
  VertexBuffer(std::shared_ptr<detail::Core> core, std::uint32_t length, std::uint32_t usage,
               std::uint32_t fvf, Pool pool);
  std::vector<std::uint8_t> shadow_;
  std::uint32_t fvf_ = 0;
  std::uint32_t buffer_ = 0;  // GL name
  bool locked_ = false;
  std::uint32_t lockOffset_ = 0, lockSize_ = 0, lockFlags_ = 0;
  // The main context's vertex array for this buffer and the layout it was last set up for.
  std::uint32_t vao_ = 0, vaoFvf_ = 0xFFFFFFFFu, vaoOffset_ = 0, vaoStride_ = 0, vaoEnabled_ = 0,
                vaoIndices_ = 0;
  std::uint64_t vaoGeneration_ = 0;
};

class IndexBuffer final : public Resource {
 public:
  ~IndexBuffer() override;
  HRESULT Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags);
  HRESULT Unlock();
  std::uint32_t GetLength() const { return static_cast<std::uint32_t>(shadow_.size()); }
  Format GetFormat() const { return format_; }  // fmt::Index16 or fmt::Index32

 private:
  friend class Device;
  friend struct detail::Core;
  friend struct detail::Access;
  IndexBuffer(std::shared_ptr<detail::Core> core, std::uint32_t length, std::uint32_t usage, Format format,
              Pool pool);
  std::vector<std::uint8_t> shadow_;
  Format format_ = fmt::Index16;
  std::uint32_t buffer_ = 0;
  bool locked_ = false;
  std::uint32_t lockOffset_ = 0, lockSize_ = 0, lockFlags_ = 0;
};

// A two-dimensional image: a texture level, a cube face level, an off-screen plain surface, a depth
// surface or the device's back buffer. Locking a render target reads the rendered pixels back.
class Surface final : public Resource {
 public:
  ~Surface() override;
  HRESULT GetDesc(SurfaceDesc& out) const;
  // rect none: the whole surface. Compressed formats lock whole 4x4 blocks (pitch per block row).
  HRESULT LockRect(LockedRect& out, const Rect* rect, std::uint32_t flags);
  HRESULT UnlockRect();
  // The texture this surface is a level of, or none.
  BaseTexture* GetContainer() const { return container_; }

 private:
  friend class Device;
  friend class BaseTexture;
  friend class Texture;
  friend class CubeTexture;
  friend struct detail::Core;
  friend struct detail::Access;
  Surface(std::shared_ptr<detail::Core> core, const SurfaceDesc& desc);
  SurfaceDesc desc_;
  BaseTexture* container_ = nullptr;
  unsigned level_ = 0;
  unsigned face_ = 0;
  std::vector<std::uint8_t> memory_;  // plain surfaces: the pixels; levels use the texture's copy
  std::uint32_t renderbuffer_ = 0;    // GL name for depth surfaces and multisampled targets
  bool locked_ = false;
  bool lockReadOnly_ = false;
};

class BaseTexture : public Resource {
 public:
  ~BaseTexture() override;
  std::uint32_t GetLevelCount() const { return levelCount_; }
  Format GetFormat() const { return format_; }
  // Rebuilds the smaller levels from level 0 (textures made with usage::AutoGenMipMap).
  void GenerateMipSubLevels();

 protected:
  BaseTexture(std::shared_ptr<detail::Core> core, ResourceType type, Pool pool, std::uint32_t usage,
              Format format, std::uint32_t levels);
  friend class Device;
  friend class Surface;
  friend struct detail::Core;
  friend struct detail::Access;
  void Initialise(std::uint32_t width, std::uint32_t height, unsigned faces);
  void CreateGl();
  HRESULT LockLevel(unsigned face, unsigned level, LockedRect& out, const Rect* rect, std::uint32_t flags);
  HRESULT UnlockLevel(unsigned face, unsigned level);
  HRESULT DescribeLevel(unsigned level, SurfaceDesc& out) const;
  // Converts one level (face) from the system-memory copy and uploads it.
  void UploadLevel(unsigned face, unsigned level);
  // Reads a render target's level back into the system-memory copy.
  void ReadBackLevel(unsigned face, unsigned level);
  std::uint8_t* LevelBits(unsigned face, unsigned level);
  unsigned LevelWidth(unsigned level) const;
  unsigned LevelHeight(unsigned level) const;

  Format format_;
  std::uint32_t levelCount_;
  std::uint32_t width_ = 0, height_ = 0;
  unsigned faceCount_ = 1;
  std::uint32_t texture_ = 0;                      // GL name
  std::vector<std::vector<std::uint8_t>> levels_;  // [face * levelCount + level]
  std::vector<std::unique_ptr<Surface>> surfaces_;
  std::vector<std::uint8_t> lockedLevels_;  // 0 unlocked, 1 locked, 2 locked read-only
  std::uint64_t memoryBytes_ = 0;
  bool compressedUpload_ = false;  // DXT data uploaded as is (else decoded to 32 bits)
};

class Texture final : public BaseTexture {
 public:
  ~Texture() override;
  HRESULT GetLevelDesc(unsigned level, SurfaceDesc& out) const;
  // The surface stays owned by the texture.
  HRESULT GetSurfaceLevel(unsigned level, Surface** out);
  HRESULT LockRect(unsigned level, LockedRect& out, const Rect* rect, std::uint32_t flags);
  HRESULT UnlockRect(unsigned level);

 private:
  friend class Device;
  friend struct detail::Core;
  friend struct detail::Access;
  Texture(std::shared_ptr<detail::Core> core, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
          std::uint32_t usage, Format format, Pool pool);
};

class CubeTexture final : public BaseTexture {
 public:
  ~CubeTexture() override;
  HRESULT GetLevelDesc(unsigned level, SurfaceDesc& out) const;
  HRESULT GetCubeMapSurface(CubeFace face, unsigned level, Surface** out);
  HRESULT LockRect(CubeFace face, unsigned level, LockedRect& out, const Rect* rect, std::uint32_t flags);
  HRESULT UnlockRect(CubeFace face, unsigned level);

 private:
  friend class Device;
  friend struct detail::Core;
  friend struct detail::Access;
  CubeTexture(std::shared_ptr<detail::Core> core, std::uint32_t edge, std::uint32_t levels,
              std::uint32_t usage, Format format, Pool pool);
};

// Programmable shaders are not offered; SetVertexShader only accepts none.
class VertexShader;

}  // namespace platform::gpu
