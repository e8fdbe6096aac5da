#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <cstdint>
#include <span>

#include "sound/wave_file.hpp"

namespace vertanum::app {

// Plays a WAVE file from memory on the default sound output without waiting for its end. When
// the output does not take the file's own format, the samples are converted to the format it
// prefers. A machine without sound, or a file that is no PCM WAVE, stays silent; nothing is
// reported. Returns true when playing started.
bool PlayWaveFromMemory(std::span<const std::uint8_t> wave);

// The samples of `wave` in `format`: resampled linearly to its rate, a mono sound repeated on
// every channel (several channels mixed for mono), and written in its sample format. Empty for
// a sample format or size that cannot be converted.
QByteArray ConvertWaveSamples(const WaveData& wave, const QAudioFormat& format);

}  // namespace vertanum::app
