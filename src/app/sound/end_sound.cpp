#include "sound/end_sound.hpp"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vertanum::app {
namespace {

// The file's own format, or an invalid one when Qt cannot play its sample size.
QAudioFormat FormatOf(const WaveData& wave) {
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(wave.sample_rate));
    format.setChannelCount(wave.channels);
    if (wave.bits_per_sample == 8) format.setSampleFormat(QAudioFormat::UInt8);
    if (wave.bits_per_sample == 16) format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// One sample of the file, from -1 to 1.
float SampleAt(const WaveData& wave, std::size_t frame, int channel) {
    const std::size_t index = frame * wave.channels + static_cast<std::size_t>(channel);
    if (wave.bits_per_sample == 8)
        return (static_cast<float>(wave.samples[index]) - 128.0f) / 128.0f;
    const auto low = wave.samples[index * 2];
    const auto high = wave.samples[index * 2 + 1];
    const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    return static_cast<float>(value) / 32768.0f;
}

// What one output channel hears of the file at one of its frames.
float ChannelAt(const WaveData& wave, std::size_t frame, int channel, int out_channels) {
    if (out_channels == 1 && wave.channels > 1) {
        float sum = 0;
        for (int c = 0; c < wave.channels; ++c) sum += SampleAt(wave, frame, c);
        return sum / static_cast<float>(wave.channels);
    }
    return SampleAt(wave, frame, std::min(channel, wave.channels - 1));
}

void Put(char* out, QAudioFormat::SampleFormat format, float value) {
    value = std::clamp(value, -1.0f, 1.0f);
    switch (format) {
        case QAudioFormat::UInt8: {
            const auto sample = static_cast<std::uint8_t>(std::lround(value * 127.0f + 128.0f));
            std::memcpy(out, &sample, sizeof sample);
            break;
        }
        case QAudioFormat::Int16: {
            const auto sample = static_cast<std::int16_t>(std::lround(value * 32767.0f));
            std::memcpy(out, &sample, sizeof sample);
            break;
        }
        case QAudioFormat::Int32: {
            const auto sample = static_cast<std::int32_t>(std::lround(value * 2147483520.0f));
            std::memcpy(out, &sample, sizeof sample);
            break;
        }
        case QAudioFormat::Float:
            std::memcpy(out, &value, sizeof value);
            break;
        default:
            break;
    }
}

}  // namespace

QByteArray ConvertWaveSamples(const WaveData& wave, const QAudioFormat& format) {
    const int out_channels = format.channelCount();
    if (wave.channels == 0 || wave.sample_rate == 0 || format.sampleRate() <= 0 ||
        out_channels <= 0 || format.sampleFormat() == QAudioFormat::Unknown ||
        (wave.bits_per_sample != 8 && wave.bits_per_sample != 16)) {
        return {};
    }
    const std::size_t frame_bytes = std::size_t{wave.channels} * (wave.bits_per_sample / 8u);
    const std::size_t frames = wave.samples.size() / frame_bytes;
    if (frames == 0) return {};
    const double step = static_cast<double>(wave.sample_rate) / format.sampleRate();
    const auto out_frames =
        static_cast<std::size_t>(std::floor(static_cast<double>(frames - 1) / step)) + 1;
    const int sample_bytes = format.bytesPerSample();
    QByteArray out(static_cast<qsizetype>(out_frames * out_channels * sample_bytes), '\0');
    char* at = out.data();
    for (std::size_t frame = 0; frame < out_frames; ++frame) {
        const double position = static_cast<double>(frame) * step;
        const auto first = std::min(static_cast<std::size_t>(position), frames - 1);
        const std::size_t second = std::min(first + 1, frames - 1);
        const auto part = static_cast<float>(position - static_cast<double>(first));
        for (int channel = 0; channel < out_channels; ++channel) {
            const float a = ChannelAt(wave, first, channel, out_channels);
            const float b = ChannelAt(wave, second, channel, out_channels);
            Put(at, format.sampleFormat(), a + (b - a) * part);
            at += sample_bytes;
        }
    }
    return out;
}

bool PlayWaveFromMemory(std::span<const std::uint8_t> wave) {
    const auto parsed = ParseWave(wave);
    if (!parsed || parsed->channels == 0) return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    QAudioFormat format = FormatOf(*parsed);
    QByteArray samples;
    if (format.isValid() && device.isFormatSupported(format)) {
        samples = QByteArray(reinterpret_cast<const char*>(parsed->samples.data()),
                             static_cast<qsizetype>(parsed->samples.size()));
    } else {
        format = device.preferredFormat();
        samples = ConvertWaveSamples(*parsed, format);
    }
    if (samples.isEmpty()) return false;

    // The sink and its buffer go away once the sound has been played out.
    auto* sink = new QAudioSink(device, format, QCoreApplication::instance());
    auto* buffer = new QBuffer(sink);
    buffer->setData(samples);
    buffer->open(QIODevice::ReadOnly);
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
        if (state == QAudio::IdleState || state == QAudio::StoppedState) sink->deleteLater();
    });
    sink->start(buffer);
    if (sink->error() != QAudio::NoError) {
        sink->deleteLater();
        return false;
    }
    return true;
}

}  // namespace vertanum::app
