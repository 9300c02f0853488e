// Music composition. A piece is a number of 8-bar phrases over one chord progression; the layers
// come in phrase by phrase (pad and bass, then drums, then the arpeggio, then the melody) and drop
// back before the loop point, so the end leads into the start. Notes that ring past the end are
// folded onto the start, which makes the loop seamless.
#include "tools/assetgen/music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace assetgen {

namespace {

constexpr double Pi = 3.14159265358979323846;

enum class Wave { Sine, Triangle, Saw, Square };

struct Mood {
  const char* name;
  double tempo;               // beats per minute
  int root;                   // MIDI note of the key's tonic
  std::array<int, 7> scale;   // semitones of the seven steps
  std::array<int, 8> chords;  // scale step of each bar's chord, one 8-bar phrase
  Wave pad, bass, lead;
  int bassPattern;    // 0 whole notes, 1 pumping eighths, 2 syncopated
  int drumStyle;      // 0 none, 1 steady rock, 2 half time, 3 tribal, 4 march
  double brightness;  // 0..1, opens the pad's filter
  std::uint32_t seed;
};

constexpr std::array<int, 7> Major{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> Minor{0, 2, 3, 5, 7, 8, 10};
constexpr std::array<int, 7> Dorian{0, 2, 3, 5, 7, 9, 10};
constexpr std::array<int, 7> Phrygian{0, 1, 3, 5, 7, 8, 10};
constexpr std::array<int, 7> Mixolydian{0, 2, 4, 5, 7, 9, 10};
constexpr std::array<int, 7> HarmonicMinor{0, 2, 3, 5, 7, 8, 11};

// A small deterministic generator, so a piece never changes between builds.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  double Unit() { return (Next() & 0xFFFFFF) / static_cast<double>(0x1000000); }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint32_t state_;
};

double Frequency(double midi) {
  return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

double Oscillator(Wave wave, double phase) {
  const double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine:
      return std::sin(2 * Pi * p);
    case Wave::Triangle:
      return 4 * std::fabs(p - 0.5) - 1;
    case Wave::Saw:
      return 2 * p - 1;
    case Wave::Square:
      return p < 0.5 ? 0.8 : -0.8;
  }
  return 0;
}

// Linear up to the knee, then bending smoothly towards the ceiling, which it never reaches.
float Limit(double x) {
  constexpr double Knee = 0.6, Ceiling = 0.95;
  const double a = std::fabs(x);
  if (a <= Knee) return static_cast<float>(x);
  const double bent = Knee + (Ceiling - Knee) * std::tanh((a - Knee) / (Ceiling - Knee));
  return static_cast<float>(x < 0 ? -bent : bent);
}

// The integrated level of MusicLoudnessTarget: 400 ms blocks every 100 ms, the mean of the blocks
// above -70 dB, then the mean of those less than 10 dB below that.
double GatedLevel(const std::vector<float>& samples) {
  const auto decibels = [](double meanSquare) { return 10.0 * std::log10(std::max(meanSquare, 1e-20)); };
  const std::size_t block = MusicSampleRate * 4 / 10, hop = block / 4;
  std::vector<double> blocks;
  for (std::size_t at = 0; at + block <= samples.size(); at += hop) {
    double sum = 0;
    for (std::size_t i = at; i < at + block; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    blocks.push_back(sum / static_cast<double>(block));
  }
  const auto meanAbove = [&](double gate) {
    double sum = 0;
    int n = 0;
    for (const double b : blocks) {
      if (decibels(b) > gate) {
        sum += b;
        ++n;
      }
    }
    return n > 0 ? sum / n : 0.0;
  };
  return decibels(meanAbove(decibels(meanAbove(-70.0)) - 10.0));
}

class Piece {
 public:
  Piece(const Mood& mood, int bars)
      : mood_(mood),
        beat_(60.0 / mood.tempo),
        bars_(bars),
        samples_(static_cast<std::size_t>(std::ceil(bars * 4 * 60.0 / mood.tempo * MusicSampleRate)), 0.0f) {}

  double Beat() const { return beat_; }
  int Bars() const { return bars_; }

  // The MIDI note of scale step `step` (any integer; 7 steps make an octave) above the root.
  int Note(int step) const {
    const int octave = static_cast<int>(std::floor(step / 7.0));
    const int within = step - octave * 7;
    return mood_.root + octave * 12 + mood_.scale[static_cast<std::size_t>(within)];
  }

  // A tone from `start` seconds for `length` seconds with attack and release; `cutoff` (0..1) dulls it
  // through a one-pole low pass. Whatever passes the end is folded onto the start.
  void Tone(double start, double length, double midi, Wave wave, double gain, double attack, double release,
            double cutoff = 1.0, double vibrato = 0.0) {
    const double f = Frequency(midi);
    const auto first = static_cast<long>(start * MusicSampleRate);
    const auto count = static_cast<long>((length + release) * MusicSampleRate);
    const double alpha = std::clamp(cutoff, 0.01, 1.0);
    double phase = 0, filtered = 0;
    for (long i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / MusicSampleRate;
      double envelope = t < attack ? t / attack : 1.0;
      if (t > length) envelope *= std::max(0.0, 1.0 - (t - length) / release);
      phase += f * (1.0 + vibrato * std::sin(2 * Pi * 5.0 * t)) / MusicSampleRate;
      filtered += alpha * (Oscillator(wave, phase) - filtered);
      Add(first + i, filtered * envelope * gain);
    }
  }

  // A plucked tone: sharp attack, exponential decay.
  void Pluck(double start, double midi, Wave wave, double gain, double decay, double cutoff) {
    const double f = Frequency(midi);
    const auto first = static_cast<long>(start * MusicSampleRate);
    const auto count = static_cast<long>(decay * 5 * MusicSampleRate);
    double phase = 0, filtered = 0;
    for (long i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / MusicSampleRate;
      const double envelope = std::min(1.0, t / 0.004) * std::exp(-t / decay);
      phase += f / MusicSampleRate;
      filtered += cutoff * (Oscillator(wave, phase) - filtered);
      Add(first + i, filtered * envelope * gain);
    }
  }

  void Kick(double start, double gain) {
    const auto first = static_cast<long>(start * MusicSampleRate);
    double phase = 0;
    for (long i = 0; i < MusicSampleRate / 4; ++i) {
      const double t = static_cast<double>(i) / MusicSampleRate;
      phase += (45.0 + 110.0 * std::exp(-t * 30.0)) / MusicSampleRate;
      Add(first + i, std::sin(2 * Pi * phase) * std::exp(-t * 12.0) * gain);
    }
  }

  void Noise(double start, double gain, double decay, double brightness) {
    const auto first = static_cast<long>(start * MusicSampleRate);
    double low = 0;
    for (long i = 0; i < static_cast<long>(decay * 6 * MusicSampleRate); ++i) {
      const double t = static_cast<double>(i) / MusicSampleRate;
      const double white = noise_.Unit() * 2 - 1;
      low += 0.2 * (white - low);
      const double coloured = brightness * (white - low) + (1 - brightness) * low;
      Add(first + i, coloured * std::exp(-t / decay) * gain);
    }
  }

  void Tom(double start, double midi, double gain) {
    const auto first = static_cast<long>(start * MusicSampleRate);
    double phase = 0;
    for (long i = 0; i < MusicSampleRate / 3; ++i) {
      const double t = static_cast<double>(i) / MusicSampleRate;
      phase += Frequency(midi) * (1.0 + 0.5 * std::exp(-t * 20.0)) / MusicSampleRate;
      Add(first + i, std::sin(2 * Pi * phase) * std::exp(-t * 9.0) * gain);
    }
  }

  // The piece at the common loudness, its rare peaks rounded off by a soft limiter. The limiter takes
  // a little of the level, so the gain is found in a few rounds. Both act sample by sample, so the
  // seamless loop stays seamless.
  std::vector<float> Finish() const {
    std::vector<float> out(samples_.size());
    double gain = 1.0;
    for (int round = 0; round < 6; ++round) {
      for (std::size_t i = 0; i < samples_.size(); ++i) out[i] = Limit(gain * samples_[i]);
      const double level = GatedLevel(out);
      gain *= std::pow(10.0, (MusicLoudnessTarget - level) / 20.0);
      if (std::fabs(MusicLoudnessTarget - level) < 0.02) break;
    }
    for (std::size_t i = 0; i < samples_.size(); ++i) out[i] = Limit(gain * samples_[i]);
    return out;
  }

 private:
  void Add(long index, double value) {
    const auto n = static_cast<long>(samples_.size());
    samples_[static_cast<std::size_t>(((index % n) + n) % n)] += static_cast<float>(value);
  }

  const Mood& mood_;
  double beat_;
  int bars_;
  std::vector<float> samples_;
  Dice noise_{7};
};

// Which layers play in phrase p of n: the build-up, the full middle and the thinning before the loop.
struct Layers {
  bool drums, arpeggio, melody;
};
Layers LayersOf(int phrase, int phrases) {
  if (phrase == 0) return {false, false, false};
  if (phrase == 1) return {true, false, false};
  if (phrase == phrases - 1) return {true, true, false};
  if (phrase == 2) return {true, true, false};
  return {true, phrase % 2 == 1, true};
}

void Drums(Piece& piece, const Mood& mood, double barStart, bool fill) {
  const double b = piece.Beat();
  switch (mood.drumStyle) {
    case 1:  // steady rock: kick on 1 and 3, snare on 2 and 4, eighth hats
      for (int k = 0; k < 4; ++k) {
        if (k % 2 == 0) piece.Kick(barStart + k * b, 0.5);
        if (k % 2 == 1) piece.Noise(barStart + k * b, 0.22, 0.06, 0.6);
      }
      for (int e = 0; e < 8; ++e) piece.Noise(barStart + e * b / 2, 0.05, 0.012, 1.0);
      if (fill) {
        for (int s = 12; s < 16; ++s) piece.Noise(barStart + s * b / 4, 0.12, 0.04, 0.7);
      }
      break;
    case 2:  // half time: a kick on 1, the snare on 3, slow hats
      piece.Kick(barStart, 0.55);
      piece.Kick(barStart + 2.5 * b, 0.3);
      piece.Noise(barStart + 2 * b, 0.25, 0.09, 0.5);
      for (int k = 0; k < 4; ++k) piece.Noise(barStart + k * b, 0.04, 0.02, 1.0);
      break;
    case 3:  // tribal: toms on a 3-3-2 pattern
      for (int s : {0, 3, 6}) piece.Tom(barStart + s * b / 2, 45, 0.4);
      for (int s : {2, 5, 7}) piece.Tom(barStart + s * b / 2, 52, 0.25);
      piece.Kick(barStart, 0.4);
      for (int e = 0; e < 16; ++e) {
        if (e % 3 != 1) piece.Noise(barStart + e * b / 4, 0.03, 0.01, 1.0);
      }
      break;
    case 4:  // march: snare rolls, kick on every beat
      for (int k = 0; k < 4; ++k) piece.Kick(barStart + k * b, 0.45);
      for (int s = 0; s < 16; ++s) {
        if (s % 4 == 2 || (fill && s >= 8) || s == 15) piece.Noise(barStart + s * b / 4, 0.15, 0.05, 0.55);
      }
      for (int e = 0; e < 8; ++e) piece.Noise(barStart + e * b / 2, 0.04, 0.015, 1.0);
      break;
    default:
      break;
  }
}

std::vector<float> Compose(const Mood& mood) {
  // Whole 8-bar phrases, at least the shortest length.
  const double barSeconds = 4 * 60.0 / mood.tempo;
  const int phrases = static_cast<int>(std::ceil(ShortestMusicSeconds / (8 * barSeconds)));
  Piece piece(mood, phrases * 8);
  Dice dice(mood.seed);
  const double b = piece.Beat();

  // A melody of scale steps for the whole phrase, drawn once so it comes back as a theme, with a
  // second answer for the odd phrases.
  std::array<std::array<int, 8>, 2> themes{};
  for (auto& theme : themes) {
    int step = 4 + dice.Below(3);
    for (int& n : theme) {
      step += dice.Below(5) - 2;
      step = std::clamp(step, 2, 11);
      n = step;
    }
  }
  std::array<int, 8> rhythm{};  // notes per bar of the melody: 2, 3 or 4
  for (int& r : rhythm) r = 2 + dice.Below(3);

  for (int phrase = 0; phrase < phrases; ++phrase) {
    const Layers layers = LayersOf(phrase, phrases);
    for (int bar = 0; bar < 8; ++bar) {
      const double start = (phrase * 8 + bar) * 4 * b;
      const int chord = mood.chords[static_cast<std::size_t>(bar)];
      // Pad: the chord's three tones held through the bar.
      for (int voice = 0; voice < 3; ++voice) {
        piece.Tone(start, 4 * b, piece.Note(chord + 2 * voice), mood.pad, 0.07, 0.3, 0.6,
                   0.04 + 0.25 * mood.brightness, 0.003);
      }
      // Bass: the chord's root two octaves down.
      const double bass = piece.Note(chord - 14);
      switch (mood.bassPattern) {
        case 0:
          piece.Tone(start, 3.6 * b, bass, mood.bass, 0.22, 0.02, 0.3, 0.2);
          break;
        case 1:
          for (int e = 0; e < 8; ++e)
            piece.Pluck(start + e * b / 2, bass + (e == 7 ? 12 : 0), mood.bass, 0.2, 0.12, 0.25);
          break;
        default:
          for (double at : {0.0, 1.5, 2.5, 3.0})
            piece.Pluck(start + at * b, bass, mood.bass, 0.24, 0.18, 0.3);
          break;
      }
      if (layers.drums) Drums(piece, mood, start, bar == 7);
      // Arpeggio: chord tones rising and falling in sixteenths, an octave up.
      if (layers.arpeggio) {
        static constexpr int Shape[8] = {0, 2, 4, 7, 9, 7, 4, 2};
        for (int s = 0; s < 16; ++s) {
          piece.Pluck(start + s * b / 4, piece.Note(chord + 7 + Shape[s % 8]), Wave::Triangle, 0.06, 0.08,
                      0.5);
        }
      }
      // Melody: the theme's note for this bar, then neighbours that lean on the chord.
      if (layers.melody) {
        const auto& theme = themes[static_cast<std::size_t>(phrase % 2)];
        const int notes = rhythm[static_cast<std::size_t>(bar)];
        const double length = 4.0 * b / notes;
        for (int n = 0; n < notes; ++n) {
          const int step = theme[static_cast<std::size_t>(bar)] + (n == 0 ? 0 : (n % 2 == 1 ? -1 : 1)) + 7;
          piece.Tone(start + n * length, length * 0.85, piece.Note(step), mood.lead, 0.11, 0.02, 0.15, 0.35,
                     0.006);
        }
      }
    }
  }
  return piece.Finish();
}

// One mood per mission of the campaign, then the title menu's, the shop's and the victory's.
constexpr Mood Moods[] = {
    {"dawn_patrol.flac",
     104,
     55,
     Major,
     {0, 4, 5, 3, 0, 4, 3, 4},
     Wave::Saw,
     Wave::Sine,
     Wave::Square,
     1,
     1,
     0.5,
     11},
    {"grey_harbour.flac",
     112,
     50,
     Minor,
     {0, 5, 2, 6, 0, 5, 3, 4},
     Wave::Saw,
     Wave::Triangle,
     Wave::Saw,
     2,
     1,
     0.3,
     12},
    {"salt_flats.flac",
     96,
     52,
     Phrygian,
     {0, 1, 0, 6, 0, 1, 5, 6},
     Wave::Triangle,
     Wave::Sine,
     Wave::Triangle,
     2,
     2,
     0.4,
     13},
    {"white_silence.flac",
     84,
     57,
     Minor,
     {0, 5, 3, 4, 0, 5, 6, 4},
     Wave::Sine,
     Wave::Sine,
     Wave::Triangle,
     0,
     2,
     0.2,
     14},
    {"green_hell.flac",
     120,
     50,
     Dorian,
     {0, 3, 0, 3, 6, 3, 4, 3},
     Wave::Saw,
     Wave::Square,
     Wave::Square,
     2,
     3,
     0.35,
     15},
    {"red_canyon.flac",
     126,
     52,
     Mixolydian,
     {0, 6, 3, 0, 0, 6, 4, 3},
     Wave::Saw,
     Wave::Saw,
     Wave::Square,
     1,
     1,
     0.6,
     16},
    {"storm_front.flac",
     132,
     53,
     Minor,
     {0, 0, 5, 5, 3, 3, 4, 4},
     Wave::Saw,
     Wave::Square,
     Wave::Saw,
     1,
     4,
     0.45,
     17},
    {"iron_crown.flac",
     116,
     48,
     HarmonicMinor,
     {0, 5, 3, 4, 0, 5, 1, 4},
     Wave::Saw,
     Wave::Saw,
     Wave::Saw,
     2,
     4,
     0.5,
     18},
    {"title.flac", 100, 50, Major, {0, 5, 3, 4, 0, 5, 3, 4}, Wave::Saw, Wave::Saw, Wave::Saw, 1, 4, 0.55, 21},
    {"armoury.flac",
     92,
     45,
     Dorian,
     {0, 3, 0, 3, 0, 3, 4, 3},
     Wave::Triangle,
     Wave::Sine,
     Wave::Triangle,
     2,
     2,
     0.3,
     22},
    {"victory.flac",
     120,
     55,
     Major,
     {0, 3, 4, 0, 5, 3, 4, 4},
     Wave::Saw,
     Wave::Saw,
     Wave::Square,
     1,
     1,
     0.65,
     23},
};

}  // namespace

std::vector<MusicFile> MakeMusic() {
  std::vector<MusicFile> music;
  for (const Mood& mood : Moods) music.push_back({mood.name, Compose(mood)});
  return music;
}

}  // namespace assetgen
