// The texture pool: loads, lookups by normalised name or resource id, binds with lazy recreation, and
// the release and deletion of entries.
#include "engine/graphics/texture_pool.h"

#include <map>
#include <utility>

#include "engine/frame/vyr.h"
#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"
#include "platform/gpu/device.h"
#include "platform/system/files.h"

namespace gpu = platform::gpu;
namespace gfx = platform::gfx;

namespace {

// Resource kinds are keyed by number: Load and Create ask this to choose between the id with
// registered bytes and the name with a file on disk.
bool IsResourceKind(TextureKind kind) {
  return kind == TextureKind::Resource || kind == TextureKind::CubeResource ||
         kind == TextureKind::SecondResource;
}

bool IsCubeKind(TextureKind kind) {
  return kind == TextureKind::CubeFile || kind == TextureKind::CubeResource;
}

// Resource images registered by the program, by id.
std::mutex& ResourceMutex() {
  // A function-local static is built on first use, so registration works even from another file's
  // static initialiser.
  static std::mutex mutex;
  return mutex;
}
std::map<int, std::vector<std::uint8_t>>& ResourceImages() {
  static std::map<int, std::vector<std::uint8_t>> images;
  return images;
}

// Names are stored lowered, but the files on disk keep their own case ("./base/tex/Blades.bmp").
std::string OnDisk(const std::string& name) {
  return platform::ResolvePathIgnoringCase(name);
}

TextureImageInfo FromImageInfo(const gfx::ImageInfo& info) {
  return {info.width,  info.height,       info.depth,          info.mipLevels,
          info.format, info.resourceType, info.imageFileFormat};
}

}  // namespace

vyrTexPool::vyrTexPool() = default;

vyrTexPool::~vyrTexPool() {
  Clear();
}

