// Buffers, textures and surfaces: system-memory copies handed out by the locks, uploaded to GL at
// unlock, read back from render targets when locked.
#include "platform/gpu/resources.h"

#include <algorithm>
#include <cstring>

#include "platform/gpu/core.h"
#include "platform/gpu/gl_api.h"
#include "platform/gpu/pixel_formats.h"

namespace platform::gpu {

using detail::Core;
using detail::gl;
using detail::GlObject;

// ---- Resource --------------------------------------------------------------------------------------

Resource::Resource(std::shared_ptr<Core> core, ResourceType type, Pool pool, std::uint32_t usage)
    : core_(std::move(core)), type_(type), pool_(pool), usage_(usage) {}

// Runs after the derived destructors, so their clean-up still has core_ to work with. The
// default-pool count drops only for resources that had counted_ set.
Resource::~Resource() {
  if (core_ && counted_) --core_->defaultPoolCount;
}

// ---- Buffers ---------------------------------------------------------------------------------------

namespace {

// Shared by both buffer classes, whose lock state arrives by reference. A successful call records
// the range and flags for the later Unlock and returns a pointer straight into the shadow vector,
// so no GL call happens here. A rejected call leaves the lock state and *data untouched.
HRESULT LockRange(std::vector<std::uint8_t>& shadow, bool& locked, std::uint32_t& lockOffset,
                  std::uint32_t& lockSize, std::uint32_t& lockFlags, std::uint32_t offset, std::uint32_t size,
                  void** data, std::uint32_t flags) {
  if (!data) return InvalidCall;
  const auto length = static_cast<std::uint32_t>(shadow.size());
  // Comparing size with length - offset avoids 32-bit wrap-around. With length 100, offset 40 and
  // size 0xFFFFFFF0, offset + size would wrap to 24 and look valid, whereas size > 60 is rejected.
  // The first test must stay in front, since it keeps the subtraction from going below zero.
  if (offset > length || (size != 0 && size > length - offset)) return InvalidCall;
  if (size == 0) size = length - offset;
  // A second lock before the unlock widens the pending range to cover both, including any gap
  // between them. Bytes 0 to 16 followed by bytes 64 to 96 become offset 0, size 96. A single
  // Unlock then closes them together, and a further one returns InvalidCall.
  if (locked) {
    // The end has to be computed before lockOffset is lowered, because the old offset is part of
    // the sum.
    const std::uint32_t end = std::max(lockOffset + lockSize, offset + size);
    lockOffset = std::min(lockOffset, offset);
    lockSize = end - lockOffset;
    // A flag survives only if every overlapping lock asked for it, so one lock without Discard
    // cancels Discard for the merged range.
    lockFlags &= flags;
  } else {
    lockOffset = offset;
    lockSize = size;
    lockFlags = flags;
  }
  locked = true;
  *data = shadow.data() + offset;
  return S_OK;
}

// Sends a locked range to the GL buffer. Writes after a read-only lock are sent too: callers that
// wrote into such a lock expect to see their vertices.
HRESULT UploadRange(Core& core, std::uint32_t buffer, const std::vector<std::uint8_t>& shadow,
                    std::uint32_t offset, std::uint32_t size, std::uint32_t flags, std::uint32_t usage) {
  // Without a GL buffer or a live core this succeeds quietly, and the written bytes simply stay in
  // the shadow copy.
  if (buffer == 0 || !core.alive) return S_OK;
  if (!core.MakeCurrent()) return DeviceLost;
  // The copy-write target is used because binding an index buffer to GL_ELEMENT_ARRAY_BUFFER would
  // alter the vertex array object bound at that moment.
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer);
  // BufferData replaces the whole store, so the driver can give the buffer new memory instead of
  // waiting for draws that still read the old one. Discard takes this path even for a partial
  // range. Nothing outside that range is lost, because the entire shadow is sent.
  if ((flags & lock::Discard) || (offset == 0 && size == shadow.size())) {
    gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(shadow.size()), shadow.data(),
                  (usage & usage::Dynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  } else if (size > 0) {
    gl.BufferSubData(GL_COPY_WRITE_BUFFER, offset, size, shadow.data() + offset);
  }
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
  core.FenceIfWorker();
  return S_OK;
}

}  // namespace

VertexBuffer::VertexBuffer(std::shared_ptr<Core> core, std::uint32_t length, std::uint32_t usage,
                           std::uint32_t fvf, Pool pool)
    : Resource(std::move(core), ResourceType::VertexBuffer, pool, usage), shadow_(length), fvf_(fvf) {}

// The core is told to forget the buffer before its GL names are handed over for deletion.
VertexBuffer::~VertexBuffer() {
  if (!core_) return;
  core_->Forget(this);
  core_->DeleteGl(GlObject::VertexArray, vao_);
  core_->DeleteGl(GlObject::Buffer, buffer_);
}

HRESULT VertexBuffer::Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) {
  return LockRange(shadow_, locked_, lockOffset_, lockSize_, lockFlags_, offset, size, data, flags);
}

