// Where the device draws: the back buffer (buffers of the device's own, or the window's framebuffer)
// and the front buffer, framebuffers for pairs of colour and depth surfaces, render targets, depth
// surfaces and the viewport, and clears, copies and read-backs between surfaces.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gpu/device.h"
#include "platform/gpu/device_local.h"
#include "platform/gpu/kept_back_buffer.h"
#include "platform/gpu/pixel_formats.h"
#include "platform/window/window.h"

namespace platform::gpu {

using namespace detail;

namespace {

// Bits of depth and stencil a depth format asks for.
void DepthBitsOf(Format format, int& depth, int& stencil) {
  // A stencil left at zero passes the caller's `>=` test on a window with or without stencil bits.
  // D24S8 asks for 24 and 8, so a window with 24 and 8 will do, while D32 asks for 32 and the same
  // window fails.
  depth = stencil = 0;
  switch (format) {
    case fmt::D16:
    case fmt::D16Lockable:
      depth = 16;
      break;
    case fmt::D15S1:
      depth = 15;
      stencil = 1;
      break;
    case fmt::D24X8:
      depth = 24;
      break;
    case fmt::D24X4S4:
      depth = 24;
      stencil = 4;
      break;
    case fmt::D24S8:
    case fmt::D24FS8:
      depth = 24;
      stencil = 8;
      break;
    case fmt::D32:
      depth = 32;
      break;
    default:
      depth = 1000;  // nothing the window has
      break;
  }
}

// Whether the window's own framebuffer can be the back buffer: asked for, no copy swap, no
// multisampling, the window's size, and a surface with the colour and depth bits the parameters need.
bool WindowCanHoldBackBuffer(Core& c, int samples) {
  const PresentParameters& p = c.params;
  if (!(p.flags & present::FlagDrawIntoWindow) || !gl.ClipControl || p.swapEffect == SwapEffect::Copy ||
      samples > 1 || !p.enableAutoDepthStencil)
    return false;
  if (p.backBufferFormat != fmt::X8R8G8B8 && p.backBufferFormat != fmt::A8R8G8B8) return false;
  int drawableWidth = 0, drawableHeight = 0;
  SDL_GL_GetDrawableSize(c.window->Native(), &drawableWidth, &drawableHeight);
  if (static_cast<unsigned>(drawableWidth) != p.backBufferWidth ||
      static_cast<unsigned>(drawableHeight) != p.backBufferHeight)
    return false;
  // The size queries below answer for the framebuffer that is bound, so the window's has to be
  // bound first.
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint doubleBuffered = 0, windowSamples = 0;
  gl.GetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
  gl.GetIntegerv(GL_SAMPLES, &windowSamples);
  // Kept beyond this check: GetFrontBufferData reads this flag to decide whether the window still
  // shows the presented picture.
  c.windowDoubleBuffered = doubleBuffered != 0;
  // A window of one buffer holds its picture; one of two only where its swap copies its back buffer.
  c.windowKeepsBackBuffer = !c.windowDoubleBuffered || SwapKeepsBackBuffer(c.window->Native());
  // In the default framebuffer the colour buffer goes by a different name with one buffer than
  // with two, and the bit sizes must be asked of the one that exists.
  const GLenum colour = doubleBuffered ? GL_BACK_LEFT : GL_FRONT_LEFT;
  const auto bits = [](GLenum attachment, GLenum size) {
    GLint value = 0;
    gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, size, &value);
    return value;
  };
  const GLint red = bits(colour, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE),
              green = bits(colour, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE),
              blue = bits(colour, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE),
              alpha = bits(colour, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE),
              depth = bits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE),
              stencil = bits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE);
  // GL keeps an error until it is read, so a failed query above, or an error still pending from
  // earlier calls, also sends the back buffer into the device's own buffers.
  if (gl.GetError() != GL_NO_ERROR) return false;
  int needDepth = 0, needStencil = 0;
  DepthBitsOf(p.autoDepthStencilFormat, needDepth, needStencil);
  // An X8R8G8B8 back buffer has no alpha to store, so a window without alpha bits will do for it;
  // A8R8G8B8 needs eight.
  const int needAlpha = p.backBufferFormat == fmt::A8R8G8B8 ? 8 : 0;
  return windowSamples == 0 && red == 8 && green == 8 && blue == 8 && alpha >= needAlpha &&
         depth >= needDepth && stencil >= needStencil;
}

// The front buffer: the last presented image, single-sampled, of the back buffer's format.
void CreateFrontBuffer(Core& c, GLenum colourFormat) {
  // Zero samples gives plain storage even when the back buffer is multisampled, which lets
  // glReadPixels read it directly.
  c.frontRenderbuffer =
      MakeRenderbuffer(colourFormat, c.params.backBufferWidth, c.params.backBufferHeight, 0);
  gl.GenFramebuffers(1, &c.frontFbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, c.frontFbo);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c.frontRenderbuffer);
  // Opaque black is what a read of the front buffer returns before the first present. The scissor
  // and colour mask both limit gl.Clear, so they are opened first, and the Raster bit below has
  // the caller's settings applied again.
  gl.ClearColor(0, 0, 0, 1);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  c.boundFramebuffer = 0;
  c.glDirty |= dirty::Framebuffer | dirty::Raster;
}

