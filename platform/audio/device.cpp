// OpenAL Soft behind the sound device: the listener, static buffers on sources, deferred 3D settings.
// The engine's world is left-handed and OpenAL's right-handed, so z is negated at this boundary.
#include "platform/audio/device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

namespace platform::audio {
namespace {

// Opens an output device with one context, hands out buffers that each own an OpenAL source and
// sample store, and turns listener and buffer settings into OpenAL calls. The device keeps raw
// pointers to its buffers, so that a commit or a listener change reaches them; a buffer takes
// itself off that list when destroyed, and a dying device clears the buffers' back pointer. 3D
// settings go first into a pending copy and reach OpenAL at once or at the listener's
// CommitDeferredSettings.
constexpr std::uint32_t MinFrequency = 100;
constexpr std::uint32_t MaxFrequency = 200000;

ALCdevice* AsDevice(void* p) {
  return static_cast<ALCdevice*>(p);
}
ALCcontext* AsContext(void* p) {
  return static_cast<ALCcontext*>(p);
}

void ToAl(const Vec3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

}  // namespace

// Hundredths of a decibel become a linear amplitude, 10^(dB / 20): -600 is -6 dB and gives about
// 0.5. The minimum is made exactly 0, since the formula alone would leave a tiny gain instead of
// silence.
float GainFromVolume(std::int32_t hundredthsOfDb) {
  const std::int32_t v = std::clamp(hundredthsOfDb, VolumeMin, VolumeMax);
  if (v == VolumeMin) return 0.0f;
  return static_cast<float>(std::pow(10.0, v / 2000.0));
}

// Returns 0 for any format that can't be played. The block size must agree with the channels and
// sample width, so 16-bit stereo needs 4. The float check asks the current context for its
// extensions, so a device must be open first.
int AlFormatOf(const WaveFormat& format) {
  if (format.channels < 1 || format.channels > 2) return 0;
  if (format.blockAlign != format.channels * (format.bitsPerSample / 8) || format.bitsPerSample % 8 != 0)
    return 0;
  const bool mono = format.channels == 1;
  if (format.formatTag == FormatPcm) {
    if (format.bitsPerSample == 8) return mono ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    if (format.bitsPerSample == 16) return mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    return 0;
  }
  if (format.formatTag == FormatFloat && format.bitsPerSample == 32 && alIsExtensionPresent("AL_EXT_float32"))
    return mono ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
  return 0;
}

// ---- Device ----

std::unique_ptr<Device> Device::Open(std::string* error) {
  ALCdevice* alDevice = alcOpenDevice(nullptr);
  if (!alDevice) {
    if (error) *error = "no audio output device";
    return nullptr;
  }
  ALCcontext* alContext = alcCreateContext(alDevice, nullptr);
  if (!alContext || !alcMakeContextCurrent(alContext)) {
    // The context has to go before its device, and both are released here because no Device exists
    // yet to own them.
    if (alContext) alcDestroyContext(alContext);
    alcCloseDevice(alDevice);
    if (error) *error = "the audio device refused a context";
    return nullptr;
  }
  std::unique_ptr<Device> device(new Device());
  device->device_ = alDevice;
  device->context_ = alContext;
  ALCint mono = 0, stereo = 0;
  alcGetIntegerv(alDevice, ALC_MONO_SOURCES, 1, &mono);
  alcGetIntegerv(alDevice, ALC_STEREO_SOURCES, 1, &stereo);
  device->maxSources_ = static_cast<std::uint32_t>(std::max(0, mono) + std::max(0, stereo));
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  device->listener_.ApplyToContext();
  return device;
}

Device::~Device() {
  // Buffers must not outlive their device; any left are cut loose so their destructors stay harmless.
  for (StaticBuffer* b : buffers_) b->device_ = nullptr;
  // A context should not be current while it is destroyed. Another context made current in the
  // meantime is left alone.
  if (alcGetCurrentContext() == AsContext(context_)) alcMakeContextCurrent(nullptr);
  alcDestroyContext(AsContext(context_));
  alcCloseDevice(AsDevice(device_));
}

std::string Device::Name() const {
  const ALCchar* name = alcGetString(AsDevice(device_), ALC_DEVICE_SPECIFIER);
  return name ? name : "";
}

bool Device::Connected() const {
  // Without the extension a lost device can't be detected, so it counts as connected.
  if (!alcIsExtensionPresent(AsDevice(device_), "ALC_EXT_disconnect")) return true;
  ALCint connected = 1;
  alcGetIntegerv(AsDevice(device_), ALC_CONNECTED, 1, &connected);
  return connected != 0;
}

std::unique_ptr<StaticBuffer> Device::CreateStaticBuffer(const WaveFormat& format, std::uint32_t size,
                                                         bool positional, HRESULT* result) {
  auto fail = [&](HRESULT hr) -> std::unique_ptr<StaticBuffer> {
    if (result) *result = hr;
    return nullptr;
  };
  if (AlFormatOf(format) == 0 || format.samplesPerSec < MinFrequency || format.samplesPerSec > MaxFrequency)
    return fail(ErrBadFormat);
  // The buffer must hold at least one whole sample frame, or Write would have nothing to upload.
  if (size < format.blockAlign) return fail(E_INVALIDARG);
  // OpenAL places only mono sounds in space; stereo data would play without panning or
  // attenuation.
  if (positional && format.channels != 1) return fail(ErrBadFormat);
  std::unique_ptr<StaticBuffer> buffer(new StaticBuffer(this, format, size, positional));
  // Clears any older error, so that the check after alGenSources reports on that call alone.
  alGetError();
  alGenSources(1, &buffer->source_);
  if (alGetError() != AL_NO_ERROR) {
    // A zero handle tells the destructor, which runs as fail returns, that there is no source to
    // delete.
    buffer->source_ = 0;
    return fail(ErrNoSources);
  }
  alGenBuffers(1, &buffer->buffer_);
  if (alGetError() != AL_NO_ERROR) {
    buffer->buffer_ = 0;
    return fail(E_OUTOFMEMORY);
  }
  buffer->ApplyPlacement();
  // Only a complete buffer is listed, so commits and rolloff updates never meet one without a
  // source.
  buffers_.push_back(buffer.get());
  if (result) *result = S_OK;
  return buffer;
}

void Device::CommitAll() {
  for (StaticBuffer* b : buffers_) b->CommitDeferred();
}

// ---- Listener ----

HRESULT Listener::Change(Apply apply) {
  // An immediate change makes the whole pending set current, so listener settings deferred earlier
  // take effect with it. Deferred buffer settings still wait for CommitDeferredSettings.
  if (apply == Apply::Immediate) {
    current_ = pending_;
    ApplyToContext();
  }
  return S_OK;
}

HRESULT Listener::SetPosition(const Vec3& position, Apply apply) {
  pending_.position = position;
  return Change(apply);
}

HRESULT Listener::SetVelocity(const Vec3& velocity, Apply apply) {
  pending_.velocity = velocity;
  return Change(apply);
}

HRESULT Listener::SetOrientation(const Vec3& front, const Vec3& top, Apply apply) {
  pending_.front = front;
  pending_.top = top;
  return Change(apply);
}

HRESULT Listener::SetDistanceFactor(float metresPerUnit, Apply apply) {
  // ApplyToContext divides by this factor, so zero is refused; the negated test turns away NaN as
  // well. At 0.5 metres per unit, sound travels 686.6 units per second.
  if (!(metresPerUnit > 0.0f)) return E_INVALIDARG;
  pending_.distanceFactor = metresPerUnit;
  return Change(apply);
}

HRESULT Listener::SetDopplerFactor(float factor, Apply apply) {
  if (!(factor >= 0.0f)) return E_INVALIDARG;
  pending_.dopplerFactor = factor;
  return Change(apply);
}

HRESULT Listener::SetRolloffFactor(float factor, Apply apply) {
  if (!(factor >= 0.0f)) return E_INVALIDARG;
  pending_.rolloff = factor;
  return Change(apply);
}

HRESULT Listener::CommitDeferredSettings() {
  current_ = pending_;
  ApplyToContext();
  // The buffers follow the listener in the same call, so a frame's deferred moves take effect
  // together.
  device_->CommitAll();
  return S_OK;
}

void Listener::ApplyToContext() {
  ALfloat v[3];
  ToAl(current_.position, v);
  alListenerfv(AL_POSITION, v);
  ToAl(current_.velocity, v);
  alListenerfv(AL_VELOCITY, v);
  ALfloat orientation[6];
  ToAl(current_.front, orientation);
  ToAl(current_.top, orientation + 3);
  alListenerfv(AL_ORIENTATION, orientation);
  // Velocities are in world units per second; the speed of sound is given in the same units.
  alSpeedOfSound(343.3f / current_.distanceFactor);
  alDopplerFactor(current_.dopplerFactor);
  // OpenAL keeps rolloff on each source, not on the listener, so a new factor has to be passed to
  // every buffer.
  for (StaticBuffer* b : device_->buffers_) b->ApplyRolloff();
}

// ---- StaticBuffer ----

StaticBuffer::StaticBuffer(Device* device, const WaveFormat& format, std::uint32_t size, bool positional)
    : device_(device), format_(format), size_(size), positional_(positional) {}

StaticBuffer::~StaticBuffer() {
  // Once the device is gone its context is too, and no OpenAL call may be made for these handles.
  if (!device_) return;
  if (source_) {
    alSourceStop(source_);
    // OpenAL refuses to delete a buffer that is attached to a source, so it is detached and the
    // source deleted first.
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
  }
  if (buffer_) alDeleteBuffers(1, &buffer_);
  auto& list = device_->buffers_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

HRESULT StaticBuffer::Write(std::span<const std::uint8_t> bytes) {
  if (!device_) return E_FAIL;
  // The whole buffer is (re)defined: the given bytes, then silence up to the buffer's size, rounded
  // down to whole sample frames.
  const std::uint32_t usable = size_ - size_ % format_.blockAlign;
  // 8-bit samples are unsigned with their midpoint at 0x80, so that is their silence; the other
  // formats use zero. A size of 10 with 4-byte frames gives 8 usable bytes, and input beyond that
  // is dropped.
  std::vector<std::uint8_t> data(usable, format_.bitsPerSample == 8 ? 0x80 : 0x00);
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), usable), data.begin());
  // An attached buffer can't be given new data, so it is taken off the source and put back after
  // the upload.
  alSourcei(source_, AL_BUFFER, 0);
  alGetError();
  alBufferData(buffer_, AlFormatOf(format_), data.data(), static_cast<ALsizei>(data.size()),
               static_cast<ALsizei>(format_.samplesPerSec));
  if (alGetError() != AL_NO_ERROR) return E_FAIL;
  alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
  return alGetError() == AL_NO_ERROR ? S_OK : E_FAIL;
}

