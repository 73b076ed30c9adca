// The resource compiler's sounds: the made click and chime are PCM RIFF
// WAVE files, and sound sources take made sounds or checked files.
#include <string>

#include "rescomp_support.h"
#include "wave.h"

namespace {

using rescomp::Bytes;
using rescomp_test::ScratchFolder;
using rescomp_test::Text;

// Reads a little-endian number, the byte order of RIFF. at() throws on a buffer that is too short,
// and the casts come before the shifts so that a high byte isn't shifted into the sign of an int.
uint32_t Le32(const Bytes& b, size_t at) {
  return uint32_t(b.at(at)) | (uint32_t(b.at(at + 1)) << 8) | (uint32_t(b.at(at + 2)) << 16) |
         (uint32_t(b.at(at + 3)) << 24);
}
uint32_t Le16(const Bytes& b, size_t at) { return uint32_t(b.at(at)) | (uint32_t(b.at(at + 1)) << 8); }

// The fixed offsets assume the plain 44-byte header. The RIFF size at 4 leaves out its own first 8
// bytes, and the data size at 40 covers what follows the header.
TEST(RescompWave, MadeSoundsArePcmWaveFiles) {
  for (const rescomp::Sound sound : {rescomp::Sound::Click, rescomp::Sound::Chime}) {
    const Bytes wave = rescomp::SynthesizeSound(sound);
    ASSERT_TRUE(rescomp::IsPcmWave(wave));
    EXPECT_EQ(Le32(wave, 4), wave.size() - 8);
    EXPECT_EQ(Le16(wave, 22), 1u);           // channels
    EXPECT_EQ(Le32(wave, 24), 22050u);       // sample rate
    EXPECT_EQ(Le16(wave, 34), 16u);          // bits per sample
    EXPECT_EQ(Le32(wave, 40), wave.size() - 44);
    int peak = 0;
    // The cast to int16_t restores the sign: 0xFFFF is read as 65535 and becomes -1. Without it,
    // quiet negative samples would count as loud ones.
    for (size_t at = 44; at + 1 < wave.size(); at += 2) peak = std::max(peak, std::abs(int(int16_t(Le16(wave, at)))));
    EXPECT_GT(peak, 10000);
    EXPECT_LT(std::abs(int(int16_t(Le16(wave, wave.size() - 2)))), 200);  // it fades out rather than stops
  }
  // Under 1000 bytes means at most 477 samples after the header, about 22 ms at 22050 a second.
  // The chime's bound is a little over 0.2 s.
  EXPECT_LT(rescomp::SynthesizeSound(rescomp::Sound::Click).size(), 1000u);
  EXPECT_GT(rescomp::SynthesizeSound(rescomp::Sound::Chime).size(), 10000u);
}

// Each case starts from a valid click and spoils one thing, except the last, which is just four
// bytes with the wrong mark.
TEST(RescompWave, IsPcmWaveRefusesOtherFiles) {
  Bytes wave = rescomp::SynthesizeSound(rescomp::Sound::Click);
  Bytes cut(wave.begin(), wave.end() - 10);  // the data chunk reaches past the end
  EXPECT_FALSE(rescomp::IsPcmWave(cut));
  Bytes compressed = wave;
  compressed[20] = 2;  // ADPCM
  EXPECT_FALSE(rescomp::IsPcmWave(compressed));
  // The first 36 bytes hold the RIFF header (12) and the format chunk (24), so the cut falls right
  // before the data chunk.
  EXPECT_FALSE(rescomp::IsPcmWave(Bytes(wave.begin(), wave.begin() + 36)));  // no data chunk
  EXPECT_FALSE(rescomp::IsPcmWave(Bytes{'R', 'I', 'F', 'X'}));
}

class RescompWaveSource : public ScratchFolder {};

// sounds.res is never written to disk; its path alone matters, because a file statement is looked
// up in the folder of its source.
TEST_F(RescompWaveSource, SoundsAreMadeOrReadFromFiles) {
  const Bytes chime = rescomp::SynthesizeSound(rescomp::Sound::Chime);
  WriteFile("chime.wav", Text(chime));
  WriteFile("notes.txt", "not a sound");
  const std::string source =
      "resource WAVE - 10000\n  sound click\nend\nresource WAVE - 10001\n  file \"chime.wav\"\nend\n";
  const std::vector<rescomp::Resource> resources = rescomp_test::Compile(source, PathOf("sounds.res"));
  ASSERT_EQ(resources.size(), 2u);
  EXPECT_EQ(resources[0].body, rescomp::SynthesizeSound(rescomp::Sound::Click));
  EXPECT_EQ(resources[1].body, chime);

  const std::string file = PathOf("sounds.res");
  auto errorOf = [&](const std::string& body) {
    try {
      rescomp_test::Compile("resource WAVE - 10000\n" + body + "\nend\n", file);
    } catch (const rescomp::CompileError& error) {
      return std::string(error.what()).substr(file.size());
    }
    return std::string();
  };
  EXPECT_EQ(errorOf("  sound bell"), ":2: the statement is sound click or sound chime");
  EXPECT_EQ(errorOf("  file \"notes.txt\""), ":2: the file is not a PCM RIFF WAVE file");
  // The text behind the last colon gives the reason for the failed read and isn't compared.
  EXPECT_EQ(errorOf("  file \"gone.wav\"").rfind(":2: cannot read " + PathOf("gone.wav") + ": ", 0), 0u);
  EXPECT_EQ(errorOf(""), ":1: this resource's body is one file statement");
}

}  // namespace
