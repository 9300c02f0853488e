// The world host over the application object: the engine's millisecond clock and scaled frame time
// (so the "rate" cheat scales everything), its random generators and its sound table, and the
// player's stores and cheat switches the application hands it. The screen effects belong to the play
// scene, which derives.
#pragma once

#include "game/world/world_host.h"

class VYR;

class EngineWorldHost : public WorldHost {
 public:
  EngineWorldHost(VYR& app, PlayerStores& stores, const CheatSwitches& cheats)
      : app_(app), stores_(stores), cheats_(cheats) {}

  std::uint32_t Now() const override;
  float FrameTime() const override;
  double FrameRate() const override;
  float RandomBetween(float a, float b) override;
  int RandomInt(int a, int b) override;
  PlayerStores& Stores() override { return stores_; }
  const CheatSwitches& Cheats() const override { return cheats_; }
  DifficultyScale DifficultyScaling() const override { return ScaleFor(difficulty_); }
  // The difficulty the flight is flown at; Normal until set.
  void SetDifficulty(Difficulty difficulty) { difficulty_ = difficulty; }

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

 private:
  PlayerStores& stores_;
  const CheatSwitches& cheats_;
  Difficulty difficulty_ = Difficulty::Normal;
};