HRESULT StaticBuffer::SetVolume(std::int32_t hundredthsOfDb) {
  if (!device_) return E_FAIL;
  // Out-of-range volumes are refused here, although GainFromVolume would clamp them.
  if (hundredthsOfDb < VolumeMin || hundredthsOfDb > VolumeMax) return E_INVALIDARG;
  alSourcef(source_, AL_GAIN, GainFromVolume(hundredthsOfDb));
  return S_OK;
}

HRESULT StaticBuffer::Play(bool loop) {
  if (!device_) return E_FAIL;
  // Remembered for Status, which reports looping from this flag.
  looping_ = loop;
  alGetError();
  alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(source_);
  return alGetError() == AL_NO_ERROR ? S_OK : E_FAIL;
}

HRESULT StaticBuffer::Stop() {
  if (!device_) return E_FAIL;
  // Pausing keeps the play position, so the next Play continues from there instead of starting
  // over.
  alSourcePause(source_);
  return S_OK;
}

std::uint32_t StaticBuffer::Status() const {
  if (!device_) return StatusBufferLost;
  if (!device_->Connected()) return StatusBufferLost;
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  // Paused, finished and not yet started sounds all report 0.
  if (state != AL_PLAYING) return 0;
  return StatusPlaying | (looping_ ? StatusLooping : 0);
}

