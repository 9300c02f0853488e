// What the game world needs from the application around it: the clock, the random generators, the
// player's stores, cheat switches and difficulty, sound, and the screen effects. The play scene's host
// answers these from the game's state and screen and the engine services; a headless host answers
// them for tests and benchmarks.
#pragma once

#include <cstdint>

#include "engine/core/math_types.h"
#include "game/world/difficulty.h"
#include "game/world/player_stores.h"

class WorldHost {
 public:
  virtual ~WorldHost() = default;

  // The application's millisecond clock.
  virtual std::uint32_t Now() const = 0;
  // The scaled frame time in seconds (never exactly 0), and the measured frame rate.
  virtual float FrameTime() const = 0;
  virtual double FrameRate() const = 0;

  // RandomBetween: uniform in [a, b] from the engine generator. RandomInt: a + rand() % (b - a + 1).
  virtual float RandomBetween(float a, float b) = 0;
  virtual int RandomInt(int a, int b) = 0;

  // The player's stores, which the world spends from and pays into, and the cheat switches it obeys.
  virtual PlayerStores& Stores() = 0;
  virtual const CheatSwitches& Cheats() const = 0;
  // The chosen difficulty's scale factors for enemy fire, enemy hit points and credits paid.
  virtual DifficultyScale DifficultyScaling() const = 0;

  // Sound effects: handles and channels as the sound system gives them (-1 = none).
  virtual int LoadSound(const char* path, bool positional, int priority) = 0;
  virtual void SetSoundVolume(int sound, int volume) = 0;
  virtual void SetSoundPosition(int sound, const Vec3& position) = 0;
  virtual void SetSoundVelocity(int sound, const Vec3& velocity) = 0;
  virtual int PlaySound(int sound, bool loop) = 0;
  virtual void SetChannelPosition(int channel, const Vec3& position) = 0;
  virtual void SetChannelVelocity(int channel, const Vec3& velocity) = 0;
  virtual void StopChannel(int channel) = 0;

  // Screen effects of the play scene: the damage flash (fader alpha then fade out), the end-of-flight
  // fade (5 s, from alpha 0, fading in), and showing one of its buttons with the GUI enabled.
  virtual void DamageFlash(int alpha) = 0;
  virtual void StartEndOfFlightFade() = 0;
  virtual void ShowButton(int id) = 0;
};

enum class Culling { None, Clockwise, CounterClockwise };

// The drawing side of the world. Models, textures and device state belong to the implementation;
// the world only says what to draw where. With no renderer the world simulates without drawing.
class WorldRenderer {
 public:
  virtual ~WorldRenderer() = default;

  virtual void SetCulling(Culling culling) = 0;
  virtual void SetLighting(bool on) = 0;
  // Lighting for the world's models: ambient black and one white directional light from above.
  virtual void SetWorldLighting() = 0;
  // Whether a point lies in the camera's view volume.
  virtual bool IsVisible(const Vec3& position) = 0;

  virtual bool HelicopterLoaded() = 0;
  virtual int HelicopterSubsetCount() = 0;
  virtual void DrawHelicopterSubset(int subset, const Matrix& world) = 0;
  // Returns the face count of the helicopter model.
  virtual int HelicopterFaceCount() = 0;
  virtual void DrawMuzzleFlash(const Matrix& world) = 0;

  virtual void DrawEnemy(int kind, const Matrix& world) = 0;
  // One of the two tracer quads: flat (lying in x-z) or upright.
  virtual void DrawBullet(bool flat, const Matrix& world) = 0;
  virtual void DrawMissile(const Matrix& world) = 0;

  // Particle drawing: Begin sets the quad vertex format, culling off and, unless flat, fog off;
  // End restores the mission's fog unless flat and sets counter-clockwise culling.
  virtual void BeginParticles(bool flat) = 0;
  virtual void DrawSmoke(int texture, ArgbColor colour, const Matrix& world) = 0;
  // An explosion frame (0-15 of the 4 x 4 grid), turned by rotation about the view axis and facing
  // the camera at the position.
  virtual void DrawExplosion(int texture, int frame, ArgbColor colour, float rotation,
                             const Vec3& position) = 0;
  virtual void EndParticles(bool flat) = 0;
};