// The back buffer moves out of the window into buffers of the device's own, with the picture and depth
// drawn so far, for a pairing the window's framebuffer cannot give (the back buffer with another depth
// surface, or the automatic depth surface with another target). It stays out until the next reset.
void LeaveWindow(Core& c) {
  const unsigned w = c.params.backBufferWidth, h = c.params.backBufferHeight;
  const GLenum colourFormat = GlBackBufferFormatOf(c.params.backBufferFormat);
  // Cleared before FramebufferFor is called below. While it is set, that function answers 0 for
  // this very pair, and the copy would go from the window to itself.
  c.backInWindow = false;
  // The new storage must be in place before FramebufferFor runs, because that attaches whatever
  // renderbuffers the two surfaces hold at that moment.
  Access::SetRenderbuffer(*c.backBuffer, MakeRenderbuffer(colourFormat, w, h, 0));
  if (c.autoDepth)
    Access::SetRenderbuffer(*c.autoDepth,
                            MakeRenderbuffer(GlDepthFormatOf(c.params.autoDepthStencilFormat), w, h, 0));
  // CreateBackBuffer makes no front buffer while the window holds the picture, so it is made now.
  // This call leaves framebuffer 0 bound, and the bindings for the copy are set after it.
  CreateFrontBuffer(c, colourFormat);
  const GLuint fbo = FramebufferFor(c, c.backBuffer.get(), c.autoDepth.get());
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.DepthMask(GL_TRUE);
  gl.StencilMask(0xFFFFFFFFu);
  // The source rectangle has its y edges exchanged, which makes the blit turn the picture over.
  // With a height of 480, the window's top line, GL row 479, lands in row 0.
  const GLint iw = static_cast<GLint>(w), ih = static_cast<GLint>(h);
  // Rows turn from bottom first to top first. Depth goes across only where the formats match exactly.
  gl.BlitFramebuffer(0, ih, iw, 0, 0, 0, iw, ih, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Depth is copied apart from colour so that a refusal by GL does not cost the picture. Reading
  // the error here keeps it from surfacing in a later check, such as the one that ends ReadInto.
  if (c.autoDepth) {
    gl.BlitFramebuffer(0, ih, iw, 0, 0, 0, iw, ih, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    gl.GetError();
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  c.boundFramebuffer = fbo;
  c.glDirty |= dirty::All;
  // RowsBottomFirst now answers false for the back buffer, so values worked out from the viewport
  // and the row order have to be made again.
  ++c.versions[GroupViewport];
}

// Attaches to whichever framebuffer is bound to GL_FRAMEBUFFER, so the caller binds first. A
// surface with a container is a level of a texture and is attached as such; one without is a
// renderbuffer. Null leaves the colour attachment as it was.
void AttachColour(const Surface* colour) {
  if (!colour) return;
  const BaseTexture* container = colour->GetContainer();
  if (container) {
    GLenum target = GL_TEXTURE_2D;
    // GL numbers the six cube faces one after another from positive X, so the face index is added:
    // face 2 is positive Y.
    if (container->GetType() == ResourceType::CubeTexture)
      target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + Access::Face(*colour);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, Access::TextureName(*container),
                            static_cast<GLint>(Access::Level(*colour)));
  } else {
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                               Access::Renderbuffer(*colour));
  }
}

// Reads rows of a framebuffer into a surface's memory, top row first.
HRESULT ReadInto(Core& c, GLuint fbo, unsigned width, unsigned height, Surface& destination) {
  SurfaceDesc d;
  destination.GetDesc(d);
  // The destination may be larger than the picture, which then fills its top left corner; the rest
  // of its memory is not written.
  if (d.width < width || d.height < height) return InvalidCall;
  const GlFormat format = GlFormatOf(d.format);
  if (!format.ok || format.compressed) return InvalidCall;
  LockedRect rect;
  if (Failed(destination.LockRect(rect, nullptr, 0))) return InvalidCall;
  // Just the read binding changes here. It goes back to c.boundFramebuffer after the read, so that
  // record still matches GL.
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  // Rows are laid out at the destination's full width without padding, even when fewer pixels are
  // read. For a 640 wide picture in an 800 wide surface, GL steps 800 pixels from row to row.
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(d.width));
  gl.ReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), format.format, format.type,
                rect.bits);
  gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, c.boundFramebuffer);
  if (fbo == 0) {
    // The window's rows run bottom first.
    auto* bytes = static_cast<std::uint8_t*>(rect.bits);
    // Rows are exchanged in pairs from the outside in. With a height of 5, row 0 changes with 4
    // and row 1 with 3, and row 2 stays where it is.
    const std::size_t rowBytes = std::size_t(width) * BytesPerPixel(d.format);
    for (unsigned y = 0; y < height / 2; ++y)
      std::swap_ranges(bytes + std::size_t(y) * rect.pitch, bytes + std::size_t(y) * rect.pitch + rowBytes,
                       bytes + std::size_t(height - 1 - y) * rect.pitch);
  }
  // The back buffer's format has no alpha here while the destination's does, so alpha is set to
  // opaque instead of keeping what the read gave. Alpha is the fourth byte of a pixel: for x = 2
  // that is byte 11 of the row.
  if (d.format == fmt::A8R8G8B8 && d.format != c.params.backBufferFormat && (fbo == c.frontFbo || fbo == 0)) {
    auto* bytes = static_cast<std::uint8_t*>(rect.bits);
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x) bytes[std::size_t(y) * rect.pitch + x * 4 + 3] = 0xFF;
  }
  destination.UnlockRect();
  return gl.GetError() == GL_NO_ERROR ? S_OK : DriverInternalError;
}

}  // namespace

