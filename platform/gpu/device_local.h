// The device's own helpers, shared between the files that implement Device. Each file below but the
// last two owns one part of Core (core.h marks which) and the public calls that touch it:
//   device.cpp           resource creation in the pools, the scene brackets
//   device_create.cpp    contexts and creation, destruction, loss, reset, present, device queries,
//                        the loader thread's context
//   device_targets.cpp   back and front buffer, framebuffers, render targets, depth surfaces, viewport,
//                        scissor, clears, copies and read-backs
//   device_state.cpp     default states; render, stage and sampler states, textures, transforms, lights
//                        and material; sending changed state to GL before a draw
//   device_programs.cpp  program keys, GLSL program building and caching, uniforms, prebuilding
//   device_vertex.cpp    vertex format, stream and index sources, vertex arrays, the draws
//   device_math.cpp      matrix and colour helpers
//   device_enums.cpp     the GL enums of state values and primitive types
// kept_back_buffer.cpp tells whether a window's swap keeps its back buffer. Not offered: several
// streams, vertex blending, user clip planes, programmable shaders, volume textures.
// Internal to platform/gpu.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/core.h"
#include "platform/gpu/gl_api.h"
#include "platform/gpu/types.h"

namespace platform::gpu::detail {

// ---- device_math.cpp: row vectors, p' = p * M ----
Matrix Multiply(const Matrix& a, const Matrix& b);
void Store(const Matrix& m, float out[16]);
void Inverse3(const Matrix& m, float out[9]);
void TransformPoint(const Matrix& m, const Vec3& p, float out[3]);
void TransformDirection(const Matrix& m, const Vec3& v, float out[3]);
void ArgbToFloats(std::uint32_t argb, float out[4]);

// ---- device_enums.cpp ----
GLenum GlCompare(std::uint32_t f);
GLenum GlBlend(std::uint32_t b);
GLenum GlBlendOp(std::uint32_t op);
GLenum GlStencilOp(std::uint32_t op);
GLenum GlAddress(std::uint32_t a);
GLenum GlPrimitive(PrimitiveType type);
bool ValidPrimitive(PrimitiveType type);

// ---- device_targets.cpp ----
HRESULT CreateBackBuffer(Core& c, const std::shared_ptr<Core>& self);
void DestroyBackBuffer(Core& c);
void FlipFrontAndBack(Core& c);
GLuint MakeRenderbuffer(GLenum internalFormat, unsigned width, unsigned height, int samples);
int SamplesOf(const Core& c);
// The framebuffer drawing into the pair (made on first use); 0 for the window's own.
GLuint FramebufferFor(Core& c, const Surface* colour, const Surface* depth);
void ApplyFramebuffer(Core& c);
bool RowsBottomFirst(const Core& c);
GLint TargetRowY(const Core& c, std::uint32_t top, std::uint32_t height);
void TargetSize(const Core& c, unsigned& width, unsigned& height);

// ---- device_state.cpp ----
void SetDefaultStates(Core& c);
void ApplyGlState(Core& c);
void ApplySamplers(Core& c);
void ApplyTextures(Core& c);

// ---- device_programs.cpp ----
void ComputeKey(Core& c, bool points);
Program* BuildProgram(Core& c, const ProgramKey& key);
void UploadUniforms(Core& c, Program& p);

}  // namespace platform::gpu::detail