HRESULT StaticBuffer::SetAllParameters(const Buffer3DParams& params, Apply apply) {
  if (!device_) return E_FAIL;
  if (!positional_) return ErrNoControl;
  if (params.mode > static_cast<std::uint32_t>(Mode3D::Disabled)) return E_INVALIDARG;
  pending_ = params;
  if (apply == Apply::Immediate) {
    params_ = pending_;
    // The full set replaces everything, including single settings deferred earlier.
    hasPending_ = false;
    ApplyPlacement();
  } else {
    hasPending_ = true;
  }
  return S_OK;
}

HRESULT StaticBuffer::SetPosition(const Vec3& position, Apply apply) {
  if (!device_) return E_FAIL;
  if (!positional_) return ErrNoControl;
  // With nothing waiting, pending_ may be out of date, so it starts from the live values.
  // Otherwise the commit would bring back old settings along with the new position.
  if (!hasPending_) pending_ = params_;
  pending_.position = position;
  if (apply == Apply::Immediate) {
    // Only the position goes live; other deferred settings keep waiting. pending_ has the new
    // position too, so a later commit doesn't undo it.
    params_.position = position;
    ApplyPlacement();
  } else {
    hasPending_ = true;
  }
  return S_OK;
}

HRESULT StaticBuffer::SetVelocity(const Vec3& velocity, Apply apply) {
  if (!device_) return E_FAIL;
  if (!positional_) return ErrNoControl;
  // Seeded as in SetPosition, so a deferred position and velocity build up in one set.
  if (!hasPending_) pending_ = params_;
  pending_.velocity = velocity;
  if (apply == Apply::Immediate) {
    params_.velocity = velocity;
    ApplyPlacement();
  } else {
    hasPending_ = true;
  }
  return S_OK;
}