namespace detail {

// ---- Back and front buffer ----

GLuint MakeRenderbuffer(GLenum internalFormat, unsigned width, unsigned height, int samples) {
  // The caller owns the returned name and must delete it or hand it to a surface. A count of 0 or
  // 1 gives plain storage, and the renderbuffer binding is left at zero.
  GLuint rb = 0;
  gl.GenRenderbuffers(1, &rb);
  gl.BindRenderbuffer(GL_RENDERBUFFER, rb);
  if (samples > 1)
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, static_cast<GLsizei>(width),
                                      static_cast<GLsizei>(height));
  else
    gl.RenderbufferStorage(GL_RENDERBUFFER, internalFormat, static_cast<GLsizei>(width),
                           static_cast<GLsizei>(height));
  gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  return rb;
}

// Turns the multisample settings into a sample count for GL, where 0 means none. For the
// non-maskable type the quality is an index into the device's list: with counts of 2, 4 and 8,
// quality 1 gives 4, and quality 3 is past the end and gives 0. For other types the enum's value
// is the count.
int SamplesOf(const Core& c) {
  const auto type = c.params.multiSampleType;
  if (type == MultiSampleNone) return 0;
  if (type == MultiSampleNonMaskable) {
    const auto q = c.params.multiSampleQuality;
    return q < c.sampleCounts.size() ? c.sampleCounts[q] : 0;
  }
  return static_cast<int>(type);
}

// Makes the back buffer, the automatic depth surface and, outside the window, the front buffer. It
// does not choose a render target or depth surface; those pointers were nulled by
// DestroyBackBuffer and have to be set afterwards.
HRESULT CreateBackBuffer(Core& c, const std::shared_ptr<Core>& self) {
  const unsigned w = c.params.backBufferWidth, h = c.params.backBufferHeight;
  const int samples = SamplesOf(c);
  const GLenum colourFormat = GlBackBufferFormatOf(c.params.backBufferFormat);
  // Decided before the surfaces are filled in, since it settles whether they get storage of their
  // own.
  c.backInWindow = WindowCanHoldBackBuffer(c, samples);
  SurfaceDesc desc;
  desc.format = c.params.backBufferFormat;
  desc.usage = usage::RenderTarget;
  desc.pool = Pool::Default;
  desc.multiSampleType = c.params.multiSampleType;
  desc.multiSampleQuality = c.params.multiSampleQuality;
  desc.width = w;
  desc.height = h;
  c.backBuffer = Access::MakeSurface(self, desc);
  // In the window the surface is just a description without a renderbuffer, and FramebufferFor
  // answers 0 for it instead of attaching it.
  if (!c.backInWindow) Access::SetRenderbuffer(*c.backBuffer, MakeRenderbuffer(colourFormat, w, h, samples));
  if (c.params.enableAutoDepthStencil) {
    // Starts from the colour description so that size and sample settings are the same; GL does
    // not accept a framebuffer whose renderbuffers differ in sample count.
    SurfaceDesc depth = desc;
    depth.format = c.params.autoDepthStencilFormat;
    depth.usage = usage::DepthStencil;
    c.autoDepth = Access::MakeSurface(self, depth);
    if (!c.backInWindow)
      Access::SetRenderbuffer(*c.autoDepth, MakeRenderbuffer(GlDepthFormatOf(depth.format), w, h, samples));
  }
  if (c.backInWindow) {
    c.boundFramebuffer = 0;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    c.glDirty |= dirty::Framebuffer | dirty::Raster;
  } else {
    CreateFrontBuffer(c, colourFormat);
  }
  // A GL error raised anywhere above is reported as lack of memory. The surfaces already made stay
  // in `c`, to be released by DestroyBackBuffer.
  return gl.GetError() == GL_NO_ERROR ? S_OK : OutOfVideoMemory;
}

