/*
 * Builds small wave files in memory, sound ones and spoiled ones, and checks which of them the
 * sound player accepts. A Wave describes the file, With changes single fields of a good one, Build
 * turns it into bytes and Play hands these over. The count of played sounds is the second witness:
 * it must rise with each accepted sound and stay put on a refusal. The first fixture runs
 * headless, the second starts the window's backend with an audio driver chosen through the
 * environment.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "machine/syssound.h"
#include "plat/platform.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Wave files store numbers with the low byte first whatever the machine's own order, so 0x1234
// goes out as 34 12.
void Put16(Bytes& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void Put32(Bytes& out, uint32_t value) {
  Put16(out, uint16_t(value));
  Put16(out, uint16_t(value >> 16));
}

// Copies exactly four characters and no terminator, so an identifier must have at least four;
// short ones are filled up with a space, as "fmt " is.
void PutId(Bytes& out, const char* id) { out.insert(out.end(), id, id + 4); }

// The fields of a wave, each of which a case may spoil; the sizes are
// computed from the content unless a case gives its own.
struct Wave {
  const char* riff = "RIFF";
  const char* wave = "WAVE";
  uint16_t tag = 1, channels = 1, bits = 16;
  uint32_t rate = 22050;
  // A negative number means that the value is computed. The fields are 64 bits wide so that a case
  // can ask for 0xFFFFFFFF, which in 32 bits would be the same as -1.
  int64_t byteRate = -1, blockAlign = -1;
  int64_t riffSize = -1, fmtSize = -1, dataSize = -1;
  size_t samples = 64;        // bytes of samples
  bool dataFirst = false;
  bool twoFormats = false;
  bool extraChunk = false;    // an odd-sized "LIST" chunk, padded, before the data
  bool noData = false;
  size_t trailing = 0;        // bytes after the RIFF chunk
};

// Computes the block size and byte rate from the other fields: one channel of 16 bits gives a
// block of 2, and 22050 frames a second give 44100 bytes. A case that sets either one itself makes
// the header contradict itself. A size given below 16 changes only the number written, not the
// bytes that follow.
Bytes Format(const Wave& w) {
  Bytes fmt;
  PutId(fmt, "fmt ");
  Put32(fmt, w.fmtSize >= 0 ? uint32_t(w.fmtSize) : 16);
  Put16(fmt, w.tag);
  Put16(fmt, w.channels);
  Put32(fmt, w.rate);
  const uint32_t block = w.blockAlign >= 0 ? uint32_t(w.blockAlign) : uint32_t(w.channels * w.bits / 8);
  Put32(fmt, w.byteRate >= 0 ? uint32_t(w.byteRate) : w.rate * block);
  Put16(fmt, uint16_t(block));
  Put16(fmt, w.bits);
  // A longer format chunk carries its extra bytes; a hostile size does not.
  if (w.fmtSize > 16 && w.fmtSize < 64) fmt.insert(fmt.end(), size_t(w.fmtSize - 16), 0);
  return fmt;
}

// The default wave takes 108 bytes: 8 for the RIFF header, then 100 that its size field counts,
// namely 4 for "WAVE", 24 for the format chunk, 8 for the data header and 64 of samples.
Bytes Build(const Wave& w) {
  Bytes body;
  PutId(body, w.wave);
  Bytes data;
  PutId(data, "data");
  Put32(data, w.dataSize >= 0 ? uint32_t(w.dataSize) : uint32_t(w.samples));
  for (size_t i = 0; i < w.samples; ++i) data.push_back(uint8_t(i * 37));
  const Bytes fmt = Format(w);
  if (w.dataFirst && !w.noData) body.insert(body.end(), data.begin(), data.end());
  body.insert(body.end(), fmt.begin(), fmt.end());
  if (w.twoFormats) body.insert(body.end(), fmt.begin(), fmt.end());
  if (w.extraChunk) {
    PutId(body, "LIST");
    // The size counts the three letters only; the zero after them is the padding that brings the
    // next chunk to an even offset.
    Put32(body, 3);
    body.insert(body.end(), {'a', 'b', 'c', 0});
  }
  if (!w.dataFirst && !w.noData) body.insert(body.end(), data.begin(), data.end());
  Bytes out;
  PutId(out, w.riff);
  // Taken from the body alone, so trailing bytes lie outside the RIFF chunk.
  Put32(out, w.riffSize >= 0 ? uint32_t(w.riffSize) : uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  out.insert(out.end(), w.trailing, 0x55);
  return out;
}

// Each wave is played from a buffer of exactly its size, so that the
// sanitizers see any read past the end.
bool Play(const Bytes& wave) {
  // An empty wave still gets one byte, so the player sees a valid pointer with size 0; the null
  // pointer is tested on its own.
  const std::unique_ptr<uint8_t[]> exact(new uint8_t[wave.size() ? wave.size() : 1]);
  if (!wave.empty()) std::memcpy(exact.get(), wave.data(), wave.size());
  return SYS_SoundPlayWave(exact.get(), wave.size());
}

class PlatSoundTest : public ::testing::Test {
 protected:
  void SetUp() override { PLAT_InitHeadless(); }
  void TearDown() override { PLAT_Shutdown(); }
};

struct Hostile {
  const char* name;
  Wave wave;
};

// Starts from a good wave, so that a case differs from it only in the fields its lambda sets.
Wave With(void (*change)(Wave&)) {
  Wave wave;
  change(wave);
  return wave;
}

// Related fields are adjusted so that one fault is left. The 24-bit case has 60 bytes, 20 whole
// frames of 3. At rate 2^32-1 the doubled byte rate is 0xFFFFFFFE in 32 bits, so the header still
// agrees with itself. A format size of 0xFFFFFFF8 plus its 8-byte header is 0 in 32-bit
// arithmetic, so a careless bounds check would pass it. The RIFF size of 46 leaves room for 10 of
// the 64 data bytes.
const Hostile kHostile[] = {
    {"not RIFF", With([](Wave& w) { w.riff = "RIFX"; })},
    {"not WAVE", With([](Wave& w) { w.wave = "AVI "; })},
    {"RIFF size past the end", With([](Wave& w) { w.riffSize = 200; })},
    {"RIFF size 2^32-1", With([](Wave& w) { w.riffSize = 0xFFFFFFFF; })},
    {"RIFF size cuts the data", With([](Wave& w) { w.riffSize = 4 + 24 + 8 + 10; w.trailing = 54; })},
    {"data size past the RIFF", With([](Wave& w) { w.dataSize = 65; })},
    {"data size 2^32-1", With([](Wave& w) { w.dataSize = 0xFFFFFFFF; })},
    {"fmt size wraps 32 bits", With([](Wave& w) { w.fmtSize = 0xFFFFFFF8; })},
    {"fmt size too short", With([](Wave& w) { w.fmtSize = 14; })},
    {"zero channels", With([](Wave& w) { w.channels = 0; w.blockAlign = 0; w.byteRate = 0; })},
    {"three channels", With([](Wave& w) { w.channels = 3; })},
    {"24-bit samples", With([](Wave& w) { w.bits = 24; w.samples = 60; })},
    {"zero bits", With([](Wave& w) { w.bits = 0; })},
    {"float samples", With([](Wave& w) { w.tag = 3; })},
    {"compressed (ADPCM)", With([](Wave& w) { w.tag = 2; })},
    {"rate zero", With([](Wave& w) { w.rate = 0; })},
    {"rate 2^32-1", With([](Wave& w) { w.rate = 0xFFFFFFFF; w.byteRate = 0xFFFFFFFE; })},
    {"block size disagrees", With([](Wave& w) { w.blockAlign = 4; })},
    {"byte rate disagrees", With([](Wave& w) { w.byteRate = 1; })},
    {"data before fmt", With([](Wave& w) { w.dataFirst = true; })},
    {"two fmt chunks", With([](Wave& w) { w.twoFormats = true; })},
    {"no data chunk", With([](Wave& w) { w.noData = true; })},
    {"empty data", With([](Wave& w) { w.samples = 0; })},
    {"less than one frame", With([](Wave& w) { w.samples = 1; })},
};

TEST_F(PlatSoundTest, MalformedWavesAreRefusedAndNotPlayed) {
  for (const Hostile& hostile : kHostile) {
    EXPECT_FALSE(Play(Build(hostile.wave))) << hostile.name;
  }
  EXPECT_FALSE(SYS_SoundPlayWave(nullptr, 100));
  EXPECT_EQ(SYS_SoundPlayedCount(), 0u);
}

// Tries each length from 0 to 107 of the 108 bytes; the RIFF size of 100 needs them all.
TEST_F(PlatSoundTest, EveryCutOfAGoodWaveIsRefused) {
  const Bytes good = Build(Wave{});
  for (size_t size = 0; size < good.size(); ++size) {
    EXPECT_FALSE(Play(Bytes(good.begin(), good.begin() + std::ptrdiff_t(size)))) << size << " bytes";
  }
  EXPECT_EQ(SYS_SoundPlayedCount(), 0u);
}

TEST_F(PlatSoundTest, GoodWavesPlayAndAreCounted) {
  const Wave good[] = {
      Wave{},
      With([](Wave& w) { w.bits = 8; w.channels = 2; }),
      With([](Wave& w) { w.channels = 2; w.rate = 44100; }),
      With([](Wave& w) { w.extraChunk = true; }),
      With([](Wave& w) { w.samples = 65; }),  // the odd byte is no whole frame and is left out
      With([](Wave& w) { w.trailing = 7; }),  // bytes after the RIFF chunk are not the sound's
      With([](Wave& w) { w.fmtSize = 18; }),  // a longer fmt (cbSize) is allowed
  };
  uint32_t played = 0;
  for (const Wave& wave : good) {
    EXPECT_TRUE(Play(Build(wave))) << "case " << played;
    EXPECT_EQ(SYS_SoundPlayedCount(), ++played);
  }
  // Shutting down and starting again must reset the count, or the other tests could not expect
  // absolute numbers.
  PLAT_Shutdown();
  PLAT_InitHeadless();
  EXPECT_EQ(SYS_SoundPlayedCount(), 0u) << "a new start counts from 0";
}

TEST_F(PlatSoundTest, EachBeepKindPlaysAndAnUnknownOneIsRefused) {
  for (SysBeep kind : {SYS_BEEP_INFO, SYS_BEEP_ERROR, SYS_BEEP_EXCLAMATION, SYS_BEEP_QUESTION}) {
    EXPECT_TRUE(SYS_SoundBeep(kind)) << kind;
  }
  // One past the four known kinds, and below in the next line one before the first.
  EXPECT_FALSE(SYS_SoundBeep(SysBeep(4)));
  EXPECT_FALSE(SYS_SoundBeep(SysBeep(-1)));
  EXPECT_EQ(SYS_SoundPlayedCount(), 4u);
}

// The window's backend, with SDL's audio driver chosen by the environment:
// one that does not exist stands for a machine without sound (Xvfb, no
// sound server), SDL's dummy driver for a device that plays nothing.
class PlatSdlSoundTest : public ::testing::Test {
 protected:
  // Ends whatever platform is running, so that StartWithAudio can start the window's backend
  // afresh.
  void SetUp() override {
    PLAT_Shutdown();
    char folder[] = "/tmp/plat-sound-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override {
    // The platform goes down before its data folder is removed, and the driver variable is cleared
    // before the headless start that later tests find.
    PLAT_Shutdown();
    unsetenv("SDL_AUDIODRIVER");
    std::filesystem::remove_all(folder_);
    PLAT_InitHeadless();
  }

  // The variable has to be set before the start, as SDL looks at it when it opens its audio.
  // Without --headless the window's backend is used. A failed ASSERT in here returns only from
  // this helper, not from the test.
  void StartWithAudio(const char* driver) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    std::string program = "quillometer", option = "--data", data = folder_;
    char* argv[] = {program.data(), option.data(), data.data(), nullptr};
    ASSERT_EQ(PLAT_Init(3, argv), -1);
    ASSERT_FALSE(PLAT_IsHeadless());
  }

  std::string folder_;
};

// Accepted means well-formed, not heard: good sounds count even though no device exists, and a
// malformed wave is still refused, which leaves the count at 2.
TEST_F(PlatSdlSoundTest, WithoutAnAudioDeviceSoundsAreDroppedSilently) {
  StartWithAudio("no-such-driver");
  EXPECT_TRUE(Play(Build(Wave{})));
  EXPECT_TRUE(SYS_SoundBeep(SYS_BEEP_ERROR));
  EXPECT_FALSE(Play(Build(With([](Wave& w) { w.channels = 0; }))));
  EXPECT_EQ(SYS_SoundPlayedCount(), 2u);
}

// The two waves differ in sample size, channels and rate: 8000 bytes of 8-bit mono last one
// second, and 4000 bytes of 16-bit stereo are 1000 frames at 48000 a second.
TEST_F(PlatSdlSoundTest, ADeviceTakesEveryFormatConvertedToItsOwn) {
  StartWithAudio("dummy");
  EXPECT_TRUE(Play(Build(With([](Wave& w) { w.bits = 8; w.rate = 8000; w.samples = 8000; }))));
  EXPECT_TRUE(Play(Build(With([](Wave& w) { w.channels = 2; w.rate = 48000; w.samples = 4000; }))));
  EXPECT_TRUE(SYS_SoundBeep(SYS_BEEP_QUESTION));
  EXPECT_EQ(SYS_SoundPlayedCount(), 3u);
}

}  // namespace
