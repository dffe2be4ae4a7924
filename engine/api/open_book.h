/// How a flat function reaches the open book.
#pragma once

#include "api/guard.h"
#include "document/conductor.h"

namespace ust {

/// What the host is told for an index that is not there.
inline constexpr unsigned noIndex = -1;

/// Calls `action(engine)`, and answers with the fallback when no book is open.
template <class Result, class Action>
Result withOpenBook(Result fallback, Action action) {
    return guarded(fallback, [&]() -> Result {
        const auto engine = Conductor::instance().engine();
        return engine ? action(*engine) : fallback;
    });
}

inline Conductor& reader() {
    return Conductor::instance();
}

/// The class behind one of ust_reader_playback_SkipItems.
inline std::optional<Event::Class> classOfSkipItem(unsigned item) {
    using enum Event::Class;
    constexpr Event::Class classes[] = {PageNumber, Sidebar, ProducersNote, Note, Image, Other};
    return item < std::size(classes) ? std::optional(classes[item]) : std::nullopt;
}

} // namespace ust