void DestroyBackBuffer(Core& c) {
  ++c.writes;  // a new back buffer holds no clear of its own yet
  if (c.frameFence) gl.DeleteSync(static_cast<GLsync>(c.frameFence));
  c.frameFence = nullptr;
  // Framebuffers are cached under the raw addresses of their surfaces. They go before the surfaces
  // do, as a later surface at the same address would otherwise find a framebuffer with the old
  // attachments.
  for (auto& [key, fbo] : c.framebuffers) gl.DeleteFramebuffers(1, &fbo);
  c.framebuffers.clear();
  c.boundFramebuffer = 0;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  // These are plain pointers that may point at the two surfaces released next, so they are cleared
  // first.
  c.renderTarget = nullptr;
  c.depthSurface = nullptr;
  c.backBuffer.reset();
  c.autoDepth.reset();
  if (c.frontFbo) gl.DeleteFramebuffers(1, &c.frontFbo);
  if (c.frontRenderbuffer) gl.DeleteRenderbuffers(1, &c.frontRenderbuffer);
  // Zeroed so that a second call does not delete names GL may have given to something else by
  // then.
  c.frontFbo = c.frontRenderbuffer = 0;
}

// After a present the back buffer's picture becomes the front buffer by exchanging the two buffers'
// storage, as a flip chain does; the framebuffers that draw into the back buffer follow it.
void FlipFrontAndBack(Core& c) {
  // Needs the back buffer in storage of its own, with a front buffer beside it. If the back buffer
  // holds renderbuffer 5 and the front 9, afterwards drawing goes to 9 and frontFbo shows 5, and
  // no pixels have been copied.
  const GLuint presented = Access::Renderbuffer(*c.backBuffer);
  Access::SetRenderbuffer(*c.backBuffer, c.frontRenderbuffer);
  c.frontRenderbuffer = presented;
  gl.BindFramebuffer(GL_FRAMEBUFFER, c.frontFbo);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, presented);
  // A framebuffer remembers the renderbuffer attached to it, not the surface, so the cached ones
  // for the back buffer would go on drawing into the presented picture. There can be several, one
  // for each depth surface it was paired with.
  for (const auto& [key, fbo] : c.framebuffers) {
    if (key.first != c.backBuffer.get()) continue;
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    AttachColour(c.backBuffer.get());
  }
}

// ---- Framebuffers ----

GLuint FramebufferFor(Core& c, const Surface* colour, const Surface* depth) {
  // Finds or makes the framebuffer for a pair of surfaces. A new one is left bound and recorded in
  // c.boundFramebuffer, but a cached one, or the window's 0, is returned without binding. Callers
  // must therefore bind the result themselves or compare it with that record.
  if (c.backInWindow && (colour == c.backBuffer.get() || (depth && depth == c.autoDepth.get()))) {
    // The window's framebuffer serves the back buffer alone or with its own automatic depth. Other
    // pairings that involve either surface need real renderbuffers, so the picture moves out first
    // and the lookup goes on below.
    if (colour == c.backBuffer.get() && (!depth || depth == c.autoDepth.get())) return 0;
    LeaveWindow(c);
  }
  const auto key = std::make_pair(colour, depth);
  auto it = c.framebuffers.find(key);
  if (it != c.framebuffers.end()) return it->second;
  GLuint fbo = 0;
  gl.GenFramebuffers(1, &fbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  AttachColour(colour);
  if (depth) {
    SurfaceDesc d;
    depth->GetDesc(d);
    // These formats hold depth without stencil. Attached at the combined point they would leave
    // the framebuffer incomplete, as GL requires a stencil part there.
    const GLenum attachment = (d.format == fmt::D16 || d.format == fmt::D16Lockable ||
                               d.format == fmt::D24X8 || d.format == fmt::D32)
                                  ? GL_DEPTH_ATTACHMENT
                                  : GL_DEPTH_STENCIL_ATTACHMENT;
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, Access::Renderbuffer(*depth));
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // A depth surface that does not fit the target (other sample count): draw without depth.
      std::fprintf(stderr, "gpu: depth surface does not fit the render target; drawing without depth\n");
      // The framebuffer is still cached below without its depth, so the pair is not tested again
      // and the message does not repeat while the entry lives.
      gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
    }
  }
  c.framebuffers[key] = fbo;
  c.boundFramebuffer = fbo;
  return fbo;
}

void ApplyFramebuffer(Core& c) {
  // The lookup comes before the comparison because it can itself bind a framebuffer and change
  // c.boundFramebuffer, when it makes a new one or moves the picture out of the window.
  const GLuint fbo = FramebufferFor(c, c.renderTarget, c.depthSurface);
  if (c.boundFramebuffer != fbo) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    c.boundFramebuffer = fbo;
  }
}