HRESULT VertexBuffer::Unlock() {
  if (!locked_) return InvalidCall;
  // Cleared before the upload, so the buffer counts as unlocked even when the upload returns
  // DeviceLost. The shadow still holds the written bytes in that case.
  locked_ = false;
  return UploadRange(*core_, buffer_, shadow_, lockOffset_, lockSize_, lockFlags_, usage_);
}

IndexBuffer::IndexBuffer(std::shared_ptr<Core> core, std::uint32_t length, std::uint32_t usage, Format format,
                         Pool pool)
    : Resource(std::move(core), ResourceType::IndexBuffer, pool, usage), shadow_(length), format_(format) {}

IndexBuffer::~IndexBuffer() {
  if (!core_) return;
  core_->Forget(this);
  core_->DeleteGl(GlObject::Buffer, buffer_);
}

HRESULT IndexBuffer::Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) {
  return LockRange(shadow_, locked_, lockOffset_, lockSize_, lockFlags_, offset, size, data, flags);
}

// Follows the same path as the vertex buffer: the merged range goes out once, and an Unlock with
// no lock pending is an InvalidCall.
HRESULT IndexBuffer::Unlock() {
  if (!locked_) return InvalidCall;
  locked_ = false;
  return UploadRange(*core_, buffer_, shadow_, lockOffset_, lockSize_, lockFlags_, usage_);
}

// ---- Surfaces --------------------------------------------------------------------------------------

Surface::Surface(std::shared_ptr<Core> core, const SurfaceDesc& desc)
    : Resource(std::move(core), ResourceType::Surface, desc.pool, desc.usage), desc_(desc) {}

Surface::~Surface() {
  if (!core_) return;
  core_->ForgetSurface(this);
  core_->DeleteGl(GlObject::Renderbuffer, renderbuffer_);
}

HRESULT Surface::GetDesc(SurfaceDesc& out) const {
  out = desc_;
  return S_OK;
}

namespace {

// Offset of a rectangle's first byte in a level of the format with the given pitch.
bool RectOffset(Format format, unsigned width, unsigned height, const Rect* rect, std::size_t& offset) {
  offset = 0;
  if (!rect) return true;
  // Empty and inverted rectangles are refused along with those that leave the level. The sign
  // tests come first because the casts to unsigned rely on non-negative values.
  if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
      static_cast<unsigned>(rect->right) > width || static_cast<unsigned>(rect->bottom) > height)
    return false;
  if (IsCompressed(format)) {
    // A compressed rectangle must start on a block corner, since a block has no address for its
    // inner pixels. Its right and bottom edges need no alignment here.
    if ((rect->left % 4) || (rect->top % 4)) return false;
    // Counts in blocks of 8 bytes for DXT1 and 16 for the other compressed formats. In a DXT1
    // level 64 wide, left 8 and top 4 give one block row of 128 bytes plus two blocks of 8, so
    // offset 144.
    offset = std::size_t(rect->top / 4) * RowPitch(format, width) +
             std::size_t(rect->left / 4) * (format == fmt::Dxt1 ? 8 : 16);
  } else {
    offset =
        std::size_t(rect->top) * RowPitch(format, width) + std::size_t(rect->left) * BytesPerPixel(format);
  }
  return true;
}

}  // namespace

