// A typical frame's worth of work, 2,000 draws of small lit, textured meshes with material, texture,
// blending and culling changes, drawn through the device and through a minimal hand-written GL 3.3
// path doing the same draws. Prints both frame times and their ratio.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/math.h"
#include "platform/gpu/device.h"
#include "platform/gpu/gl_api.h"
#include "platform/gpu/gpu.h"
#include "platform/window/window.h"

namespace {

using namespace platform::gpu;
using detail::gl;

constexpr unsigned Width = 256, Height = 256;
// Split evenly over the four meshes, which have 24, 48, 80 and 120 triangles, so a frame draws 500
// * 272 = 136000 triangles.
constexpr int Draws = 2000;
constexpr int MeshCount = 4;
constexpr int TextureCount = 8;

// Eight floats, 32 bytes with no padding: position at 0, normal at 12, texture coordinates at 24.
// The device path hands this layout over as fvf::MeshVertex and the GL path repeats the offsets by
// hand, so a change here has to be made in both.
struct MeshVertex {
  float x, y, z, nx, ny, nz, u, v;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;
};

// A bumpy disc of `rings` x `segments` quads facing the viewer.
MeshData MakeMesh(int rings, int segments) {
  MeshData m;
  for (int r = 0; r <= rings; ++r) {
    for (int s = 0; s <= segments; ++s) {
      const float a = 2.0f * 3.14159265f * s / segments, radius = 0.4f * r / rings;
      const float bump = 0.1f * std::sin(3.0f * a + r);
      float nx = std::cos(a) * 0.3f, ny = std::sin(a) * 0.3f, nz = -1.0f;
      // The normal leans outwards by a fixed amount and does not follow the bump; dividing by its
      // length makes it a unit vector for the lighting.
      const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
      m.vertices.push_back({radius * std::cos(a), radius * std::sin(a), bump, nx / len, ny / len, nz / len,
                            float(s) / segments, float(r) / rings});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // Here i is a vertex on one ring and j the one at the same angle on the next. With 6
      // segments, r = 1 and s = 2 give i = 9 and j = 16, and so the triangles 9, 16, 10 and 10,
      // 16, 17.
      const auto i = static_cast<std::uint16_t>(r * (segments + 1) + s);
      const auto j = static_cast<std::uint16_t>(i + segments + 1);
      m.indices.insert(m.indices.end(),
                       {i, j, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 1), j,
                        static_cast<std::uint16_t>(j + 1)});
    }
  return m;
}

Matrix Perspective() {
  return platform::gfx::MatrixPerspectiveFovLH(1.0f, 1.0f, 1.0f, 100.0f);
}

// The frame both paths draw: per draw a world matrix, a mesh, a material, a texture and, every 250
// draws, blending and culling switched.
struct DrawItem {
  Matrix world;
  int mesh, texture, material;
  bool blend;
  bool cull;
};

// Lays the draws out as 50 columns by 40 rows, each turned 0.01 radians further than the one
// before. Both paths build their list here, so they get identical work.
std::vector<DrawItem> MakeFrame() {
  std::vector<DrawItem> items;
  for (int i = 0; i < Draws; ++i) {
    DrawItem d;
    const int column = i % 50, row = i / 50;
    const float angle = 0.01f * i;
    d.world.m[0][0] = std::cos(angle);
    d.world.m[0][1] = std::sin(angle);
    d.world.m[1][0] = -std::sin(angle);
    d.world.m[1][1] = std::cos(angle);
    // Matrices are for row vectors, so the translation sits in the fourth row. Columns 0 to 49
    // spread over x from -10 to 10, and rows 0 to 39 over y likewise.
    d.world.m[3][0] = -10.0f + 20.0f * column / 49.0f;
    d.world.m[3][1] = -10.0f + 20.0f * row / 39.0f;
    d.world.m[3][2] = 20.0f;
    // Mesh and material change at each draw, the texture at every fourth. Draw 5 has mesh 1,
    // texture 1 and material 1.
    d.mesh = i % MeshCount;
    d.texture = (i / 4) % TextureCount;
    d.material = i % 4;
    // The 2000 draws fall into eight blocks of 250. Blending is on in the odd blocks, and culling
    // is off in blocks 2 and 5, so all four combinations occur.
    d.blend = (i / 250) % 2 == 1;
    d.cull = (i / 250) % 3 != 2;
    items.push_back(d);
  }
  return items;
}

// Two of the colours have an alpha below 1, so the blended blocks hold see-through draws as well
// as opaque ones.
const ColorValue MaterialColours[4] = {
    {1, 1, 1, 1}, {1, 0.5f, 0.5f, 0.8f}, {0.5f, 1, 0.5f, 0.6f}, {0.5f, 0.5f, 1, 1}};

// Packs a texel as 0xAARRGGBB. Red tells the textures apart, green is a checkerboard of 0xFF and
// 0x40, and blue rises with y up to 240, so no field spills into the next. Texture 2 at x = 1, y =
// 0 gives 0xFF3CFF00.
std::uint32_t TexelOf(int texture, unsigned x, unsigned y) {
  const std::uint32_t base =
      0xFF000000u | (std::uint32_t(texture * 30) << 16) | (((x ^ y) & 1) ? 0xFF00u : 0x4000u);
  return base | (y * 16);
}

// ---- Through the device ----

struct DevicePath {
  // Members are destroyed from the last to the first, so textures and buffers go before the
  // device, the device before the Gpu object and the window at the end. Keep that in mind when
  // moving a declaration.
  std::unique_ptr<platform::window::Window> window;
  std::unique_ptr<Gpu> gpu;
  std::unique_ptr<Device> device;
  std::unique_ptr<VertexBuffer> vertices[MeshCount];
  std::unique_ptr<IndexBuffer> indices[MeshCount];
  int triangles[MeshCount] = {};
  int vertexCount[MeshCount] = {};
  std::unique_ptr<Texture> textures[TextureCount];
  std::vector<DrawItem> frame = MakeFrame();