// Whether the current target stores its rows bottom first: the window's framebuffer.
bool RowsBottomFirst(const Core& c) {
  return c.backInWindow && c.renderTarget == c.backBuffer.get();
}

// The GL row where a band of `height` rows starting `top` rows from the target's top begins.
GLint TargetRowY(const Core& c, std::uint32_t top, std::uint32_t height) {
  if (!RowsBottomFirst(c)) return static_cast<GLint>(top);
  // GL counts from the bottom and wants the band's lowest row. In a window 480 high, a band of 50
  // rows starting at row 100 begins at 480 - 100 - 50 = 330, and its top row is GL row 379.
  return static_cast<GLint>(c.params.backBufferHeight) - static_cast<GLint>(top) - static_cast<GLint>(height);
}

void TargetSize(const Core& c, unsigned& width, unsigned& height) {
  // Without a target the size is zero by zero, and the rectangle checks that use it have no room
  // to accept.
  width = height = 0;
  if (!c.renderTarget) return;
  SurfaceDesc d;
  c.renderTarget->GetDesc(d);
  width = d.width;
  height = d.height;
}

}  // namespace detail

// ---- Back buffer and read-backs ----

HRESULT Device::GetBackBuffer(unsigned swapChain, unsigned index, Surface** out) {
  // There is one swap chain with one back buffer, so other numbers are refused. The caller gets a
  // plain pointer and no ownership; DestroyBackBuffer lets the surface go.
  if (swapChain != 0 || index != 0 || !out) return InvalidCall;
  *out = core_->backBuffer.get();
  return S_OK;
}

HRESULT Device::GetFrontBufferData(unsigned swapChain, Surface* destination) {
  Core& c = *core_;
  if (swapChain != 0 || !destination) return InvalidCall;
  SurfaceDesc d;
  destination->GetDesc(d);
  // The destination must be A8R8G8B8 whatever the back buffer's format is; ReadInto fills in the
  // alpha where the back buffer has none.
  if (d.format != fmt::A8R8G8B8) return InvalidCall;
  if (c.OnWorker() || !c.MakeCurrent()) return DeviceLost;
  // A window of one buffer keeps the presented picture until the next frame draws; in a window of two,
  // what the back buffer holds after a swap is up to the driver.
  if (d.width < c.params.backBufferWidth || d.height < c.params.backBufferHeight) return InvalidCall;
  // With buffers of the device's own this test does not apply, as frontFbo holds the presented
  // picture while the next frame is drawn.
  if (c.backInWindow && (c.windowDoubleBuffered || c.writes != c.presentedAt)) return NotAvailable;
  return ReadInto(c, c.backInWindow ? 0 : c.frontFbo, c.params.backBufferWidth, c.params.backBufferHeight,
                  *destination);
}