void StaticBuffer::CommitDeferred() {
  if (!hasPending_) return;
  params_ = pending_;
  hasPending_ = false;
  ApplyPlacement();
}

void StaticBuffer::ApplyRolloff() {
  // A rolloff of 0 switches off distance attenuation for this source, whatever the listener's
  // factor.
  const bool attenuated = positional_ && params_.mode != static_cast<std::uint32_t>(Mode3D::Disabled);
  alSourcef(source_, AL_ROLLOFF_FACTOR, attenuated ? device_->listener_.RolloffFactor() : 0.0f);
}

void StaticBuffer::ApplyPlacement() {
  const auto mode = static_cast<Mode3D>(params_.mode);
  if (!positional_ || mode == Mode3D::Disabled) {
    // A plain sound sits on the listener: no panning, no attenuation, no Doppler shift.
    const ALfloat zero[3] = {0, 0, 0};
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcefv(source_, AL_POSITION, zero);
    alSourcefv(source_, AL_VELOCITY, zero);
    // Full-circle cones cancel any direction left from an earlier placement.
    alSourcef(source_, AL_CONE_INNER_ANGLE, 360.0f);
    alSourcef(source_, AL_CONE_OUTER_ANGLE, 360.0f);
    ApplyRolloff();
    return;
  }
  ALfloat v[3];
  alSourcei(source_, AL_SOURCE_RELATIVE, mode == Mode3D::HeadRelative ? AL_TRUE : AL_FALSE);
  ToAl(params_.position, v);
  alSourcefv(source_, AL_POSITION, v);
  ToAl(params_.velocity, v);
  alSourcefv(source_, AL_VELOCITY, v);
  ToAl(params_.coneOrientation, v);
  alSourcefv(source_, AL_DIRECTION, v);
  alSourcef(source_, AL_CONE_INNER_ANGLE,
            static_cast<float>(std::min<std::uint32_t>(params_.insideConeAngle, 360)));
  alSourcef(source_, AL_CONE_OUTER_ANGLE,
            static_cast<float>(std::min<std::uint32_t>(params_.outsideConeAngle, 360)));
  alSourcef(source_, AL_CONE_OUTER_GAIN, GainFromVolume(params_.coneOutsideVolume));
  // The reference distance must be positive and the maximum no smaller than it. With 10 and 100
  // and a rolloff of 1, the gain is 1 up to 10 units, 0.5 at 20, and stays at 0.1 from 100 on.
  const float minDistance = params_.minDistance > 0.0f ? params_.minDistance : 1.0f;
  alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance);
  alSourcef(source_, AL_MAX_DISTANCE, std::max(minDistance, params_.maxDistance));
  ApplyRolloff();
}

}  // namespace platform::audio
