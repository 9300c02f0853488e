// The sound designs: noise, oscillators, envelopes and simple filters, all from fixed seeds.
#include "tools/assetgen/sounds.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/bytes.h"
#include "tools/assetgen/image.h"

namespace assetgen {

namespace {

// Gives a zeroed buffer that the designs fill in. The length is cut to whole samples: 2.5 seconds
// makes 55125.
std::vector<float> Silence(float seconds) {
  return std::vector<float>(static_cast<std::size_t>(seconds * SampleRate), 0.0f);
}

// One-pole low-pass with a cutoff that may change per sample.
class LowPass {
 public:
  float operator()(float x, float cutoff) {
    // Turns a cutoff in Hz into the share of the gap to x closed at this sample. At 22050 Hz a
    // cutoff of 90 gives about 0.025, a slow rumble, and 3200 gives about 0.6.
    const float a = 1.0f - std::exp(-2.0f * Pi * cutoff / SampleRate);
    y_ += a * (x - y_);
    return y_;
  }

 private:
  // Carries over from sample to sample, so each sound needs its own filter object, fed in time
  // order.
  float y_ = 0;
};

// Resonant band-pass (state-variable filter).
class BandPass {
 public:
  float operator()(float x, float centre, float q) {
    // Capping the centre at a fifth of the sample rate, 4410 Hz, holds f to about 1.18, where this
    // filter stays stable for the q values used here.
    const float f = 2.0f * std::sin(Pi * std::min(centre, SampleRate * 0.2f) / SampleRate);
    // The order matters: low_ moves with the old band_, high uses the new low_, and band_ moves
    // last. A larger q damps band_ less and makes it ring longer. q must not be zero.
    low_ += f * band_;
    const float high = x - low_ - band_ / q;
    band_ += f * high;
    return band_;
  }

