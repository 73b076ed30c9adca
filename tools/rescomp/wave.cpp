/*
 * Synthesizes short sounds from decaying sine partials and packs them as RIFF WAVE bytes; a
 * separate check tells whether given bytes form a PCM WAVE file. A Sound picks a constant Voice,
 * Render turns that into samples, and SynthesizeSound writes them behind the header. Numbers are
 * written and read byte by byte, so the host's byte order does not matter.
 */
#include "wave.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace rescomp {
namespace {

constexpr uint32_t kSampleRate = 22050;
constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr size_t kChunkHeader = 8;

// A decaying sum of sine partials: frequency in Hz and relative amplitude.
struct Partial {
  double frequency;
  double amplitude;
};

struct Voice {
  double seconds;
  double decay;   // time constant of the exponential decay, seconds
  double attack;  // linear rise at the start, seconds
  double level;   // peak of the sum, 0..1
  std::vector<Partial> partials;
};

// A short dry tick, the sound of a tap.
const Voice kClick{0.008, 0.0015, 0.0002, 0.7, {{2200, 1.0}, {3700, 0.4}}};
// A bell-like two-note chime, C6 with its fifth and octave.
const Voice kChime{0.4, 0.12, 0.002, 0.6, {{1046.5, 1.0}, {1568.0, 0.5}, {2093.0, 0.25}}};

std::vector<int16_t> Render(const Voice& voice) {
  double total = 0;
  for (const Partial& partial : voice.partials) total += partial.amplitude;
  // The fraction is cut off: 0.008 s gives 176.4, hence 176 samples.
  const size_t count = size_t(voice.seconds * kSampleRate);
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) {
    const double t = double(i) / kSampleRate;
    double value = 0;
    for (const Partial& partial : voice.partials) {
      value += partial.amplitude * std::sin(2 * std::numbers::pi * partial.frequency * t);
    }
    // Three factors: the linear attack, which makes the first sample 0, the exponential decay, and
    // a linear fade over the last tenth, so the sound does not break off abruptly. With 176
    // samples the last one is scaled by 1 / 17.6.
    const double envelope = std::min(1.0, t / voice.attack) * std::exp(-t / voice.decay) *
                            std::min(1.0, double(count - i) / (0.1 * double(count)));
    // Dividing by the summed amplitudes keeps the mix within -1..1, so a level of at most 1 cannot
    // overflow 16 bits.
    samples[i] = int16_t(std::lround(32767 * voice.level * envelope * value / total));
  }
  return samples;
}

class LittleEndianWriter {
 public:
  void U16(uint32_t value) {
    bytes_.push_back(uint8_t(value));
    bytes_.push_back(uint8_t(value >> 8));
  }
  void U32(uint32_t value) {
    U16(value & 0xFFFF);
    U16(value >> 16);
  }
  void Tag(const char (&tag)[5]) { bytes_.insert(bytes_.end(), tag, tag + 4); }
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool HasTag(const Bytes& file, size_t at, std::string_view tag) {
  return file.size() >= at + 4 && std::string_view(reinterpret_cast<const char*>(&file[at]), 4) == tag;
}

}  // namespace

std::optional<Sound> SoundNamed(std::string_view name) {
  if (name == "click") return Sound::Click;
  if (name == "chime") return Sound::Chime;
  return std::nullopt;
}

Bytes SynthesizeSound(Sound sound) {
  const std::vector<int16_t> samples = Render(sound == Sound::Click ? kClick : kChime);
  const uint32_t dataSize = uint32_t(samples.size() * sizeof(int16_t));
  constexpr uint32_t kBlockAlign = kBitsPerSample / 8;
  LittleEndianWriter out;
  out.Tag("RIFF");
  // Counts all that follows this field: 352 data bytes give 4 + 24 + 360 = 388. Samples take two
  // bytes, so the data needs no padding.
  out.U32(4 + (kChunkHeader + 16) + (kChunkHeader + dataSize));
  out.Tag("WAVE");
  out.Tag("fmt ");
  out.U32(16);
  out.U16(kPcmFormat);
  out.U16(1);  // channels
  out.U32(kSampleRate);
  out.U32(kSampleRate * kBlockAlign);
  out.U16(kBlockAlign);
  out.U16(kBitsPerSample);
  out.Tag("data");
  out.U32(dataSize);
  for (const int16_t sample : samples) out.U16(uint16_t(sample));
  return out.Take();
}

bool IsPcmWave(const Bytes& file) {
  if (!HasTag(file, 0, "RIFF") || !HasTag(file, 8, "WAVE")) return false;
  bool pcm = false;
  bool data = false;
  for (size_t at = 12; at + kChunkHeader <= file.size();) {
    const uint32_t size = ReadLe32(&file[at + 4]);
    // The loop condition keeps this subtraction from wrapping.
    if (size > file.size() - at - kChunkHeader) return false;
    if (HasTag(file, at, "fmt ")) pcm = size >= 16 && file[at + 8] == kPcmFormat && file[at + 9] == 0;
    if (HasTag(file, at, "data")) data = true;
    // Chunks start at even offsets: a size of 5 advances 8 + 5 + 1 bytes. A missing pad byte at
    // the end just ends the loop.
    at += kChunkHeader + size + (size & 1);
  }
  return pcm && data;
}

}  // namespace rescomp