// Two spellings of one path must give the same key, since Load compares names exactly:
// "Base\Tex\A.BMP" and "base/tex/a.bmp" both become "base/tex/a.bmp". Null gives an empty name,
// and bytes outside A to Z pass through unchanged.
std::string vyrTexPool::NormaliseName(const char* name) {
  std::string out = name ? name : "";
  for (char& c : out) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

void vyrTexPool::Attach(VYR* app) {
  texApp_ = app;
  // A null app detaches the pool: the device becomes null, and Create and SetTexture then do
  // nothing.
  AttachDevice(app ? app->GetDevice() : nullptr);
}

void vyrTexPool::AttachDevice(gpu::Device* device) {
  std::lock_guard lock(mutex_);
  device_ = device;
  // This is a snapshot taken at attach time; loading textures does not update it.
  textureMemory_ = device ? device->GetAvailableTextureMem() : 0;
}

// Affects later loads only, because each entry stores the filters it was loaded with.
void vyrTexPool::SetFilters(int imageFilter, int mipFilter) {
  std::lock_guard lock(mutex_);
  imageFilter_ = imageFilter;
  mipFilter_ = mipFilter;
}

int vyrTexPool::LoaderFilterFor(int samplerFilter) {
  switch (samplerFilter) {
    case 0:
      return 1;  // none
    case 1:
      return 2;  // point
    // Any value other than 0 or 1 also ends up here, so an unexpected setting filters linearly.
    default:
      return 3;  // linear, anisotropic
  }
}

void vyrTexPool::SetSamplerFilter(int samplerFilter) {
  const int filter = LoaderFilterFor(samplerFilter);
  SetFilters(filter, filter);
}

void vyrTexPool::SetPool(int memoryPool) {
  std::lock_guard lock(mutex_);
  memoryPool_ = memoryPool;
}

int vyrTexPool::GetFailureCount() const {
  std::lock_guard lock(mutex_);
  return failureCount_;
}

std::vector<std::string> vyrTexPool::GetFailures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

int vyrTexPool::LoadTexture(const char* name) {
  return LoadTexture(name, 0, 1);
}

// The two -1 arguments make Load take the pool's current image and mip filters.
int vyrTexPool::LoadTexture(const char* name, std::uint32_t colorKey, int mipLevels) {
  return Load(TextureKind::File, name, 0, colorKey, mipLevels, -1, -1);
}

int vyrTexPool::LoadTextureFiltered(const char* name, std::uint32_t colorKey, int mipLevels, int filter) {
  return Load(TextureKind::File, name, 0, colorKey, mipLevels, filter, filter);
}

int vyrTexPool::LoadTextureFromResource(int resourceId, std::uint32_t colorKey, int mipLevels) {
  return Load(TextureKind::Resource, nullptr, resourceId, colorKey, mipLevels, -1, -1);
}

int vyrTexPool::LoadCubeTexture(const char* name, std::uint32_t colorKey, int mipLevels) {
  return Load(TextureKind::CubeFile, name, 0, colorKey, mipLevels, -1, -1);
}

int vyrTexPool::LoadCubeTextureFromResource(int resourceId, std::uint32_t colorKey, int mipLevels) {
  return Load(TextureKind::CubeResource, nullptr, resourceId, colorKey, mipLevels, -1, -1);
}

// Loads exactly as the plain file kind does, but the kind is part of the lookup key. The same
// picture loaded through LoadTexture and through here gives two entries with separate indices.
int vyrTexPool::LoadSecondTexture(const char* name, std::uint32_t colorKey, int mipLevels) {
  return Load(TextureKind::SecondFile, name, 0, colorKey, mipLevels, -1, -1);
}

int vyrTexPool::LoadSecondTextureFromResource(int resourceId, std::uint32_t colorKey, int mipLevels) {
  return Load(TextureKind::SecondResource, nullptr, resourceId, colorKey, mipLevels, -1, -1);
}

void vyrTexPool::RegisterResourceImage(int resourceId, std::vector<std::uint8_t> bytes) {
  std::lock_guard lock(ResourceMutex());
  // Registering an id again replaces its bytes. A texture already made from the old ones keeps its
  // picture until it is recreated, when Create reads the registry afresh.
  ResourceImages()[resourceId] = std::move(bytes);
}

bool vyrTexPool::RegisterResourceImageFile(int resourceId, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  // The file is read before the registry lock is taken, so slow disk access holds up no other user
  // of the registry.
  if (!platform::gfx::ReadImageFile(path, bytes)) return false;
  RegisterResourceImage(resourceId, std::move(bytes));
  return true;
}

bool vyrTexPool::GetResourceImage(int resourceId, std::vector<std::uint8_t>& out) {
  std::lock_guard lock(ResourceMutex());
  const auto it = ResourceImages().find(resourceId);
  if (it == ResourceImages().end()) return false;
  out = it->second;
  return true;
}

// Finds or creates an entry. The pool lock is held from the search through the creation, so two
// threads asking for the same image get one entry: the second waits, then finds it.
int vyrTexPool::Load(TextureKind kind, const char* name, int resourceId, std::uint32_t colorKey,
                     int mipLevels, int imageFilter, int mipFilter) {
  const bool byId = IsResourceKind(kind);
  const std::string normalised = byId ? std::string() : NormaliseName(name);
  std::string reason;
  {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const TextureEntry* e = entries_[i].get();
      // DeleteTexture leaves null slots behind, which the search has to step over.
      if (!e || e->kind != kind) continue;
      // Only kind and name or id are compared. A repeated request with another colour key, mip
      // count or filter gets the existing texture as it was first loaded.
      if (byId ? e->resourceId == resourceId : e->name == normalised) return static_cast<int>(i);
    }

    auto entry = std::make_unique<TextureEntry>();
    entry->name = normalised;
    entry->resourceId = byId ? resourceId : 0;
    entry->kind = kind;
    entry->colorKey = colorKey;
    entry->mipLevels = mipLevels;
    // Defaults are resolved now and stored, so a recreation after a later SetFilters still uses
    // the filters of the first load.
    entry->imageFilter = imageFilter < 0 ? imageFilter_ : imageFilter;
    entry->mipFilter = mipFilter < 0 ? mipFilter_ : mipFilter;
    entry->managed = memoryPool_ == 1;
    // The entry joins the list only once its texture exists. A failed load therefore takes up no
    // index, and the next request for the same name tries again.
    entry->texture = Create(*entry, &entry->info, &reason);
    if (entry->texture) {
      entries_.push_back(std::move(entry));
      // New entries go at the end and null slots are not refilled: with three slots, one of them
      // deleted, the new index is 3.
      return static_cast<int>(entries_.size()) - 1;
    }
    ++failureCount_;
    failures_.push_back("Failed: " + (byId && resourceId != 0 ? std::string("Resource ID") : normalised));
  }
  // Written outside the pool's lock: the log has a lock of its own.
  if (texApp_) {
    const std::string what =
        byId ? "Resource #" + std::to_string(resourceId) : "\"" + EscapeHtml(normalised) + "\"";
    texApp_->Item("<font color=\"red\">Texture not loaded:</font> " + what + " (" +
                  EscapeHtml(reason.empty() ? "no device" : reason) + ")");
  }
  return -1;
}

