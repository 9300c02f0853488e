// The texture pool: every texture is loaded through it by normalised file name (or resource id),
// shared by index, and recreated from its load parameters after it was released at device loss or at
// a scene switch. The pool's own lock keeps the list consistent between the scene loader thread and
// the rendering thread; every pool operation that talks to the device runs under it too.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class VYR;

namespace platform::gpu {
class Device;
class BaseTexture;
}  // namespace platform::gpu

enum class TextureKind : int {
  File = 1,
  Resource = 2,
  CubeFile = 3,
  CubeResource = 4,
  RenderTarget = 5,
  SecondFile = 6,
  SecondResource = 7,
};

// Width, height, depth, mip levels, pixel format, resource type and image file format of the source.
struct TextureImageInfo {
  std::uint32_t width = 0, height = 0, depth = 0, mipLevels = 0, format = 0, resourceType = 0,
                imageFileFormat = 0;
};

struct TextureEntry {
  std::unique_ptr<platform::gpu::BaseTexture> texture;  // none while released
  TextureImageInfo info;
  int imageFilter = 1;
  int mipFilter = 1;
  std::string name;  // normalised; empty for the resource and render-target kinds
  std::uint32_t colorKey = 0;
  int resourceId = 0;
  TextureKind kind = TextureKind::File;
  int mipLevels = 1;
  bool managed = false;
};

class vyrTexPool {
 public:
  vyrTexPool();
  virtual ~vyrTexPool();
  vyrTexPool(const vyrTexPool&) = delete;
  vyrTexPool& operator=(const vyrTexPool&) = delete;

  // Copy, backslashes turned into slashes, lowered with the C locale's mapping.
  static std::string NormaliseName(const char* name);

  // After device creation: remembers the application and the device's available texture memory.
  void Attach(VYR* app);
  // For users without an application object (tools, tests): the device alone.
  void AttachDevice(platform::gpu::Device* device);
  platform::gpu::Device* GetPoolDevice() const { return device_; }

  // Loader codes: 1 none, 2 point, 3 linear.
  void SetFilters(int imageFilter, int mipFilter);
  // The loader code for a texture filter of the device's samplers (0 none, 1 point, 2 linear,
  // 3 anisotropic): point stays point, linear and anisotropic filter linearly.
  static int LoaderFilterFor(int samplerFilter);
  // Both loader filters from the filter textures are drawn with, so that images are scaled and their
  // mip levels made as smoothly as they will be sampled.
  void SetSamplerFilter(int samplerFilter);
  // 0: default pool (released at Invalidate), 1: managed.
  void SetPool(int memoryPool);
  int GetPool() const { return memoryPool_; }
  std::uint32_t GetTextureMemory() const { return textureMemory_; }
  int GetFailureCount() const;
  std::vector<std::string> GetFailures() const;

  // An index, or -1 when the texture cannot be loaded; a failed load also writes a log line naming the
  // file and why.
  int LoadTexture(const char* name);
  int LoadTexture(const char* name, std::uint32_t colorKey, int mipLevels);
  int LoadTextureFiltered(const char* name, std::uint32_t colorKey, int mipLevels, int filter);
  int LoadTextureFromResource(int resourceId, std::uint32_t colorKey, int mipLevels);
  int LoadCubeTexture(const char* name, std::uint32_t colorKey, int mipLevels);
  int LoadCubeTextureFromResource(int resourceId, std::uint32_t colorKey, int mipLevels);
  int LoadSecondTexture(const char* name, std::uint32_t colorKey, int mipLevels);
  int LoadSecondTextureFromResource(int resourceId, std::uint32_t colorKey, int mipLevels);
  // Always a new render-target entry (A8R8G8B8, default pool); -1 on failure.
  int CreateRenderTarget(std::uint32_t width, std::uint32_t height);

  // Image bytes the program provides under a resource id (this platform has no resource section).
  static void RegisterResourceImage(int resourceId, std::vector<std::uint8_t> bytes);
  // The picture file at `path` registered under the id; false, registering nothing, when it cannot
  // be read.
  static bool RegisterResourceImageFile(int resourceId, const std::string& path);
  // The bytes registered under the id; false when there are none.
  static bool GetResourceImage(int resourceId, std::vector<std::uint8_t>& out);

  // Unbinds the stage, then binds the entry, recreating its texture first when it was released.
  void SetTexture(int index, unsigned stage);
  platform::gpu::BaseTexture* GetTexture(int index) const;
  bool GetImageInfo(int index, TextureImageInfo& out) const;
  // "\"name\"" for file kinds, "Resource #id" for resource kinds, empty otherwise.
  std::string Describe(int index) const;
  // The stored (normalised) name; empty for an invalid index or a nameless kind.
  std::string GetName(int index) const;
  int GetEntryCount() const;
  bool IsValid(int index) const;
  int GetLastBoundIndex() const { return lastIndex_; }
  int GetLastBoundStage() const { return lastStage_; }

  void DeleteTexture(int index);
  // Releases the textures of every entry that is not managed; entries and indices stay.
  void Invalidate();
  void RestoreTexture(int index);
  // Deletes every entry and empties the failure list.
  void Clear();

 protected:
  VYR* texApp_ = nullptr;

 private:
  int Load(TextureKind kind, const char* name, int resourceId, std::uint32_t colorKey, int mipLevels,
           int imageFilter, int mipFilter);
  // Runs the loader of the entry's kind; `info` receives the source's image information and `error`
  // why nothing was made, when given.
  std::unique_ptr<platform::gpu::BaseTexture> Create(const TextureEntry& entry, TextureImageInfo* info,
                                                     std::string* error) const;
  bool ValidLocked(int index) const;
  void RestoreLocked(int index);

  mutable std::recursive_mutex mutex_;
  platform::gpu::Device* device_ = nullptr;
  int lastIndex_ = -1;
  int lastStage_ = -1;
  std::uint32_t textureMemory_ = 0;
  int imageFilter_ = 1;
  int mipFilter_ = 1;
  int memoryPool_ = 1;
  int failureCount_ = 0;
  std::vector<std::unique_ptr<TextureEntry>> entries_;
  std::vector<std::string> failures_;
};
