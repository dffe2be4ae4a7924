#include "audio/itc.h"
#include "audio/lame_decoder.h"
#include "audio/pcm.h"
#include "foundation/filestream.h"
#include "support/folders.h"
#include "support/goal.h"
#include "support/sound.h"

#include <cstdlib>
#include <random>

#include <sys/resource.h>

namespace {

/// A voice-like tone with breath in it, so that the frames are as full as those of real speech.
std::filesystem::path writeRecording(const test::TempFolder& folder, int minutes) {
    constexpr test::Mp3Format format{44100, 2, 128};
    test::Samples samples = test::synthesise({{120, 20}, {0, 2}, {170, 20}, {140, 18}}, format.sampleRate);
    std::minstd_rand random;
    for (std::int16_t& sample : samples)
        sample += sample ? static_cast<int>(random() % 2000) - 1000 : 0;
    const std::string minute = test::encodeMp3(samples, format);
    std::string whole;
    for (int i = 0; i < minutes; ++i)
        whole += minute;
    return folder.write("recording.mp3", whole);
}

/// Returns false at the end of the file.
bool compressNextBuffer(ust::LameDecoder& decoder, ust::ITC& compressor) {
    test::Samples samples(6144);
    samples.resize(decoder.read(samples.data(), std::ssize(samples) * 2) / 2);
    ust::stereoToMono(samples);
    return !samples.empty() && compressor.apply(decoder.getSamplesPerSecond(), 1, samples, 2);
}

double processorSeconds(int who, const std::function<void()>& work) {
    const auto used = [who] {
        rusage usage;
        getrusage(who, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double before = used();
    work();
    return used() - before;
}

} // namespace

LQ_GOAL(Narration) {
    const test::TempFolder folder;
    const auto file = writeRecording(folder, 60);
    const double baseline = processorSeconds(RUSAGE_CHILDREN, [&] {
        if (std::system(("lame --quiet --decode '" + file.string() + "' /dev/null").c_str()) != 0)
            throw std::runtime_error("lame failed");
    });

    ust::LameDecoder decoder(std::make_shared<ust::filestream>(file));
    ust::ITC compressor;
    double memoryAfterAMinute = 0;
    const double ours = processorSeconds(RUSAGE_SELF, [&] {
        for (decoder.open(); decoder.tellSeconds() < 60 && compressNextBuffer(decoder, compressor);) {
        }
        memoryAfterAMinute = bench::residentBytes();
        while (compressNextBuffer(decoder, compressor)) {
        }
    });
    goal.atMost("processor time at 200 % over that of lame --decode", ours / baseline, 2);
    goal.atMost("MiB gained over an hour of sound", (bench::residentBytes() - memoryAfterAMinute) / (1 << 20), 1);
}
