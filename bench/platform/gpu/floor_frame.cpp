// The floor of a frame at a screen size: one full-screen quad per frame, textured (bilinear, mipmapped)
// and fogged per pixel, drawn with the depth test straight into the window's own surface and
// presented. Every pixel is shaded once, so no game frame of the same size can be cheaper on this
// machine; the timed demo gives each frame in "layers" of this one.
// Usage: floor_frame [--resolution WxH] [--frames N] [--linear]   (default: the desktop's size, 600 frames)
// The texture is sampled as the game's default settings ask (point, nearest mip level); --linear
// samples it bilinearly. Prints "floor WxH: median M ms, p99 P ms, N frames".
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gpu/gl_api.h"
#include "platform/window/window.h"

namespace {

using platform::gpu::detail::gl;

constexpr const char* Vertex = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec2 aUv;
out vec2 vUv;
void main() {
  vUv = aUv;
  gl_Position = aPosition;
}
)";

// As the device shades a fogged, textured, vertex-coloured pixel: texture times colour, then linear
// fog by the pixel's depth.
constexpr const char* Fragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColour;
uniform vec4 uFogColor;
uniform vec4 uFogParams;
out vec4 oColor;
void main() {
  vec4 current = texture(uTexture, vUv) * uColour;
  float fogDepth = 1.0 / gl_FragCoord.w;
  float fog = clamp((uFogParams.y - fogDepth) * uFogParams.w, 0.0, 1.0);
  current.rgb = mix(uFogColor.rgb, current.rgb, fog);
  oColor = current;
}
)";

GLuint Compile(GLenum kind, const char* source) {
  const GLuint s = gl.CreateShader(kind);
  gl.ShaderSource(s, 1, &source, nullptr);
  gl.CompileShader(s);
  return s;
}

bool ParseSize(const char* text, int& w, int& h) {
  return std::sscanf(text, "%dx%d", &w, &h) == 2 && w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0, frames = 600;
  bool linear = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--linear") == 0) linear = true;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--resolution") == 0 && !ParseSize(argv[i + 1], width, height)) {
      std::fprintf(stderr, "floor_frame: --resolution needs WxH\n");
      return 2;
    }
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(30, std::atoi(argv[i + 1]));
  }
  platform::window::VideoSubsystem video;
  if (!video.Ok()) {
    std::fprintf(stderr, "floor_frame: no video: %s\n", SDL_GetError());
    return 1;
  }
  const bool desktop = width == 0;
  SDL_DisplayMode mode{};
  if (desktop) {
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 1;
    width = mode.w;
    height = mode.h;
  }
  platform::window::WindowDesc desc;
  desc.caption = "floor frame";
  desc.width = width;
  desc.height = height;
  desc.style = desktop ? platform::window::WindowStyle::Plain : platform::window::WindowStyle::Captioned;
  desc.visible = true;
  auto window = platform::window::Window::Create(desc);
  if (!window) return 1;
  if (desktop) window->SetFullScreen(true);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = SDL_GL_CreateContext(window->Native());
  if (!context || !platform::gpu::detail::LoadGl()) {
    std::fprintf(stderr, "floor_frame: no GL 3.3 context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);

  const GLuint program = gl.CreateProgram();
  gl.AttachShader(program, Compile(GL_VERTEX_SHADER, Vertex));
  gl.AttachShader(program, Compile(GL_FRAGMENT_SHADER, Fragment));
  gl.LinkProgram(program);
  GLint linked = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) return 1;
  gl.UseProgram(program);
  gl.Uniform1i(gl.GetUniformLocation(program, "uTexture"), 0);
  gl.Uniform4f(gl.GetUniformLocation(program, "uColour"), 1, 1, 1, 1);
  gl.Uniform4f(gl.GetUniformLocation(program, "uFogColor"), 0.5f, 0.55f, 0.6f, 1);
  // Linear fog from 1 to 1000, as the missions set it; the quad lies at w = 200.
  gl.Uniform4f(gl.GetUniformLocation(program, "uFogParams"), 1, 1000, 0, 1.0f / 999.0f);

  // A 256 x 256 picture, mipmapped, repeated a few times over the screen as the ground is.
  std::vector<std::uint32_t> texels(256 * 256);
  for (unsigned y = 0; y < 256; ++y)
    for (unsigned x = 0; x < 256; ++x)
      texels[y * 256 + x] = 0xFF000000u | ((x ^ y) & 0xFF) << 16 | (x * 7 & 0xFF) << 8 | (y * 5 & 0xFF);
  GLuint texture = 0;
  gl.GenTextures(1, &texture);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
  gl.GenerateMipmap(GL_TEXTURE_2D);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                   linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);

  // Clip-space corners with w = 200 (so the pixel's fog depth is 200) and the picture repeated 6 x 4.
  const float w = 200.0f;
  const float quad[4][6] = {{-w, -w, 0.5f * w, w, 0, 4},
                            {w, -w, 0.5f * w, w, 6, 4},
                            {-w, w, 0.5f * w, w, 0, 0},
                            {w, w, 0.5f * w, w, 6, 0}};
  GLuint vao = 0, buffer = 0;
  gl.GenVertexArrays(1, &vao);
  gl.BindVertexArray(vao);
  gl.GenBuffers(1, &buffer);
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  gl.BufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(16));
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);

  int drawW = 0, drawH = 0;
  SDL_GL_GetDrawableSize(window->Native(), &drawW, &drawH);
  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(frames));
  auto last = std::chrono::steady_clock::now();
  const int warmup = 30;
  GLsync fence = nullptr;
  for (int f = 0; f < frames + warmup; ++f) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    gl.Viewport(0, 0, drawW, drawH);
    gl.ClearColor(0, 0, 0, 1);
    // Depth and stencil together: a fill, where depth alone keeps each pixel's stencil bits.
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // As the device presents: at most one frame waits for the rasteriser while the next is given, so
    // a surface that swaps nothing (off-screen) is measured by its pixels too.
    if (fence) {
      gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000u);
      gl.DeleteSync(fence);
    }
    fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl.Flush();
    SDL_GL_SwapWindow(window->Native());
    const auto now = std::chrono::steady_clock::now();
    if (f >= warmup) ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  const double p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  if (fence) gl.DeleteSync(fence);
  std::printf("floor %dx%d: median %.2f ms, p99 %.2f ms, %zu frames\n", drawW, drawH, median, p99, ms.size());
  SDL_GL_DeleteContext(context);
  return 0;
}
