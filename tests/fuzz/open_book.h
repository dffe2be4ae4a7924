/// What the targets that load a book do with it once it is open, as a reader's view would.
#pragma once

#include <ust/navigation.h>
#include <ust/renderer.h>
#include <ust/stream.h>
#include <ust/text_settings.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace fuzz {

/// Lays the open book out and writes each page that the layout asks for to `file`.
inline void writePages(const std::string& file) {
    static std::vector<std::string> pageIds;
    ust_reader_renderer_setOnLoadResource([](const char* id) { pageIds.emplace_back(id); });
    ust_reader_textSettings_setLayout(0, false, "[Javascript]");
    for (const std::string& id : std::exchange(pageIds, {})) {
        const int stream = ust_stream_newWriteFileStream(file.c_str());
        ust_reader_renderer_writeGUID(id.c_str(), stream);
        ust_stream_destroyStream(stream);
    }
}

/// Steps a few times forward and then back by each of the modes.
inline void stepBothWays(std::initializer_list<int> modes) {
    constexpr int mostSteps = 20;
    for (const int mode : modes) {
        for (const auto step : {ust_reader_navigation_nextOfMode, ust_reader_navigation_prevOfMode}) {
            for (int count = 0; count < mostSteps && step(mode);)
                ++count;
        }
    }
}

} // namespace fuzz