// Callers hold the pool lock, as device_ and memoryPool_ are read here. Null means failure;
// `error` may stay untouched, for instance without a device.
std::unique_ptr<gpu::BaseTexture> vyrTexPool::Create(const TextureEntry& entry, TextureImageInfo* info,
                                                     std::string* error) const {
  if (!device_) return nullptr;
  // A render target has no source image, so its size comes from entry.info, which must be filled
  // in before this call.
  if (entry.kind == TextureKind::RenderTarget) {
    std::unique_ptr<gpu::Texture> texture;
    if (Failed(gfx::CreateTexture(*device_, entry.info.width, entry.info.height, 1, gpu::usage::RenderTarget,
                                  gpu::fmt::A8R8G8B8, gpu::Pool::Default, texture))) {
      return nullptr;
    }
    return texture;
  }

  gfx::TextureLoadParams params;
  params.mipLevels = static_cast<std::uint32_t>(entry.mipLevels);
  params.pool = memoryPool_ == 1 ? gpu::Pool::Managed : gpu::Pool::Default;
  params.filter = static_cast<std::uint32_t>(entry.imageFilter);
  params.mipFilter = static_cast<std::uint32_t>(entry.mipFilter);
  params.colorKey = entry.colorKey;
  gfx::ImageInfo source;

  std::vector<std::uint8_t> resource;
  if (IsResourceKind(entry.kind)) {
    // Taken while the pool lock is held. The registry functions never take the pool lock, so the
    // order of the two stays one way and cannot deadlock.
    std::lock_guard lock(ResourceMutex());
    const auto it = ResourceImages().find(entry.resourceId);
    if (it == ResourceImages().end()) {
      if (error) *error = "no image is registered under that id";
      return nullptr;
    }
    // Copying the bytes lets the registry lock go before the image is decoded, and a new
    // registration cannot change them midway.
    resource = it->second;
  }

  std::unique_ptr<gpu::BaseTexture> result;
  if (IsCubeKind(entry.kind)) {
    std::unique_ptr<gpu::CubeTexture> cube;
    const HRESULT hr =
        IsResourceKind(entry.kind)
            ? gfx::CreateCubeTextureFromMemoryEx(*device_, resource, params, &source, cube, error)
            : gfx::CreateCubeTextureFromFileEx(*device_, OnDisk(entry.name), params, &source, cube, error);
    if (Failed(hr)) return nullptr;
    result = std::move(cube);
  } else {
    std::unique_ptr<gpu::Texture> texture;
    const HRESULT hr =
        IsResourceKind(entry.kind)
            ? gfx::CreateTextureFromMemoryEx(*device_, resource, params, &source, texture, error)
            : gfx::CreateTextureFromFileEx(*device_, OnDisk(entry.name), params, &source, texture, error);
    if (Failed(hr)) return nullptr;
    result = std::move(texture);
  }
  // Written on success only. Recreation passes null here, so the entry keeps the information from
  // its first load.
  if (info) *info = FromImageInfo(source);
  return result;
}

int vyrTexPool::CreateRenderTarget(std::uint32_t width, std::uint32_t height) {
  std::lock_guard lock(mutex_);
  auto entry = std::make_unique<TextureEntry>();
  entry->kind = TextureKind::RenderTarget;
  entry->mipLevels = 1;
  entry->info.width = width;
  entry->info.height = height;
  entry->info.depth = 1;
  entry->info.mipLevels = 1;
  entry->info.format = gpu::fmt::A8R8G8B8;
  // The entry's managed flag stays false, so Invalidate releases the target along with the other
  // default-pool textures.
  entry->texture = Create(*entry, nullptr, nullptr);
  if (!entry->texture) return -1;
  entries_.push_back(std::move(entry));
  return static_cast<int>(entries_.size()) - 1;
}

// The caller must hold the pool lock. An entry whose texture is released still counts as valid;
// only an index out of range or a deleted slot does not.
bool vyrTexPool::ValidLocked(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < entries_.size() &&
         entries_[static_cast<std::size_t>(index)] != nullptr;
}