  bool Open() {
    platform::window::WindowDesc desc;
    desc.caption = "device bench";
    desc.width = Width;
    desc.height = Height;
    window = platform::window::Window::Create(desc);
    gpu = Gpu::Create();
    if (!window || !gpu) return false;
    PresentParameters p;
    p.backBufferWidth = Width;
    p.backBufferHeight = Height;
    p.backBufferFormat = fmt::X8R8G8B8;
    p.deviceWindow = window.get();
    p.autoDepthStencilFormat = fmt::D24X8;
    // Present must not wait for the display's refresh, or the frame times would show the refresh
    // rate instead of the work. The GL path sets its swap interval to 0 for the same reason.
    p.presentationInterval = present::IntervalImmediate;
    if (Failed(
            gpu->CreateDevice(0, DeviceType::Hal, window.get(), create::HardwareVertexProcessing, p, device)))
      return false;
    for (int m = 0; m < MeshCount; ++m) {
      // The four meshes grow from 2 rings of 6 segments to 5 rings of 12. HandPath uses the same
      // formula, and the two must stay equal for the comparison to mean anything.
      const MeshData data = MakeMesh(2 + m, 6 + 2 * m);
      const auto vbytes = static_cast<std::uint32_t>(data.vertices.size() * sizeof(MeshVertex));
      const auto ibytes = static_cast<std::uint32_t>(data.indices.size() * 2);
      device->CreateVertexBuffer(vbytes, usage::WriteOnly, fvf::MeshVertex, Pool::Managed, vertices[m]);
      device->CreateIndexBuffer(ibytes, usage::WriteOnly, fmt::Index16, Pool::Managed, indices[m]);
      void* dst = nullptr;
      // The locked memory may be written only between Lock and Unlock; the copy fills the buffer,
      // whose size was taken from the same byte count.
      vertices[m]->Lock(0, 0, &dst, 0);
      std::memcpy(dst, data.vertices.data(), vbytes);
      vertices[m]->Unlock();
      indices[m]->Lock(0, 0, &dst, 0);
      std::memcpy(dst, data.indices.data(), ibytes);
      indices[m]->Unlock();
      triangles[m] = static_cast<int>(data.indices.size() / 3);
      vertexCount[m] = static_cast<int>(data.vertices.size());
    }
    for (int t = 0; t < TextureCount; ++t) {
      device->CreateTexture(16, 16, 1, 0, fmt::A8R8G8B8, Pool::Managed, textures[t]);
      LockedRect r;
      textures[t]->LockRect(0, r, nullptr, 0);
      for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < 16; ++x) {
          // Rows are placed by the pitch that LockRect reports, which may be larger than the 64
          // bytes of 16 texels.
          const std::uint32_t c = TexelOf(t, x, y);
          std::memcpy(static_cast<std::uint8_t*>(r.bits) + y * r.pitch + x * 4, &c, 4);
        }
      textures[t]->UnlockRect(0);
    }
    // The view is the identity, which is why the GL path multiplies the world matrix by the
    // projection alone.
    device->SetTransform(TransformState::View, Matrix{});
    device->SetTransform(TransformState::Projection, Perspective());
    Light light;
    light.type = LightType::Directional;
    // The direction in which the light travels. HandPath holds the same vector reversed and scaled
    // to length 1.
    light.direction = {0.3f, -0.5f, 0.8f};
    light.diffuse = {1, 1, 1, 1};
    device->SetLight(0, light);
    device->LightEnable(0, true);
    // 0x20 is 32, the same ambient level that HandPath passes to its shader as 32 / 255.
    device->SetRenderState(RenderState::Ambient, 0xFF202020u);
    device->SetRenderState(RenderState::SrcBlend, static_cast<std::uint32_t>(Blend::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, static_cast<std::uint32_t>(Blend::InvSrcAlpha));
    device->SetFvf(fvf::MeshVertex);
    device->SetSamplerState(0, SamplerState::MinFilter, static_cast<std::uint32_t>(TextureFilter::Linear));
    device->SetSamplerState(0, SamplerState::MagFilter, static_cast<std::uint32_t>(TextureFilter::Linear));
    return true;
  }

