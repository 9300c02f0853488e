// The world host over the application object: the engine's millisecond clock and scaled frame time
// (so the "rate" cheat scales everything), its random generators and its sound table. The player's
// stores and the screen effects belong to the game application and the play scene, which derive.
#pragma once

#include "game/world/world_host.h"

class VYR;

class EngineWorldHost : public WorldHost {
 public:
  explicit EngineWorldHost(VYR& app) : app_(app) {}

  std::uint32_t Now() const override;
  float FrameTime() const override;
  double FrameRate() const override;
  float RandomBetween(float a, float b) override;
  int RandomInt(int a, int b) override;

  int LoadSound(const char* path, bool positional, int priority) override;
  void SetSoundVolume(int sound, int volume) override;
  void SetSoundPosition(int sound, const Vec3& position) override;
  void SetSoundVelocity(int sound, const Vec3& velocity) override;
  int PlaySound(int sound, bool loop) override;
  void SetChannelPosition(int channel, const Vec3& position) override;
  void SetChannelVelocity(int channel, const Vec3& velocity) override;
  void StopChannel(int channel) override;

 protected:
  VYR& app_;
};