HRESULT Surface::LockRect(LockedRect& out, const Rect* rect, std::uint32_t flags) {
  if (locked_) return InvalidCall;
  // A level surface has no pixels of its own and passes the lock to its texture. The texture keeps
  // a lock mark per level as well, so a level already locked through the texture is refused here,
  // and this surface's flag is set only on success.
  if (container_) {
    HRESULT hr;
    if (container_->GetType() == ResourceType::CubeTexture)
      hr = static_cast<CubeTexture*>(container_)
               ->LockRect(static_cast<CubeFace>(face_), level_, out, rect, flags);
    else
      hr = static_cast<Texture*>(container_)->LockRect(level_, out, rect, flags);
    if (Succeeded(hr)) {
      locked_ = true;
      lockReadOnly_ = (flags & lock::ReadOnly) != 0;
    }
    return hr;
  }
  if (memory_.empty()) return InvalidCall;  // render targets and depth surfaces are not lockable
  std::size_t offset = 0;
  if (!RectOffset(desc_.format, desc_.width, desc_.height, rect, offset)) return InvalidCall;
  out.pitch = static_cast<std::int32_t>(RowPitch(desc_.format, desc_.width));
  out.bits = memory_.data() + offset;
  locked_ = true;
  lockReadOnly_ = (flags & lock::ReadOnly) != 0;
  return S_OK;
}

HRESULT Surface::UnlockRect() {
  if (!locked_) return InvalidCall;
  locked_ = false;
  // For a level surface the texture's unlock does the upload and supplies the result. A plain
  // surface has only memory_, so clearing the flag is all there is to do.
  if (container_) {
    if (container_->GetType() == ResourceType::CubeTexture)
      return static_cast<CubeTexture*>(container_)->UnlockRect(static_cast<CubeFace>(face_), level_);
    return static_cast<Texture*>(container_)->UnlockRect(level_);
  }
  return S_OK;
}

// ---- Textures --------------------------------------------------------------------------------------

namespace {

// Counts the levels down to 1x1, halving each side with a floor of 1. An 8x2 image goes through
// 4x1, 2x1 and 1x1, which makes 4 levels.
std::uint32_t FullChain(std::uint32_t width, std::uint32_t height) {
  std::uint32_t levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
    ++levels;
  }
  return levels;
}

GLenum TargetOf(const BaseTexture& texture) {
  return texture.GetType() == ResourceType::CubeTexture ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// GL numbers the six cube face targets consecutively in the same order as CubeFace, so adding the
// index is enough: face 3 selects negative Y. A 2D texture ignores the face.
GLenum FaceTarget(const BaseTexture& texture, unsigned face) {
  return texture.GetType() == ResourceType::CubeTexture ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face
                                                        : GL_TEXTURE_2D;
}

}  // namespace

BaseTexture::BaseTexture(std::shared_ptr<Core> core, ResourceType type, Pool pool, std::uint32_t usage,
                         Format format, std::uint32_t levels)
    : Resource(std::move(core), type, pool, usage), format_(format), levelCount_(levels) {}

BaseTexture::~BaseTexture() {
  if (!core_) return;
  core_->Forget(this);
  // Surfaces are deregistered while the texture is still whole; the surfaces_ vector destroys them
  // only after this body has finished.
  for (auto& surface : surfaces_)
    if (surface) core_->ForgetSurface(surface.get());
  core_->textureBytes -= std::min<std::uint64_t>(core_->textureBytes, memoryBytes_);
  core_->DeleteGl(GlObject::Texture, texture_);
}

// The floor of 1 keeps long chains of non-square textures valid. For a 256x4 texture, level 3 is
// 32 wide, while its height of 4 >> 3 = 0 becomes 1.
unsigned BaseTexture::LevelWidth(unsigned level) const {
  return std::max(1u, width_ >> level);
}
unsigned BaseTexture::LevelHeight(unsigned level) const {
  return std::max(1u, height_ >> level);
}