 private:
  float low_ = 0, band_ = 0;
};

// Rises in a straight line to 1 at `attack`, then falls by a factor of e every `decay` seconds. It
// doesn't reach zero by itself, so the designs that use it finish with Fade. An attack of 0 is
// allowed, as the division is then skipped.
float Envelope(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

void Normalise(std::vector<float>& s, float peak) {
  // The tiny starting value keeps an all-silent buffer from dividing by zero.
  float m = 1e-6f;
  for (float v : s) m = std::max(m, std::fabs(v));
  for (float& v : s) v = v / m * peak;
}

// A short fade at both ends so no sound starts or stops with a click.
void Fade(std::vector<float>& s, float seconds = 0.004f) {
  // Half the buffer is the limit, so the two ramps can't overlap in a very short sound. The
  // default 0.004 seconds is 88 samples, and an empty buffer gives n = 0.
  const std::size_t n = std::min(s.size() / 2, static_cast<std::size_t>(seconds * SampleRate));
  for (std::size_t i = 0; i < n; ++i) {
    const float g = static_cast<float>(i) / n;
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

// Feeds one noise stream to two low-passes: a crack whose cutoff closes quickly and a steady 90 Hz
// rumble. The decay scales with `seconds`, so long and short blasts share one shape.
std::vector<float> Explosion(float seconds, float brightness, std::uint64_t seed) {
  Random random(seed);
  std::vector<float> s = Silence(seconds);
  LowPass body, rumble;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / SampleRate;
    const float noise = random.Uniform(-1, 1);
    // Brightness 1 starts at 3200 Hz and is down to about 350 Hz after half a second.
    const float cutoff = 200.0f + brightness * 3000.0f * std::exp(-t * 6.0f);
    const float crack = body(noise, cutoff);
    // Such a low cutoff removes most of the noise's level, hence the gain of 4.
    const float low = rumble(noise, 90.0f) * 4.0f;
    s[i] = (crack + low) * Envelope(t, 0.004f, seconds * 0.3f);
  }
  Normalise(s, 0.9f);
  Fade(s);
  return s;
}

// The rotor: a thumping blade pass at a whole number of beats, so the loop joins without a seam.
std::vector<float> Rotor() {
  constexpr int Beats = 8;
  constexpr float BeatRate = 16.0f;  // blade passes per second
  // 8 beats at 16 per second last half a second, or 11025 samples.
  const std::size_t length = static_cast<std::size_t>(Beats / BeatRate * SampleRate);
  std::vector<float> s(length);
  Random random(11);
  // A noise table that itself repeats every `length` samples keeps the loop seamless.
  std::vector<float> noise(length);
  for (float& v : noise) v = random.Uniform(-1, 1);
  LowPass filter;
  // Warm the filter up over one pass so its state at the start matches its state at the end.
  for (int pass = 0; pass < 2; ++pass) {
    // Both passes read the same noise table, but only the second is stored.
    for (std::size_t i = 0; i < length; ++i) {
      const float phase = std::fmod(static_cast<float>(i) * BeatRate / SampleRate, 1.0f);
      const float thump = std::exp(-phase * 9.0f) * std::min(1.0f, phase * 40.0f);  // soft attack, no click
      const float tone = std::sin(2.0f * Pi * 48.0f * i / SampleRate) * 0.3f;  // 24 whole cycles per loop
      const float whoosh = filter(noise[i], 300.0f + 900.0f * thump);
      if (pass == 1) s[i] = thump * (0.8f * whoosh * 3.0f + tone) + 0.15f * whoosh;
    }
  }
  // There is no Fade here: ramps to zero at the ends would be heard as a gap at every turn of the
  // loop.
  Normalise(s, 0.7f);
  return s;
}

std::vector<float> Gunshot() {
  Random random(21);
  std::vector<float> s = Silence(0.16f);
  LowPass filter;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / SampleRate;
    // The cutoff drops from 5300 Hz to about 550 Hz in a tenth of a second, so the bright snap
    // leaves a dull tail.
    const float crack = filter(random.Uniform(-1, 1), 5000.0f * std::exp(-t * 30.0f) + 300.0f);
    const float thud = std::sin(2.0f * Pi * 90.0f * t) * std::exp(-t * 40.0f);
    s[i] = (crack * 2.5f + thud) * Envelope(t, 0.001f, 0.03f);
  }
  Normalise(s, 0.8f);
  Fade(s, 0.002f);
  return s;
}

std::vector<float> Ricochet() {
  Random random(31);
  std::vector<float> s = Silence(0.45f);
  BandPass ring;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / SampleRate;
    const float pitch = 2600.0f * std::exp(-t * 2.2f) + 700.0f;
    const float whine = std::sin(2.0f * Pi * pitch * t) * Envelope(t, 0.005f, 0.12f);
    // The impact is noise ringing at 3200 Hz, gone within a few hundredths of a second, while the
    // whine decays eight times more slowly.
    const float hit = ring(random.Uniform(-1, 1), 3200.0f, 6.0f) * Envelope(t, 0.001f, 0.015f);
    s[i] = whine * 0.6f + hit;
  }
  Normalise(s, 0.7f);
  Fade(s);
  return s;
}

std::vector<float> RocketLaunch() {
  Random random(41);
  std::vector<float> s = Silence(0.9f);
  BandPass hiss;
  LowPass roar;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / SampleRate;
    const float noise = random.Uniform(-1, 1);
    // The hiss climbs from 600 Hz to about 2580 Hz over the 0.9 seconds, which stays below
    // BandPass's 4410 Hz cap.
    const float centre = 600.0f + 2200.0f * t;
    s[i] = (hiss(noise, centre, 2.0f) * 1.5f + roar(noise, 250.0f) * 2.0f) * Envelope(t, 0.02f, 0.3f);
  }
  Normalise(s, 0.8f);
  Fade(s);
  return s;
}

std::vector<float> Falling() {
  // A falling whistle over the dying rotor.
  std::vector<float> s = Silence(2.5f);
  Random random(51);
  LowPass wind;
  float phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / SampleRate;
    const float pitch = 1400.0f * std::exp(-t * 0.9f) + 180.0f;
    // Adding up small phase steps keeps the sine continuous while its pitch slides from 1580 Hz to
    // about 330 Hz.
    phase += 2.0f * Pi * pitch / SampleRate;
    const float rotorRate = 14.0f * std::exp(-t * 0.7f) + 2.0f;
    const float thump = std::exp(-std::fmod(t * rotorRate, 1.0f) * 7.0f);
    s[i] = std::sin(phase) * 0.35f * Envelope(t, 0.05f, 1.5f) +
           wind(random.Uniform(-1, 1), 400.0f) * thump * 2.0f;
  }
  Normalise(s, 0.75f);
  Fade(s, 0.05f);
  return s;
}

