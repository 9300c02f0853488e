// The world host's clock, random numbers and sound, answered by the application object.
#include "game/world/engine_world_host.h"

#include "engine/core/random.h"
#include "engine/frame/vyr.h"

// Passes the world's requests for time, random numbers and sound straight on to the application
// object, keeping no state beyond the references taken at construction.
std::uint32_t EngineWorldHost::Now() const {
  return app_.GetMilliseconds();
}
float EngineWorldHost::FrameTime() const {
  return static_cast<float>(app_.GetFrameTime());
}
double EngineWorldHost::FrameRate() const {
  return app_.GetFrameRate();
}
float EngineWorldHost::RandomBetween(float a, float b) {
  return app_.RandomBetween(a, b);
}
// The leading :: picks the engine's free function; without it the name would resolve to this
// member, which would call itself without end.
int EngineWorldHost::RandomInt(int a, int b) {
  return ::RandomInt(a, b);
}

int EngineWorldHost::LoadSound(const char* path, bool positional, int priority) {
  return app_.LoadSound(path, positional, priority);
}
void EngineWorldHost::SetSoundVolume(int sound, int volume) {
  app_.SetSoundVolume(sound, volume);
}
void EngineWorldHost::SetSoundPosition(int sound, const Vec3& position) {
  app_.SetSoundPosition(sound, position);
}
void EngineWorldHost::SetSoundVelocity(int sound, const Vec3& velocity) {
  app_.SetSoundVelocity(sound, velocity);
}
// The result is the channel of this one playback, which SetChannelPosition, SetChannelVelocity and
// StopChannel take; the SetSound calls take the handle from LoadSound instead.
int EngineWorldHost::PlaySound(int sound, bool loop) {
  return app_.PlaySound(sound, loop);
}
void EngineWorldHost::SetChannelPosition(int channel, const Vec3& position) {
  app_.SetChannelPosition(channel, position);
}
void EngineWorldHost::SetChannelVelocity(int channel, const Vec3& velocity) {
  app_.SetChannelVelocity(channel, velocity);
}
void EngineWorldHost::StopChannel(int channel) {
  app_.StopChannel(channel);
}