  // Sets the complete state for each draw, even where it equals the one before, and leaves
  // repeated values to the device. HandPath::Frame skips the repeats itself, so the ratio includes
  // what the device spends on them.
  void Frame() {
    device->Clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFF102030u, 1.0f, 0);
    device->BeginScene();
    for (const DrawItem& d : frame) {
      device->SetRenderState(RenderState::AlphaBlendEnable, d.blend);
      device->SetRenderState(RenderState::CullMode,
                             static_cast<std::uint32_t>(d.cull ? CullMode::Ccw : CullMode::None));
      DeviceMaterial material;
      material.diffuse = MaterialColours[d.material];
      material.ambient = {1, 1, 1, 1};
      device->SetMaterial(material);
      device->SetTexture(0, textures[d.texture].get());
      device->SetTransform(TransformState::World, d.world);
      device->SetStreamSource(0, vertices[d.mesh].get(), 0, sizeof(MeshVertex));
      device->SetIndices(indices[d.mesh].get());
      device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0,
                                   static_cast<std::uint32_t>(vertexCount[d.mesh]), 0,
                                   static_cast<std::uint32_t>(triangles[d.mesh]));
    }
    device->EndScene();
    device->Present();
  }
};

// ---- Hand-written GL ----

const char* const HandVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec3 aNormal;
layout(location = 6) in vec2 aUv;
uniform mat4 uWvp;
uniform mat3 uNormalMatrix;
uniform vec3 uToLight;
uniform vec4 uDiffuse;
uniform vec4 uAmbient;
out vec4 vColour;
out vec2 vUv;
void main() {
  vec4 clip = uWvp * vec4(aPosition, 1.0);
  clip.y = -clip.y;
  clip.z = clip.z * 2.0 - clip.w;
  gl_Position = clip;
  vec3 n = uNormalMatrix * aNormal;
  vColour = vec4(clamp(uAmbient.rgb + uDiffuse.rgb * max(dot(n, uToLight), 0.0), 0.0, 1.0), uDiffuse.a);
  vUv = aUv;
}
)";

// The lit vertex colour scales the texel, alpha included, so a material's alpha reaches the
// blending.
const char* const HandFragment = R"(#version 330 core
in vec4 vColour;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColour; }
)";