// Allocates the level's copy on first use, filled with zeros. Callers must have checked face and
// level, as the index is not tested here.
std::uint8_t* BaseTexture::LevelBits(unsigned face, unsigned level) {
  auto& bits = levels_[face * levelCount_ + level];
  if (bits.empty()) bits.resize(LevelSize(format_, LevelWidth(level), LevelHeight(level)));
  return bits.data();
}

// Creates the GL texture with every level allocated (from the system-memory copy when there is one).
void BaseTexture::CreateGl() {
  if (pool_ == Pool::SystemMem || pool_ == Pool::Scratch) return;
  // Giving up here leaves texture_ at 0, which turns the later upload, read-back and mipmap calls
  // into no-ops while locks keep working on the system-memory copy.
  if (!core_->MakeCurrent()) return;
  const detail::GlFormat glFormat = detail::GlFormatOf(format_);
  // Must be settled before the first UploadLevel, which reads it to choose between sending DXT
  // blocks as they are and decoding them.
  compressedUpload_ = glFormat.compressed && core_->s3tc;
  gl.GenTextures(1, &texture_);
  const GLenum target = TargetOf(*this);
  core_->BindForUpload(target, texture_);
  gl.TexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
  // GL's default maximum level is far above what is allocated, and a mipmapped texture with
  // missing levels is incomplete and cannot be sampled properly.
  gl.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levelCount_ - 1));
  // A zero in the last swizzle entry means the format needs no swizzle. As GL_ZERO is itself 0, a
  // format table cannot ask for alpha forced to zero this way.
  if (glFormat.swizzle[3] != 0) gl.TexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, glFormat.swizzle);
  for (unsigned face = 0; face < faceCount_; ++face)
    for (unsigned level = 0; level < levelCount_; ++level) UploadLevel(face, level);
  core_->FenceIfWorker();
}

// Redefines the complete level from its copy, even if only a rectangle was locked. A level with no
// copy, such as a fresh render target, still gets its storage.
void BaseTexture::UploadLevel(unsigned face, unsigned level) {
  if (texture_ == 0 || !core_->MakeCurrent()) return;
  const detail::GlFormat glFormat = detail::GlFormatOf(format_);
  const GLenum target = TargetOf(*this);
  const GLenum faceTarget = FaceTarget(*this, face);
  const unsigned w = LevelWidth(level), h = LevelHeight(level);
  auto& bits = levels_[face * levelCount_ + level];
  const void* data = bits.empty() ? nullptr : bits.data();
  core_->BindForUpload(target, texture_);
  // Rows are sent without GL's default 4-byte padding. Otherwise each row of a 1-pixel-wide,
  // 16-bit level would be taken as 4 bytes instead of 2.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (glFormat.compressed) {
    if (compressedUpload_) {
      const unsigned size = LevelSize(format_, w, h);
      std::vector<std::uint8_t> zeros;
      if (!data) {
        zeros.assign(size, 0);
        data = zeros.data();
      }
      gl.CompressedTexImage2D(faceTarget, static_cast<GLint>(level), glFormat.internalFormat,
                              static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, static_cast<GLsizei>(size),
                              data);
    } else {
      // Each pixel expands to 4 bytes, so a 16x16 DXT1 level grows from 128 bytes to 1024. With no
      // copy to decode, the level is uploaded as zeros.
      std::vector<std::uint8_t> decoded(std::size_t(w) * h * 4, 0);
      if (data) detail::DecodeDxt(format_, bits, w, h, decoded.data());
      gl.TexImage2D(faceTarget, static_cast<GLint>(level), GL_RGBA8, static_cast<GLsizei>(w),
                    static_cast<GLsizei>(h), 0, GL_BGRA, GL_UNSIGNED_BYTE, decoded.data());
    }
  } else {
    gl.TexImage2D(faceTarget, static_cast<GLint>(level), static_cast<GLint>(glFormat.internalFormat),
                  static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, glFormat.format, glFormat.type, data);
  }
  if (level == 0 && (usage_ & usage::AutoGenMipMap) && levelCount_ > 1 && data) gl.GenerateMipmap(target);
  core_->FenceIfWorker();
}

