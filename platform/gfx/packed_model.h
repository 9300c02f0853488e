// Models packed at build time for the browser build, which has no .x importer: what the .x loaders
// made of a file (the whole file flattened into one mesh, and its frame hierarchy with mesh
// containers, skin weights and animation sets) written as plain little-endian records, and read back
// into the same structures. A packed model keeps its .x name, so the engine's paths stay the same.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/xfile.h"
#include "platform/system/result.h"

namespace platform::gfx {

// "VYRPMDL" and a version byte open every packed model.
bool IsPackedModel(std::span<const std::uint8_t> bytes);

// The flattened mesh and the hierarchy (with the controller's animation sets, when it has one).
std::vector<std::uint8_t> PackModel(const XMesh& flat, const Frame* root,
                                    const AnimationController* controller);

// Each fails, with the reason, on bytes that are not a whole packed model.
HRESULT UnpackMesh(std::span<const std::uint8_t> bytes, XMesh& out, std::string* error);
// The hierarchy made through `allocator`; the controller, when asked for, plays the packed animation
// sets as the .x loader's does (the first on track 0, enabled), or stays empty when there are none.
HRESULT UnpackHierarchy(std::span<const std::uint8_t> bytes, HierarchyAllocator& allocator, Frame** root,
                        std::unique_ptr<AnimationController>* controller, std::string* error);

}  // namespace platform::gfx