HRESULT Device::GetRenderTargetData(Surface* renderTarget, Surface* destination) {
  Core& c = *core_;
  if (!renderTarget || !destination) return InvalidCall;
  SurfaceDesc source, target;
  renderTarget->GetDesc(source);
  destination->GetDesc(target);
  // No scaling or conversion is done, so size and format must agree exactly.
  if (source.width != target.width || source.height != target.height || source.format != target.format)
    return InvalidCall;
  if (!(source.usage & usage::RenderTarget)) return InvalidCall;
  if (c.OnWorker() || !c.MakeCurrent()) return DeviceLost;
  // Asked for without depth, so a back buffer in the window gives 0 and stays there; ReadInto then
  // turns its rows.
  GLuint fbo = FramebufferFor(c, renderTarget, nullptr);
  if (source.multiSampleType != MultiSampleNone) {
    // Resolve into a single-sampled copy first.
    GLuint rb = MakeRenderbuffer(GlBackBufferFormatOf(source.format), source.width, source.height, 0);
    // glReadPixels refuses a multisampled framebuffer, so a blit into `rb` resolves the samples.
    // The scratch framebuffer is made once and kept, while the renderbuffer lasts for this call.
    if (!c.scratchFbo) gl.GenFramebuffers(1, &c.scratchFbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, c.scratchFbo);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl.Disable(GL_SCISSOR_TEST);
    gl.BlitFramebuffer(0, 0, static_cast<GLint>(source.width), static_cast<GLint>(source.height), 0, 0,
                       static_cast<GLint>(source.width), static_cast<GLint>(source.height),
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Recorded before the read because ReadInto binds c.boundFramebuffer again when it has
    // finished.
    c.boundFramebuffer = c.scratchFbo;
    const HRESULT hr = ReadInto(c, c.scratchFbo, source.width, source.height, *destination);
    gl.DeleteRenderbuffers(1, &rb);
    c.glDirty |= dirty::Framebuffer;
    return hr;
  }
  c.glDirty |= dirty::Framebuffer;
  return ReadInto(c, fbo, source.width, source.height, *destination);
}

bool Device::DrawsIntoWindow() const {
  // The answer can turn from true to false between resets, when a pairing of surfaces makes
  // LeaveWindow run.
  return core_->backInWindow;
}

// ---- Render target, depth surface, viewport ----

HRESULT Device::SetRenderTarget(unsigned index, Surface* target) {
  Core& c = *core_;
  if (index != 0) return InvalidCall;
  // Null selects the back buffer, so the device is not left without a target by this call.
  if (!target) target = c.backBuffer.get();
  SurfaceDesc d;
  target->GetDesc(d);
  if (!(d.usage & usage::RenderTarget)) return InvalidCall;
  // The surface is just noted here. Its framebuffer is looked up when ApplyFramebuffer runs, so a
  // target and depth surface set one after the other are not paired with each other's
  // predecessors.
  c.renderTarget = target;
  // A new target resets the viewport and scissor to its full size, so a caller who wants smaller
  // ones must set them after the target.
  c.viewport = Viewport{0, 0, d.width, d.height, 0.0f, 1.0f};
  c.scissor = Rect{0, 0, static_cast<std::int32_t>(d.width), static_cast<std::int32_t>(d.height)};
  // The row order, and with it the winding and the depth test, may change with the target.
  c.glDirty |= dirty::Framebuffer | dirty::Viewport | dirty::Raster | dirty::Depth | dirty::Stencil;
  ++c.versions[GroupViewport];
  return S_OK;
}

HRESULT Device::GetRenderTarget(unsigned index, Surface** out) {
  if (index != 0 || !out) return InvalidCall;
  *out = core_->renderTarget;
  return S_OK;
}

HRESULT Device::SetDepthStencilSurface(Surface* depth) {
  Core& c = *core_;
  // Null is allowed and means drawing without depth; Clear then refuses depth and stencil flags.
  // Whether a surface fits the target is not tested here but in FramebufferFor, when the pair is
  // first used.
  if (depth) {
    SurfaceDesc d;
    depth->GetDesc(d);
    if (!(d.usage & usage::DepthStencil)) return InvalidCall;
  }
  c.depthSurface = depth;
  c.glDirty |= dirty::Framebuffer | dirty::Depth | dirty::Stencil;
  return S_OK;
}

HRESULT Device::GetDepthStencilSurface(Surface** out) {
  if (!out) return InvalidCall;
  *out = core_->depthSurface;
  // With no depth surface set, the caller gets a null pointer together with NotAvailable.
  return *out ? S_OK : NotAvailable;
}

HRESULT Device::SetViewport(const Viewport& viewport) {
  Core& c = *core_;
  unsigned w = 0, h = 0;
  TargetSize(c, w, h);
  if (viewport.width == 0 || viewport.height == 0 || viewport.x + viewport.width > w ||
      viewport.y + viewport.height > h || viewport.minZ < 0 || viewport.maxZ > 1 ||
      viewport.minZ > viewport.maxZ)
    return InvalidCall;
  c.viewport = viewport;
  c.glDirty |= dirty::Viewport;
  ++c.versions[GroupViewport];
  return S_OK;
}

HRESULT Device::SetScissorRect(const Rect& rect) {
  Core& c = *core_;
  unsigned w = 0, h = 0;
  TargetSize(c, w, h);
  // An empty rectangle is accepted here, unlike an empty viewport. The casts hold because right
  // and bottom are at least left and top, which are not negative by then.
  if (rect.left < 0 || rect.top < 0 || rect.left > rect.right || rect.top > rect.bottom ||
      static_cast<unsigned>(rect.right) > w || static_cast<unsigned>(rect.bottom) > h)
    return InvalidCall;
  c.scissor = rect;
  c.glDirty |= dirty::Raster;
  return S_OK;
}

HRESULT Device::GetScissorRect(Rect& out) const {
  out = core_->scissor;
  return S_OK;
}

HRESULT Device::GetViewport(Viewport& out) const {
  out = core_->viewport;
  return S_OK;
}

// ---- Clears and copies ----

HRESULT Device::Clear(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, ArgbColor color,
                      float z, std::uint32_t stencil) {
  Core& c = *core_;
  // Refused before GL is touched, so a bad call leaves state and the write counter as they were.
  if ((flags & (clear::ZBuffer | clear::Stencil)) && !c.depthSurface) return InvalidCall;
  if (!(flags & (clear::Target | clear::ZBuffer | clear::Stencil))) return InvalidCall;
  if (c.OnWorker()) return InvalidCall;
  if (!c.MakeCurrent()) return DeviceLost;
  ApplyFramebuffer(c);
  GLbitfield mask = 0;
  if (flags & clear::Target) {
    float f[4];
    ArgbToFloats(color, f);
    gl.ClearColor(f[0], f[1], f[2], f[3]);
    // gl.Clear obeys the colour, depth and stencil write masks, so those of the buffers being
    // cleared are opened first. They are not put back here; the dirty bits at the end have them
    // applied again before drawing.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & clear::ZBuffer) {
    gl.ClearDepth(std::clamp(z, 0.0f, 1.0f));
    gl.DepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  // A depth clear takes the stencil bits with it while the stencil has been neither tested nor given
  // values of the caller's: clearing both is a plain fill of the buffer, where a depth-only clear must
  // keep every pixel's stencil bits (a read, a mask and a write per pixel on a software rasteriser).
  if (flags & clear::Stencil) {
    // Once set, this stops later depth clears from taking the stencil along, since the caller may
    // count on its values.
    c.stencilSeen = true;
  } else if ((flags & clear::ZBuffer) && !c.stencilSeen) {
    flags |= clear::Stencil;
    stencil = 0;
  }
  if (flags & clear::Stencil) {
    gl.ClearStencil(static_cast<GLint>(stencil));
    gl.StencilMask(0xFFFFFFFFu);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // gl.Clear ignores the viewport but obeys the scissor, so the limits are worked out here and
  // passed as a scissor box. With a viewport at (100, 50) of 200 by 100, a rectangle from (0, 0)
  // to (150, 100) clears from (100, 50) to (150, 100).
  const Viewport& v = c.viewport;
  unsigned targetWidth = 0, targetHeight = 0;
  TargetSize(c, targetWidth, targetHeight);
  auto clearRect = [&](std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    left = std::max<std::int32_t>(left, static_cast<std::int32_t>(v.x));
    top = std::max<std::int32_t>(top, static_cast<std::int32_t>(v.y));
    right = std::min<std::int32_t>(right, static_cast<std::int32_t>(v.x + v.width));
    bottom = std::min<std::int32_t>(bottom, static_cast<std::int32_t>(v.y + v.height));
    if (c.rs[static_cast<std::uint32_t>(RenderState::ScissorTestEnable)]) {
      left = std::max(left, c.scissor.left);
      top = std::max(top, c.scissor.top);
      right = std::min(right, c.scissor.right);
      bottom = std::min(bottom, c.scissor.bottom);
    }
    // Nothing is left after the limits are applied, and a negative width or height would be an
    // error in gl.Scissor.
    if (right <= left || bottom <= top) return;
    // A clear of the whole target goes without the scissor, which lets the driver clear fast.
    const bool whole = left == 0 && top == 0 && static_cast<unsigned>(right) == targetWidth &&
                       static_cast<unsigned>(bottom) == targetHeight;
    if (whole) {
      gl.Disable(GL_SCISSOR_TEST);
    } else {
      gl.Enable(GL_SCISSOR_TEST);
      gl.Scissor(left,
                 TargetRowY(c, static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(bottom - top)),
                 right - left, bottom - top);
    }
    gl.Clear(mask);
  };
  // Counted before the note below is taken, so that freshClearAt equals the counter until the next
  // write.
  ++c.writes;
  if (rectCount == 0 || !rects) {
    clearRect(static_cast<std::int32_t>(v.x), static_cast<std::int32_t>(v.y),
              static_cast<std::int32_t>(v.x + v.width), static_cast<std::int32_t>(v.y + v.height));
    if ((flags & clear::Target) && c.renderTarget == c.backBuffer.get() && v.x == 0 && v.y == 0 &&
        v.width == targetWidth && v.height == targetHeight) {
      c.freshClearAt = c.writes;
      c.freshClearColour = color;
    }
  } else {
    for (std::uint32_t i = 0; i < rectCount; ++i)
      clearRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
  }
  gl.Disable(GL_SCISSOR_TEST);
  c.glDirty |= dirty::Raster | dirty::Depth | dirty::Stencil;
  return S_OK;
}

bool Device::IsFreshlyCleared(ArgbColor& colour) const {
  const Core& c = *core_;
  // Compares counters instead of looking at pixels: another Clear, a StretchRect or an
  // UpdateSurface moves c.writes on and so ends the match. DestroyBackBuffer does the same for a
  // new back buffer.
  if (c.freshClearAt != c.writes || c.renderTarget != c.backBuffer.get()) return false;
  colour = c.freshClearColour;
  return true;
}

HRESULT Device::StretchRect(Surface* source, const Rect* sourceRect, Surface* destination,
                            const Rect* destRect, TextureFilter filter) {
  Core& c = *core_;
  if (!source || !destination || source == destination) return InvalidCall;
  SurfaceDesc from, to;
  source->GetDesc(from);
  destination->GetDesc(to);
  if (!(from.usage & usage::RenderTarget) || !(to.usage & usage::RenderTarget)) return InvalidCall;
  const Rect whole[2] = {
      {0, 0, static_cast<std::int32_t>(from.width), static_cast<std::int32_t>(from.height)},
      {0, 0, static_cast<std::int32_t>(to.width), static_cast<std::int32_t>(to.height)}};
  const Rect s = sourceRect ? *sourceRect : whole[0];
  const Rect d = destRect ? *destRect : whole[1];
  const auto inside = [](const Rect& r, const Rect& bounds) {
    // Empty and mirrored rectangles fail along with those that reach outside the surface, so the
    // blit below is given edges in order.
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= bounds.right &&
           r.bottom <= bounds.bottom;
  };
  if (!inside(s, whole[0]) || !inside(d, whole[1])) return InvalidCall;
  const bool sameSize = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
  // A multisampled picture is only resolved, never scaled.
  if ((from.multiSampleType != MultiSampleNone || to.multiSampleType != MultiSampleNone) && !sameSize)
    return InvalidCall;
  if (c.OnWorker()) return InvalidCall;
  if (!c.MakeCurrent()) return DeviceLost;
  const GLuint read = FramebufferFor(c, source, nullptr);
  const GLuint draw = FramebufferFor(c, destination, nullptr);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Bound after both lookups, because making a framebuffer binds it for reading and drawing alike
  // and would undo an earlier binding.
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, read);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
  // Rows stored top first are addressed as they are; in the window's framebuffer, from the bottom.
  const auto rows = [&](GLuint fbo, const Rect& r, unsigned height, GLint& y0, GLint& y1) {
    // Measured from the bottom, the top edge gets the larger number. In a window 480 high, rows 10
    // to 50 become y0 = 470 and y1 = 430. Source and destination differ, so at most one of them is
    // the window, and its reversed edges turn the rows over during the copy.
    y0 = fbo == 0 ? static_cast<GLint>(height) - r.top : r.top;
    y1 = fbo == 0 ? static_cast<GLint>(height) - r.bottom : r.bottom;
  };
  GLint sy0, sy1, dy0, dy1;
  rows(read, s, from.height, sy0, sy1);
  rows(draw, d, to.height, dy0, dy1);
  gl.BlitFramebuffer(s.left, sy0, s.right, sy1, d.left, dy0, d.right, dy1, GL_COLOR_BUFFER_BIT,
                     sameSize || filter == TextureFilter::Point ? GL_NEAREST : GL_LINEAR);
  // Read and draw bindings differ at this point, which the single c.boundFramebuffer cannot
  // describe, so both are set to one known value.
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  c.boundFramebuffer = 0;
  c.glDirty |= dirty::Framebuffer | dirty::Raster;
  ++c.writes;
  return gl.GetError() == GL_NO_ERROR ? S_OK : InvalidCall;
}

HRESULT Device::UpdateSurface(Surface* source, const Rect* sourceRect, Surface* destination, int destX,
                              int destY) {
  // Copies through locked memory on the CPU instead of a blit, so formats must be equal and there
  // is no scaling. Compressed formats are refused because the loop addresses single pixels.
  if (!source || !destination || source == destination) return InvalidCall;
  ++core_->writes;
  SurfaceDesc s, d;
  source->GetDesc(s);
  destination->GetDesc(d);
  if (s.format != d.format || IsCompressed(s.format) || BytesPerPixel(s.format) == 0) return InvalidCall;
  Rect from = sourceRect
                  ? *sourceRect
                  : Rect{0, 0, static_cast<std::int32_t>(s.width), static_cast<std::int32_t>(s.height)};
  // The copied size comes from the source rectangle, and the destination gives just a corner. A 64
  // by 32 source put at (100, 20) fills (100, 20) to (164, 52), which must lie within the
  // destination.
  const std::int32_t w = from.right - from.left, h = from.bottom - from.top;
  if (w <= 0 || h <= 0 || destX < 0 || destY < 0 || static_cast<std::uint32_t>(destX + w) > d.width ||
      static_cast<std::uint32_t>(destY + h) > d.height)
    return InvalidCall;
  Rect to{destX, destY, destX + w, destY + h};
  LockedRect in, outRect;
  if (Failed(source->LockRect(in, &from, lock::ReadOnly))) return InvalidCall;
  if (Failed(destination->LockRect(outRect, &to, 0))) {
    // The source is already locked here and would stay so if this path returned without releasing
    // it.
    source->UnlockRect();
    return InvalidCall;
  }
  const std::size_t rowBytes = std::size_t(w) * BytesPerPixel(s.format);
  // Rows are copied one at a time because the two surfaces may have different pitches, and the
  // bytes between rows do not belong to the rectangle.
  for (std::int32_t y = 0; y < h; ++y)
    std::memcpy(static_cast<std::uint8_t*>(outRect.bits) + std::size_t(y) * outRect.pitch,
                static_cast<const std::uint8_t*>(in.bits) + std::size_t(y) * in.pitch, rowBytes);
  destination->UnlockRect();
  source->UnlockRect();
  return S_OK;
}

}  // namespace platform::gpu