// The yardstick for DevicePath: the same window size, meshes, textures, light and draw list, sent
// to GL with no layer in between. Open must succeed before Frame is called, since Frame checks
// nothing.
struct HandPath {
  std::unique_ptr<platform::window::Window> window;
  SDL_GLContext context = nullptr;
  GLuint program = 0, fbo = 0, colour = 0, depth = 0;
  GLuint vaos[MeshCount] = {}, buffers[MeshCount * 2] = {}, textures[TextureCount] = {};
  GLsizei indexCount[MeshCount] = {};
  GLint wvp = -1, normalMatrix = -1, toLight = -1, diffuse = -1, ambient = -1;
  std::vector<DrawItem> frame = MakeFrame();
  Matrix projection = Perspective();

  // The destructor's body runs before the members are destroyed, so the context is deleted while
  // its window still exists. The program, buffers and textures belong to this context alone and go
  // with it.
  ~HandPath() {
    if (context) SDL_GL_DeleteContext(context);
  }

  bool Open() {
    platform::window::WindowDesc desc;
    desc.caption = "hand-written bench";
    desc.width = Width;
    desc.height = Height;
    window = platform::window::Window::Create(desc);
    if (!window) return false;
    // SDL applies these attributes when a context is created, so they have to be set before
    // SDL_GL_CreateContext.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    context = SDL_GL_CreateContext(window->Native());
    // SDL makes a new context current, which the function loading after it relies on; the || keeps
    // loading from being tried without a context.
    if (!context || !detail::LoadGl()) return false;
    SDL_GL_SetSwapInterval(0);
    // The compile status is not read here. A shader that fails to compile makes the link fail, and
    // the link status is tested below.
    auto compile = [](GLenum kind, const char* source) {
      GLuint s = gl.CreateShader(kind);
      gl.ShaderSource(s, 1, &source, nullptr);
      gl.CompileShader(s);
      return s;
    };
    program = gl.CreateProgram();
    gl.AttachShader(program, compile(GL_VERTEX_SHADER, HandVertex));
    gl.AttachShader(program, compile(GL_FRAGMENT_SHADER, HandFragment));
    gl.LinkProgram(program);
    GLint linked = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) return false;
    // The glUniform calls act on the program in use, so this comes before the constant uniforms
    // are set. Frame relies on the program staying in use.
    gl.UseProgram(program);
    wvp = gl.GetUniformLocation(program, "uWvp");
    normalMatrix = gl.GetUniformLocation(program, "uNormalMatrix");
    toLight = gl.GetUniformLocation(program, "uToLight");
    diffuse = gl.GetUniformLocation(program, "uDiffuse");
    ambient = gl.GetUniformLocation(program, "uAmbient");
    gl.Uniform1i(gl.GetUniformLocation(program, "uTexture"), 0);
    // The squares of 0.3, 0.5 and 0.8. The shader takes the dot product with this vector as it is,
    // so it has to have length 1; the signs are reversed because it points towards the light.
    const float length = std::sqrt(0.09f + 0.25f + 0.64f);
    gl.Uniform3f(toLight, -0.3f / length, 0.5f / length, -0.8f / length);
    gl.Uniform4f(ambient, 32 / 255.0f, 32 / 255.0f, 32 / 255.0f, 1);

