// Sounds: the RIFF WAVE check that every sound passes before a backend
// plays it, the system beeps synthesised as waves, and the count of what
// was played.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "plat/backend.h"

namespace {

uint32_t g_played = 0;

constexpr uint16_t kFormatPcm = 1;
constexpr uint32_t kLowestRate = 1000, kHighestRate = 192000;
constexpr size_t kChunkHeader = 8;

uint16_t Le16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }
uint32_t Le32(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24; }

bool IsId(const uint8_t* at, const char* id) { return std::memcmp(at, id, 4) == 0; }

struct Format {
  bool seen = false;
  uint16_t channels = 0, bitsPerSample = 0, blockAlign = 0;
  uint32_t sampleRate = 0;
};

// The "fmt " chunk of a PCM wave the backends can play, with a byte rate
// and block size that agree with it.
bool ReadFormat(const uint8_t* body, uint32_t size, Format* format) {
  if (format->seen || size < 16) return false;
  const uint16_t tag = Le16(body), channels = Le16(body + 2), blockAlign = Le16(body + 12), bits = Le16(body + 14);
  const uint32_t rate = Le32(body + 4), byteRate = Le32(body + 8);
  if (tag != kFormatPcm || (channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return false;
  if (rate < kLowestRate || rate > kHighestRate) return false;
  if (blockAlign != channels * bits / 8 || byteRate != rate * blockAlign) return false;
  *format = {true, channels, bits, blockAlign, rate};
  return true;
}

// Synthesised beeps: 16-bit mono at this rate, each a sine with a short
// rise and fall so that it does not click.
constexpr uint32_t kBeepRate = 22050;
constexpr double kBeepAmplitude = 0.3 * 32767;
constexpr uint32_t kFadeFrames = kBeepRate / 200;

struct BeepTone {
  double hertz;
  uint32_t milliseconds;
};

// Information and question rise in pitch, exclamation sits between, and the
// error is low and longer, so each is told apart by ear.
constexpr std::array<BeepTone, 4> kBeepTones = {{
    {880.0, 120},   // PLAT_BEEP_INFO
    {220.0, 250},   // PLAT_BEEP_ERROR
    {587.0, 180},   // PLAT_BEEP_EXCLAMATION
    {1175.0, 120},  // PLAT_BEEP_QUESTION
}};

void PutLe16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
  PutLe16(out, uint16_t(value));
  PutLe16(out, uint16_t(value >> 16));
}

void PutId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

std::vector<uint8_t> BeepWave(const BeepTone& tone) {
  const uint32_t frames = kBeepRate * tone.milliseconds / 1000;
  std::vector<uint8_t> wave;
  PutId(wave, "RIFF");
  PutLe32(wave, 36 + frames * 2);
  PutId(wave, "WAVE");
  PutId(wave, "fmt ");
  PutLe32(wave, 16);
  PutLe16(wave, kFormatPcm);
  PutLe16(wave, 1);
  PutLe32(wave, kBeepRate);
  PutLe32(wave, kBeepRate * 2);
  PutLe16(wave, 2);
  PutLe16(wave, 16);
  PutId(wave, "data");
  PutLe32(wave, frames * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    const double envelope = std::min({1.0, double(i) / kFadeFrames, double(frames - i) / kFadeFrames});
    const double sample = kBeepAmplitude * envelope * std::sin(2 * std::numbers::pi * tone.hertz * i / kBeepRate);
    PutLe16(wave, uint16_t(int16_t(std::lround(sample))));
  }
  return wave;
}

}  // namespace

bool PLAT_WaveParse(const uint8_t* bytes, size_t size, PlatWave* out) {
  if (!bytes || size < 12 || !IsId(bytes, "RIFF") || !IsId(bytes + 8, "WAVE")) return false;
  // Sizes are read as 64-bit numbers, so that none near 2^32 wraps past a check.
  const uint64_t riffEnd = kChunkHeader + uint64_t(Le32(bytes + 4));
  if (riffEnd > size) return false;
  Format format;
  for (uint64_t at = 12; at + kChunkHeader <= riffEnd;) {
    const uint8_t* chunk = bytes + at;
    const uint32_t chunkSize = Le32(chunk + 4);
    const uint64_t bodyEnd = at + kChunkHeader + chunkSize;
    if (bodyEnd > riffEnd) return false;
    if (IsId(chunk, "fmt ")) {
      if (!ReadFormat(chunk + kChunkHeader, chunkSize, &format)) return false;
    } else if (IsId(chunk, "data")) {
      if (!format.seen) return false;
      const size_t whole = chunkSize - chunkSize % format.blockAlign;
      if (whole == 0) return false;
      *out = {chunk + kChunkHeader, whole, format.channels, format.bitsPerSample, format.sampleRate};
      return true;
    }
    // Chunks are padded to an even size.
    at = bodyEnd + (chunkSize & 1);
  }
  return false;
}

bool PLAT_SoundPlayWave(const uint8_t* bytes, size_t size) {
  PlatWave wave;
  if (!PLAT_WaveParse(bytes, size, &wave)) return false;
  PLAT_Backend().soundPlay(wave);
  ++g_played;
  return true;
}

bool PLAT_SoundBeep(PlatBeep kind) {
  if (size_t(kind) >= kBeepTones.size()) return false;
  // Made once per kind: a beep costs no synthesis after the first.
  static std::array<std::vector<uint8_t>, kBeepTones.size()> waves;
  std::vector<uint8_t>& wave = waves[size_t(kind)];
  if (wave.empty()) wave = BeepWave(kBeepTones[size_t(kind)]);
  return PLAT_SoundPlayWave(wave.data(), wave.size());
}

uint32_t PLAT_SoundPlayedCount() { return g_played; }

void PLAT_SoundReset() { g_played = 0; }