std::vector<float> Hit(float pitch, float seconds, std::uint64_t seed) {
  Random random(seed);
  std::vector<float> s = Silence(seconds);
  BandPass clang;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / SampleRate;
    // The second partial lies at 2.76 times the first. That uneven ratio sounds like struck metal,
    // where a whole multiple would blend into one musical note.
    const float metal =
        std::sin(2.0f * Pi * pitch * t) * 0.5f + std::sin(2.0f * Pi * pitch * 2.76f * t) * 0.3f;
    const float noise = clang(random.Uniform(-1, 1), pitch * 1.5f, 3.0f);
    s[i] = (metal + noise) * Envelope(t, 0.001f, seconds * 0.25f);
  }
  Normalise(s, 0.75f);
  Fade(s);
  return s;
}

// A short sequence of tones with soft attacks: the shop and interface sounds.
std::vector<float> Chime(const std::vector<std::pair<float, float>>& notes, float noteSeconds, float square) {
  // The extra 0.15 seconds lets the last note ring out. Three notes of 0.09 seconds make 0.42
  // seconds.
  std::vector<float> s = Silence(noteSeconds * notes.size() + 0.15f);
  for (std::size_t n = 0; n < notes.size(); ++n) {
    const std::size_t start = static_cast<std::size_t>(n * noteSeconds * SampleRate);
    // Each note runs to the end of the buffer and is added to what is there, so notes overlap
    // instead of cutting each other off.
    for (std::size_t i = start; i < s.size(); ++i) {
      const float t = static_cast<float>(i - start) / SampleRate;
      const float f = notes[n].first;
      const float sine = std::sin(2.0f * Pi * f * t);
      // `square` mixes from a pure sine at 0 to a square wave of half height at 1.
      const float tone = (1.0f - square) * sine + square * (sine >= 0 ? 0.5f : -0.5f);
      s[i] += tone * notes[n].second * Envelope(t, 0.004f, noteSeconds * 0.8f);
    }
  }
  Normalise(s, 0.6f);
  Fade(s);
  return s;
}

}  // namespace

std::string EncodeWave(const std::vector<float>& samples, int sampleRate) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  FileWriter out;
  out.Reserve(44 + dataBytes);
  out.Bytes("RIFF", 4);
  // The RIFF size leaves out its own 8 leading bytes. 3528 samples give 7056 data bytes, 7092 here
  // and a file of 7100.
  out.U32(36 + dataBytes);
  out.Bytes("WAVEfmt ", 8);
  out.U32(16);
  out.U16(1);  // PCM
  out.U16(1);  // mono
  out.U32(static_cast<std::uint32_t>(sampleRate));
  // Bytes per second: one channel of two bytes per sample. It must agree with the block size of 2
  // and the 16 bits written next.
  out.U32(static_cast<std::uint32_t>(sampleRate) * 2);
  out.U16(2);
  out.U16(16);
  out.Bytes("data", 4);
  out.U32(dataBytes);
  for (float v : samples) {
    // Clamping first keeps an overshoot from wrapping to the opposite sign in the 16-bit cast.
    // Full scale is symmetric, from -32767 to 32767.
    const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    out.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
  }
  return out.Take();
}

// Designs are shared where only the parameters differ: at brightness 0.3 the ghit.sfx blast opens
// at 1100 Hz, while boom.sfx opens at 3200 Hz. Fixed seeds make repeated calls give the same
// samples.
std::vector<SoundFile> MakeSounds() {
  return {
      {"chopper.sfx", Rotor()},
      {"shoot.sfx", Gunshot()},
      {"rico.sfx", Ricochet()},
      {"rocket.sfx", RocketLaunch()},
      {"down.sfx", Falling()},
      {"boom.sfx", Explosion(1.6f, 1.0f, 61)},
      {"mblast.sfx", Explosion(0.9f, 0.6f, 71)},
      {"hit.sfx", Hit(1900.0f, 0.18f, 81)},
      {"ghit.sfx", Explosion(1.2f, 0.3f, 91)},
      {"ahit.sfx", Hit(620.0f, 0.5f, 101)},
      {"buy.sfx", Chime({{784.0f, 1.0f}, {1047.0f, 1.0f}, {1319.0f, 0.9f}}, 0.09f, 0.2f)},
      {"out.sfx", Chime({{220.0f, 1.0f}, {185.0f, 1.0f}}, 0.18f, 0.8f)},
      {"click.sfx", Chime({{1760.0f, 1.0f}}, 0.03f, 0.0f)},
      {"select.sfx", Chime({{988.0f, 1.0f}, {1480.0f, 0.8f}}, 0.05f, 0.3f)},
  };
}

}  // namespace assetgen