    gl.GenVertexArrays(MeshCount, vaos);
    gl.GenBuffers(MeshCount * 2, buffers);
    for (int m = 0; m < MeshCount; ++m) {
      const MeshData data = MakeMesh(2 + m, 6 + 2 * m);
      // The vertex array records the index buffer and the attribute set-up made while it is bound,
      // so Frame needs a single bind to switch meshes. It has to be bound before the calls that
      // follow.
      gl.BindVertexArray(vaos[m]);
      gl.BindBuffer(GL_ARRAY_BUFFER, buffers[2 * m]);
      gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                    data.vertices.data(), GL_STATIC_DRAW);
      gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2 * m + 1]);
      gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * 2),
                    data.indices.data(), GL_STATIC_DRAW);
      gl.EnableVertexAttribArray(0);
      gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
      gl.EnableVertexAttribArray(2);
      // Byte 12 is where the normal starts, after three floats of position; the texture
      // coordinates follow at 24. The attribute numbers 0, 2 and 6 are those in the vertex shader.
      gl.VertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
      gl.EnableVertexAttribArray(6);
      gl.VertexAttribPointer(6, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(24));
      indexCount[m] = static_cast<GLsizei>(data.indices.size());
    }
    gl.GenTextures(TextureCount, textures);
    for (int t = 0; t < TextureCount; ++t) {
      std::vector<std::uint32_t> texels(16 * 16);
      for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < 16; ++x) texels[y * 16 + x] = TexelOf(t, x, y);
      gl.BindTexture(GL_TEXTURE_2D, textures[t]);
      // On a little-endian machine a 0xAARRGGBB word lies in memory as blue, green, red, alpha,
      // which is the order GL_BGRA names. The texels from TexelOf thus need no conversion.
      gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      // There is one level, as in the device path's textures, and the sampler is told not to look
      // for more.
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    // Drawing goes into a framebuffer of its own, with colour and depth, and Frame copies the
    // result to the window.
    gl.GenRenderbuffers(1, &colour);
    gl.BindRenderbuffer(GL_RENDERBUFFER, colour);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Width, Height);
    gl.GenRenderbuffers(1, &depth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, Width, Height);
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The shader negates clip y, which reverses the winding. A triangle that was counterclockwise
    // arrives clockwise, which is the back under GL's default, so this drops the same triangles as
    // CullMode::Ccw in the device path.
    gl.CullFace(GL_BACK);
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }

  void Frame() {
    SDL_GL_MakeCurrent(window->Native(), context);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.Viewport(0, 0, Width, Height);
    gl.ClearColor(0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // These remember what was last set so that repeats can be skipped. The two Disable calls below
    // make GL agree with the starting values, and -1 matches no texture or mesh, so the first draw
    // binds both.
    bool blend = false, cull = false;
    int texture = -1, mesh = -1;
    gl.Disable(GL_BLEND);
    gl.Disable(GL_CULL_FACE);
    for (const DrawItem& d : frame) {
      if (d.blend != blend) {
        if (d.blend)
          gl.Enable(GL_BLEND);
        else
          gl.Disable(GL_BLEND);
        blend = d.blend;
      }
      if (d.cull != cull) {
        if (d.cull)
          gl.Enable(GL_CULL_FACE);
        else
          gl.Disable(GL_CULL_FACE);
        cull = d.cull;
      }
      // The material differs from one draw to the next, so it is sent without a comparison.
      const ColorValue& c = MaterialColours[d.material];
      gl.Uniform4f(diffuse, c.r, c.g, c.b, c.a);
      if (d.texture != texture) {
        gl.BindTexture(GL_TEXTURE_2D, textures[d.texture]);
        texture = d.texture;
      }
      // Row vectors meet the left matrix first, so this is world, then projection.
      const Matrix m = platform::gfx::MatrixMultiply(d.world, projection);
      // No transpose is asked for: rows stored for row vectors have the same memory layout as the
      // columns GLSL expects for column vectors.
      gl.UniformMatrix4fv(wvp, 1, GL_FALSE, &m.m[0][0]);
      const float normal[9] = {d.world.m[0][0], d.world.m[1][0], d.world.m[2][0],
                               d.world.m[0][1], d.world.m[1][1], d.world.m[2][1],
                               d.world.m[0][2], d.world.m[1][2], d.world.m[2][2]};
      gl.UniformMatrix3fv(normalMatrix, 1, GL_FALSE, normal);
      if (d.mesh != mesh) {
        gl.BindVertexArray(vaos[d.mesh]);
        mesh = d.mesh;
      }
      // The null pointer is an offset of 0 into the index buffer recorded in the bound vertex
      // array.
      gl.DrawElements(GL_TRIANGLES, indexCount[d.mesh], GL_UNSIGNED_SHORT, nullptr);
    }
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The target's top and bottom are swapped, which turns the picture over and so undoes the clip
    // y negation in the vertex shader.
    gl.BlitFramebuffer(0, 0, Width, Height, 0, Height, Width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(window->Native());
  }
};

void BM_DeviceFrame(benchmark::State& state) {
  DevicePath path;
  if (!path.Open()) {
    state.SkipWithError("no device");
    return;
  }
  path.Frame();  // builds the program outside the measurement
  for (auto _ : state) path.Frame();
  state.counters["draws"] = Draws;
}

void BM_HandWrittenFrame(benchmark::State& state) {
  HandPath path;
  if (!path.Open()) {
    state.SkipWithError("no GL context");
    return;
  }
  // A first untimed frame here too, so that both paths start the measurement after their one-time
  // work.
  path.Frame();
  for (auto _ : state) path.Frame();
  state.counters["draws"] = Draws;
}

// Short runs of the two paths in turn, in a shuffled order: a stretch of a busy machine slows both
// alike, and the medians compare them.
BENCHMARK(BM_DeviceFrame)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2)
    ->Repetitions(21)
    ->ReportAggregatesOnly();