// Compressed formats return early and leave the copy as it was. Otherwise LevelBits allocates the
// destination if needed, and GL's packing alignment is set to 1 so rows match the upload layout.
void BaseTexture::ReadBackLevel(unsigned face, unsigned level) {
  if (texture_ == 0 || !core_->MakeCurrent()) return;
  const detail::GlFormat glFormat = detail::GlFormatOf(format_);
  if (glFormat.compressed) return;
  core_->BindForUpload(TargetOf(*this), texture_);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.GetTexImage(FaceTarget(*this, face), static_cast<GLint>(level), glFormat.format, glFormat.type,
                 LevelBits(face, level));
}

// Only the GL levels change; the system-memory copies of the smaller levels keep their previous
// contents.
void BaseTexture::GenerateMipSubLevels() {
  if (texture_ == 0 || levelCount_ < 2 || !core_->MakeCurrent()) return;
  core_->BindForUpload(TargetOf(*this), texture_);
  gl.GenerateMipmap(TargetOf(*this));
  core_->FenceIfWorker();
}

// Called from the derived constructors to fix the dimensions, build the copies and surfaces, and
// create the GL texture last, because CreateGl reads all of that.
void BaseTexture::Initialise(std::uint32_t width, std::uint32_t height, unsigned faces) {
  width_ = width;
  height_ = height;
  faceCount_ = faces;
  // Zero levels asks for the full chain, and a larger request is cut down to it: 10 levels for a
  // 64x64 texture become 7. Both vectors below are sized from the result, so levelCount_ must not
  // change afterwards.
  if (levelCount_ == 0) levelCount_ = FullChain(width, height);
  levelCount_ = std::min(levelCount_, FullChain(width, height));
  levels_.resize(std::size_t(faces) * levelCount_);
  surfaces_.resize(std::size_t(faces) * levelCount_);
  const bool renderTarget = (usage_ & usage::RenderTarget) != 0;
  for (unsigned face = 0; face < faces; ++face) {
    for (unsigned level = 0; level < levelCount_; ++level) {
      // Render targets start without a copy, so no system memory is spent until one is locked.
      if (!renderTarget) LevelBits(face, level);
      memoryBytes_ += LevelSize(format_, LevelWidth(level), LevelHeight(level));
      SurfaceDesc desc;
      desc.format = format_;
      desc.type = ResourceType::Surface;
      desc.usage = usage_;
      desc.pool = pool_;
      desc.width = LevelWidth(level);
      desc.height = LevelHeight(level);
      // Surface's constructor is private and open to friends only, which rules out
      // std::make_unique.
      auto surface = std::unique_ptr<Surface>(new Surface(core_, desc));
      surface->container_ = this;
      surface->level_ = level;
      surface->face_ = face;
      surfaces_[face * levelCount_ + level] = std::move(surface);
    }
  }
  if (pool_ != Pool::SystemMem && pool_ != Pool::Scratch) core_->textureBytes += memoryBytes_;
  CreateGl();
}

HRESULT BaseTexture::LockLevel(unsigned face, unsigned level, LockedRect& out, const Rect* rect,
                               std::uint32_t flags) {
  if (level >= levelCount_ || face >= faceCount_) return InvalidCall;
  const unsigned index = face * levelCount_ + level;
  // The lock marks are sized at the first lock of any level, which is why UnlockLevel also checks
  // the vector's size.
  if (lockedLevels_.size() < levels_.size()) lockedLevels_.resize(levels_.size(), 0);
  if (lockedLevels_[index]) return InvalidCall;
  const bool hadCopy = !levels_[index].empty();
  std::uint8_t* bits = LevelBits(face, level);
  // Drawing changes only the GL texture, so the copy is stale until read back. Discard skips that
  // transfer, and the caller then sees whatever the copy held before.
  if ((usage_ & usage::RenderTarget) && !(flags & lock::Discard))
    ReadBackLevel(face, level);
  else if (!hadCopy)
    std::fill(levels_[index].begin(), levels_[index].end(), 0);
  std::size_t offset = 0;
  // A bad rectangle is refused before the level is marked, so it stays unlocked and needs no
  // unlock.
  if (!RectOffset(format_, LevelWidth(level), LevelHeight(level), rect, offset)) return InvalidCall;
  out.pitch = static_cast<std::int32_t>(RowPitch(format_, LevelWidth(level)));
  out.bits = bits + offset;
  lockedLevels_[index] = (flags & lock::ReadOnly) ? 2 : 1;
  return S_OK;
}