bool vyrTexPool::IsValid(int index) const {
  std::lock_guard lock(mutex_);
  return ValidLocked(index);
}

int vyrTexPool::GetEntryCount() const {
  std::lock_guard lock(mutex_);
  // Counts slots, deleted ones included, so it is the upper bound for walking the indices and not
  // the number of live textures.
  return static_cast<int>(entries_.size());
}

void vyrTexPool::SetTexture(int index, unsigned stage) {
  std::lock_guard lock(mutex_);
  if (!device_) return;
  // Clearing comes before the index check, so SetTexture(-1, 0) is a way to unbind stage 0. The
  // last bound index and stage keep their values in that case.
  device_->SetTexture(stage, nullptr);
  if (!ValidLocked(index)) return;
  TextureEntry& e = *entries_[static_cast<std::size_t>(index)];
  if (!e.texture) {
    // A released render target is not remade on binding; the stage stays empty until
    // RestoreTexture has been called for it.
    if (e.kind == TextureKind::RenderTarget) return;
    RestoreLocked(index);
  }
  // If the recreation failed, the pointer is null and the stage stays empty, yet the index and
  // stage are still recorded as the last bound.
  device_->SetTexture(stage, e.texture.get());
  lastIndex_ = index;
  lastStage_ = static_cast<int>(stage);
}

// The pool keeps ownership: the pointer dies with DeleteTexture, Invalidate, RestoreTexture or
// Clear. Null also means a released texture, which is not recreated here.
gpu::BaseTexture* vyrTexPool::GetTexture(int index) const {
  std::lock_guard lock(mutex_);
  return ValidLocked(index) ? entries_[static_cast<std::size_t>(index)]->texture.get() : nullptr;
}

bool vyrTexPool::GetImageInfo(int index, TextureImageInfo& out) const {
  std::lock_guard lock(mutex_);
  if (!ValidLocked(index)) return false;
  out = entries_[static_cast<std::size_t>(index)]->info;
  return true;
}

std::string vyrTexPool::Describe(int index) const {
  std::lock_guard lock(mutex_);
  if (!ValidLocked(index)) return {};
  const TextureEntry& e = *entries_[static_cast<std::size_t>(index)];
  switch (e.kind) {
    case TextureKind::File:
    case TextureKind::CubeFile:
    case TextureKind::SecondFile:
      return "\"" + e.name + "\"";
    case TextureKind::Resource:
    case TextureKind::CubeResource:
    case TextureKind::SecondResource:
      return "Resource #" + std::to_string(e.resourceId);
    case TextureKind::RenderTarget:
      break;
  }
  return {};
}

std::string vyrTexPool::GetName(int index) const {
  std::lock_guard lock(mutex_);
  return ValidLocked(index) ? entries_[static_cast<std::size_t>(index)]->name : std::string();
}

void vyrTexPool::DeleteTexture(int index) {
  std::lock_guard lock(mutex_);
  if (!ValidLocked(index)) return;
  // The slot is emptied, not erased, so other indices stay put: after deleting 1 of 0, 1 and 2,
  // the last texture is still 2. Loading the deleted name again gives a new index.
  entries_[static_cast<std::size_t>(index)].reset();
}

void vyrTexPool::Invalidate() {
  std::lock_guard lock(mutex_);
  for (auto& e : entries_) {
    if (!e || e->managed || !e->texture) continue;
    e->texture.reset();
  }
}

void vyrTexPool::RestoreTexture(int index) {
  std::lock_guard lock(mutex_);
  RestoreLocked(index);
}

// The caller holds the pool lock. If creation fails, the entry stays valid without a texture, and
// for kinds other than render targets the next SetTexture tries again.
void vyrTexPool::RestoreLocked(int index) {
  if (!ValidLocked(index)) return;
  TextureEntry& e = *entries_[static_cast<std::size_t>(index)];
  if (e.managed) return;
  // The old texture is let go first, so the old and new copies never occupy memory together.
  e.texture.reset();
  e.texture = Create(e, nullptr, nullptr);
}

// Every index handed out earlier becomes invalid, and numbering restarts at 0, so an index kept
// across this call may later name a different texture.
void vyrTexPool::Clear() {
  std::lock_guard lock(mutex_);
  // The device drops its bindings of a texture that goes away.
  entries_.clear();
  entries_.shrink_to_fit();
  failures_.clear();
  lastIndex_ = -1;
  lastStage_ = -1;
}