// The settings must match those of the device benchmark, or the two medians would rest on
// different amounts of data.
BENCHMARK(BM_HandWrittenFrame)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2)
    ->Repetitions(21)
    ->ReportAggregatesOnly();

// Keeps the mean time of each benchmark to print their ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Passes the runs to the console reporter first, so the usual table still appears, then stores
  // the times by full name. Aggregates such as the median arrive as runs too, under names with a
  // suffix. Failed runs are left out, so a skipped benchmark has no entry.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred && run.iterations > 0) {
        // The adjusted times are in the unit set for the benchmark, milliseconds for both, which
        // is what main prints.
        times[run.benchmark_name()] = run.GetAdjustedRealTime();
        cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
      }
  }
  std::map<std::string, double> times, cpuTimes;
};

}  // namespace

int main(int argc, char** argv) {
  // Runs before the benchmarks create their windows, because SDL reads the variable when its video
  // part starts. A driver chosen in the environment is kept.
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The runs of both paths take turns unless the command line says otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  // Inserted right after the program name, ahead of the user's own flags: flags are read in order
  // and a later one wins. The list holds a pointer into the string, which therefore has to outlive
  // Initialize.
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The median when repetitions were asked for, else the single run.
  auto timeOf = [&](const std::string& prefix, const std::map<std::string, double>& times) {
    double single = 0;
    for (const auto& [name, time] : times) {
      // Names carry the settings after the function name, such as the minimum time and the
      // repetitions, so they are matched by their beginning. Searching backwards from position 0
      // tests that one place.
      if (name.rfind(prefix, 0) != 0) continue;
      auto endsWith = [&](const char* suffix) {
        const std::size_t n = std::strlen(suffix);
        // The length test comes first, so the subtraction cannot wrap below zero for a short name.
        return name.size() > n && name.compare(name.size() - n, n, suffix) == 0;
      };
      // A median ends the search at once, whatever was met before it. The other statistics are
      // passed over, since a spread taken for a time would spoil the ratio; a name without such a
      // suffix is kept as the fallback.
      if (endsWith("_median")) return time;
      if (!endsWith("_mean") && !endsWith("_stddev") && !endsWith("_cv")) single = time;
    }
    // Stays 0 when nothing matched, for instance when a filter left the benchmark out or it was
    // skipped.
    return single;
  };
  const double device = timeOf("BM_DeviceFrame", reporter.times),
               hand = timeOf("BM_HandWrittenFrame", reporter.times);
  // Both times must be there, which also keeps the division away from zero. A ratio of 1.25 would
  // mean that the device's frame takes a quarter longer than the hand-written one.
  if (device > 0 && hand > 0)
    std::printf("device frame %.3f ms, hand-written frame %.3f ms, ratio %.3f\n", device, hand,
                device / hand);
  // The drawing thread's own work: what the device adds to a frame, with less of the machine's other
  // load in it than the wall-clock times.
  const double deviceCpu = timeOf("BM_DeviceFrame", reporter.cpuTimes),
               handCpu = timeOf("BM_HandWrittenFrame", reporter.cpuTimes);
  if (deviceCpu > 0 && handCpu > 0)
    std::printf("drawing thread: device %.3f ms, hand-written %.3f ms, ratio %.3f\n", deviceCpu, handCpu,
                deviceCpu / handCpu);
  return 0;
}