HRESULT BaseTexture::UnlockLevel(unsigned face, unsigned level) {
  if (level >= levelCount_ || face >= faceCount_) return InvalidCall;
  const unsigned index = face * levelCount_ + level;
  if (lockedLevels_.size() <= index || !lockedLevels_[index]) return InvalidCall;
  const bool readOnly = lockedLevels_[index] == 2;
  lockedLevels_[index] = 0;
  // Unlike the buffers, a read-only texture lock uploads nothing, so anything written under it
  // stays in the system-memory copy.
  if (!readOnly) UploadLevel(face, level);
  return S_OK;
}

HRESULT BaseTexture::DescribeLevel(unsigned level, SurfaceDesc& out) const {
  if (level >= levelCount_) return InvalidCall;
  // The first levelCount_ surfaces belong to face 0, which can answer for a cube too because its
  // faces share size and format.
  return surfaces_[level]->GetDesc(out);
}

Texture::Texture(std::shared_ptr<Core> core, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                 std::uint32_t usage, Format format, Pool pool)
    : BaseTexture(std::move(core), ResourceType::Texture, pool, usage, format, levels) {
  Initialise(width, height, 1);
}

Texture::~Texture() = default;

HRESULT Texture::GetLevelDesc(unsigned level, SurfaceDesc& out) const {
  return DescribeLevel(level, out);
}

// Hands out a plain pointer that lasts as long as the texture. On failure *out is left unchanged.
HRESULT Texture::GetSurfaceLevel(unsigned level, Surface** out) {
  if (!out || level >= levelCount_) return InvalidCall;
  *out = surfaces_[level].get();
  return S_OK;
}

HRESULT Texture::LockRect(unsigned level, LockedRect& out, const Rect* rect, std::uint32_t flags) {
  return LockLevel(0, level, out, rect, flags);
}

HRESULT Texture::UnlockRect(unsigned level) {
  return UnlockLevel(0, level);
}

CubeTexture::CubeTexture(std::shared_ptr<Core> core, std::uint32_t edge, std::uint32_t levels,
                         std::uint32_t usage, Format format, Pool pool)
    : BaseTexture(std::move(core), ResourceType::CubeTexture, pool, usage, format, levels) {
  Initialise(edge, edge, 6);
}

CubeTexture::~CubeTexture() = default;

HRESULT CubeTexture::GetLevelDesc(unsigned level, SurfaceDesc& out) const {
  return DescribeLevel(level, out);
}

HRESULT CubeTexture::GetCubeMapSurface(CubeFace face, unsigned level, Surface** out) {
  const auto f = static_cast<unsigned>(face);
  // The face is checked as a number since an enum can carry values outside its list. With 7
  // levels, face 2 at level 3 is entry 17.
  if (!out || level >= levelCount_ || f >= 6) return InvalidCall;
  *out = surfaces_[f * levelCount_ + level].get();
  return S_OK;
}

HRESULT CubeTexture::LockRect(CubeFace face, unsigned level, LockedRect& out, const Rect* rect,
                              std::uint32_t flags) {
  return LockLevel(static_cast<unsigned>(face), level, out, rect, flags);
}

HRESULT CubeTexture::UnlockRect(CubeFace face, unsigned level) {
  return UnlockLevel(static_cast<unsigned>(face), level);
}

}  // namespace platform::gpu
