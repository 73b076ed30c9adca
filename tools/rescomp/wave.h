// The library's two sounds, made here rather than kept as recordings: the
// click (WAVE 10000) and the chime (WAVE 10001), as RIFF WAVE files.
#pragma once

#include <optional>
#include <string_view>

#include "bytes.h"

namespace rescomp {

enum class Sound { Click, Chime };

std::optional<Sound> SoundNamed(std::string_view name);  // "click", "chime"

// A RIFF WAVE file: PCM, one channel of 16-bit samples at 22050 Hz.
Bytes SynthesizeSound(Sound sound);

// True for a RIFF WAVE file whose format chunk says PCM and that has a
// data chunk, every chunk inside the file.
bool IsPcmWave(const Bytes& file);

}  // namespace rescomp
