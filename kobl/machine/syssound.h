// Sounds and the system's beeps. Every call returns at once: the sound plays
// on while the program goes on, and a new one cuts the one still playing.
// Without an audio device (none on the machine, no sound server, a headless
// run) a sound that would play is dropped silently and still counts as
// played.
#pragma once

#include <cstddef>
#include <cstdint>

// Plays a RIFF WAVE of size bytes (a 'WAVE' resource, a file): PCM with
// 8-bit unsigned or 16-bit signed samples, mono or stereo, 1000 to 192000
// samples a second. The bytes are outside input: false, and nothing played,
// for a truncated or malformed wave or another format; nothing is read
// outside them. The bytes may be freed once it returns.
bool SYS_SoundPlayWave(const uint8_t* bytes, size_t size);

enum SysBeep { SYS_BEEP_INFO, SYS_BEEP_ERROR, SYS_BEEP_EXCLAMATION, SYS_BEEP_QUESTION };
// A short tone of its own pitch for each kind; false for an unknown kind.
bool SYS_SoundBeep(SysBeep kind);

// The sounds and beeps played (or dropped for want of a device) since the
// platform started: what tests look at.
uint32_t SYS_SoundPlayedCount();
