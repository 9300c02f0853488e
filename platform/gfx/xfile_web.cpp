// The .x loaders of the browser build, where no .x importer is built: models are packed at build time
// (build/bin/webassets, platform/gfx/packed_model.h) under their .x names and read back here into the
// structures the desktop's loaders make. A model file that was not packed is refused with a line
// saying so. The hierarchy's own helpers are the desktop's (xfile_frames.cpp).
#include "platform/gfx/packed_model.h"
#include "platform/gfx/xfile.h"
#include "platform/system/files.h"

namespace platform::gfx {

namespace {

// The same bound as the desktop loaders' (xfile_local.h).
constexpr std::size_t MaxFileBytes = 8u << 20;

bool ReadPacked(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* error) {
  const platform::ReadStatus status = platform::ReadFileBounded(path, MaxFileBytes, bytes, error);
  if (status == platform::ReadStatus::TooLarge && error) *error += ": models are at most 8 MB";
  if (status != platform::ReadStatus::Ok) return false;
  if (!IsPackedModel(bytes)) {
    if (error) *error = path + ": a model this build cannot read (models are packed when the page is built)";
    return false;
  }
  return true;
}

}  // namespace

HRESULT CheckXFile(std::span<const std::uint8_t>, std::string&, std::string* error) {
  if (error) *error = "this build reads packed models only";
  return E_FAIL;
}

HRESULT LoadMeshFromXMemory(std::span<const std::uint8_t> bytes, XMesh& out, std::string* error) {
  if (!IsPackedModel(bytes)) {
    if (error) *error = "a model this build cannot read (models are packed when the page is built)";
    return E_FAIL;
  }
  return UnpackMesh(bytes, out, error);
}

HRESULT LoadMeshFromX(const std::string& path, XMesh& out, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadPacked(path, bytes, error)) return E_FAIL;
  return UnpackMesh(bytes, out, error);
}

HRESULT LoadMeshHierarchyFromXMemory(std::span<const std::uint8_t> bytes, HierarchyAllocator& allocator,
                                     Frame** root, std::unique_ptr<AnimationController>* controller,
                                     std::string* error) {
  if (root) *root = nullptr;
  if (!IsPackedModel(bytes)) {
    if (error) *error = "a model this build cannot read (models are packed when the page is built)";
    return E_FAIL;
  }
  return UnpackHierarchy(bytes, allocator, root, controller, error);
}

HRESULT LoadMeshHierarchyFromX(const std::string& path, HierarchyAllocator& allocator, Frame** root,
                               std::unique_ptr<AnimationController>* controller, std::string* error) {
  if (root) *root = nullptr;
  std::vector<std::uint8_t> bytes;
  if (!ReadPacked(path, bytes, error)) return E_FAIL;
  return UnpackHierarchy(bytes, allocator, root, controller, error);
}

}  // namespace platform::gfx
