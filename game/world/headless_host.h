// A world host without an application: a clock advanced by a fixed frame time, seeded generators,
// stores and cheat switches of its own, and sound and screen calls recorded instead of performed.
// Tests, benchmarks and replays step a World with it.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/world/world_host.h"

class HeadlessHost final : public WorldHost {
 public:
  struct SoundPlay {
    int sound;
    bool loop;
    Vec3 position;  // the entry's position when it was played
    std::uint32_t time;
  };

  // frameMilliseconds is the unscaled length of every frame.
  explicit HeadlessHost(std::uint32_t seed = 1, double frameMilliseconds = 10);

  // Ends a frame: the clock moves on by the frame time times the time scale.
  void Advance();
  void SetTimeScale(double scale) { timeScale_ = scale; }
  void SetFrameRate(double rate) { frameRate_ = rate; }
  double Clock() const { return clock_; }

  std::uint32_t Now() const override { return static_cast<std::uint32_t>(clock_); }
  float FrameTime() const override;
  double FrameRate() const override { return frameRate_; }
  float RandomBetween(float a, float b) override;
  int RandomInt(int a, int b) override;

  PlayerStores& Stores() override { return stores; }
  const CheatSwitches& Cheats() const override { return cheats; }
  DifficultyScale DifficultyScaling() const override { return ScaleFor(difficulty); }

  int LoadSound(const char* path, bool positional, int priority) override;
  void SetSoundVolume(int, int) override {}
  void SetSoundPosition(int sound, const Vec3& position) override;
  void SetSoundVelocity(int, const Vec3&) override {}
  int PlaySound(int sound, bool loop) override;
  void SetChannelPosition(int, const Vec3&) override {}
  void SetChannelVelocity(int, const Vec3&) override {}
  void StopChannel(int channel) override { stoppedChannels.push_back(channel); }

  void DamageFlash(int alpha) override { damageFlashes.push_back(alpha); }
  void StartEndOfFlightFade() override { ++endOfFlightFades; }
  void ShowButton(int id) override { shownButtons.push_back(id); }

  // How often the sound loaded from this path was played.
  int Plays(const std::string& path) const;
  int SoundHandle(const std::string& path) const;

  PlayerStores stores;
  CheatSwitches cheats;
  Difficulty difficulty = Difficulty::Normal;

  std::vector<std::string> sounds;  // index = handle
  std::vector<Vec3> soundPositions;
  std::vector<SoundPlay> plays;
  std::vector<int> stoppedChannels;
  std::vector<int> damageFlashes;
  int endOfFlightFades = 0;
  std::vector<int> shownButtons;

 private:
  double frameMilliseconds_;
  double timeScale_ = 1.0;
  double clock_ = 1.0;
  double frameRate_ = 60;
  std::mt19937 generator_;
  std::minstd_rand integers_;
};
