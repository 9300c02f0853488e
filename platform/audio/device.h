// Sound output on OpenAL Soft, standing in for a DirectSound-style device: one output device with a
// 3D listener, and static sample buffers, each played on a source of its own, with volume in hundredths
// of a decibel, looping and 3D placement. Not provided: hardware buffers, buffer loss, certification.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/system/math_types.h"
#include "platform/system/result.h"

namespace platform::audio {

// The layout of a sample format as sound files carry it.
struct WaveFormat {
  std::uint16_t formatTag = 0;  // 1 = integer PCM, 3 = float PCM
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSec = 0;
  std::uint32_t avgBytesPerSec = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t extraSize = 0;
};

inline constexpr std::uint16_t FormatPcm = 1;
inline constexpr std::uint16_t FormatFloat = 3;

// Volumes are hundredths of a decibel of attenuation: 0 is full volume, -10000 silence.
inline constexpr std::int32_t VolumeMax = 0;
inline constexpr std::int32_t VolumeMin = -10000;
// The linear gain of a volume, clamped to the range above: 10^(volume / 2000).
float GainFromVolume(std::int32_t hundredthsOfDb);

// How a buffer is placed in 3D space; positions and directions are in the engine's left-handed world.
enum class Mode3D : std::uint32_t { Normal = 0, HeadRelative = 1, Disabled = 2 };

struct Buffer3DParams {
  Vec3 position{};
  Vec3 velocity{};
  std::uint32_t insideConeAngle = 360;  // degrees, whole cone
  std::uint32_t outsideConeAngle = 360;
  Vec3 coneOrientation{0, 0, 1};
  std::int32_t coneOutsideVolume = 0;  // hundredths of a decibel outside the outer cone
  float minDistance = 1.0f;            // no attenuation closer than this
  float maxDistance = 1000000000.0f;   // no further attenuation beyond this
  std::uint32_t mode = 0;              // Mode3D
};

// Changes are applied at once, or kept until the listener's deferred settings are committed.
enum class Apply { Immediate, Deferred };

// Status bits of a buffer.
inline constexpr std::uint32_t StatusPlaying = 0x1;
inline constexpr std::uint32_t StatusBufferLost = 0x2;
inline constexpr std::uint32_t StatusLooping = 0x4;
inline constexpr std::uint32_t StatusTerminated = 0x20;

class Device;

// A static sample buffer on a source of its own. Created by Device::CreateStaticBuffer.
class StaticBuffer {
 public:
  ~StaticBuffer();
  StaticBuffer(const StaticBuffer&) = delete;
  StaticBuffer& operator=(const StaticBuffer&) = delete;

  // Size of the buffer in bytes, as created.
  std::uint32_t Size() const { return size_; }
  bool Is3D() const { return positional_; }
  // The 3D settings in effect (deferred ones not yet committed are not included).
  const Buffer3DParams& Parameters() const { return params_; }

  // Fills the buffer from its start with at most Size() bytes; the rest stays silent.
  HRESULT Write(std::span<const std::uint8_t> bytes);
  HRESULT SetVolume(std::int32_t hundredthsOfDb);
  HRESULT Play(bool loop);
  HRESULT Stop();
  std::uint32_t Status() const;

  // 3D control; fails on a buffer created without it.
  HRESULT SetAllParameters(const Buffer3DParams& params, Apply apply);
  HRESULT SetPosition(const Vec3& position, Apply apply);
  HRESULT SetVelocity(const Vec3& velocity, Apply apply);

 private:
  friend class Device;
  friend class Listener;
  StaticBuffer(Device* device, const WaveFormat& format, std::uint32_t size, bool positional);
  void ApplyPlacement();  // position, velocity, cone and distances of params_ to the source
  void ApplyRolloff();
  void CommitDeferred();

  Device* device_;
  WaveFormat format_;
  std::uint32_t size_;
  bool positional_;
  unsigned source_ = 0;
  unsigned buffer_ = 0;
  bool looping_ = false;
  Buffer3DParams params_;
  Buffer3DParams pending_;
  bool hasPending_ = false;
};

// The listener of the device. Deferred settings wait for CommitDeferredSettings, which also commits
// the deferred settings of every buffer.
class Listener {
 public:
  HRESULT SetPosition(const Vec3& position, Apply apply);
  HRESULT SetVelocity(const Vec3& velocity, Apply apply);
  HRESULT SetOrientation(const Vec3& front, const Vec3& top, Apply apply);
  // Metres per world unit; scales velocities for the Doppler shift.
  HRESULT SetDistanceFactor(float metresPerUnit, Apply apply);
  HRESULT SetDopplerFactor(float factor, Apply apply);
  HRESULT SetRolloffFactor(float factor, Apply apply);
  HRESULT CommitDeferredSettings();

  float RolloffFactor() const { return current_.rolloff; }

 private:
  friend class Device;
  struct Settings {
    Vec3 position{};
    Vec3 velocity{};
    Vec3 front{0, 0, 1};
    Vec3 top{0, 1, 0};
    float distanceFactor = 1.0f;
    float dopplerFactor = 1.0f;
    float rolloff = 1.0f;
  };
  explicit Listener(Device* device) : device_(device) {}
  HRESULT Change(Apply apply);
  void ApplyToContext();

  Device* device_;
  Settings current_;
  Settings pending_;
};

// The default output device and its context. At most one is open at a time.
class Device {
 public:
  // Opens the default output device; null with a reason in *error when there is none.
  static std::unique_ptr<Device> Open(std::string* error);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // The device's own name, and how many sources it can play at once.
  std::string Name() const;
  std::uint32_t MaxSources() const { return maxSources_; }
  // False once the device was unplugged or failed.
  bool Connected() const;

  Listener& GetListener() { return listener_; }

  // A new buffer of `size` bytes in `format`; null with the reason in *result when the format is not
  // playable, the size is below one sample frame, 3D control is asked for more than one channel, or
  // the device has no source left.
  std::unique_ptr<StaticBuffer> CreateStaticBuffer(const WaveFormat& format, std::uint32_t size,
                                                   bool positional, HRESULT* result);

 private:
  friend class StaticBuffer;
  friend class Listener;
  Device() : listener_(this) {}
  void CommitAll();

  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  std::uint32_t maxSources_ = 0;
  Listener listener_;
  std::vector<StaticBuffer*> buffers_;  // live buffers, for committing deferred settings
};

// Result codes of the layer.
inline constexpr HRESULT ErrBadFormat = static_cast<HRESULT>(0x88780032u);
inline constexpr HRESULT ErrNoSources = static_cast<HRESULT>(0x8878000Au);
inline constexpr HRESULT ErrNoControl = static_cast<HRESULT>(0x8878001Eu);
// The OpenAL buffer format of a wave format, 0 when it is not playable.
int AlFormatOf(const WaveFormat& format);

}  // namespace platform::audio
