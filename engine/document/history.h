/// The three places that the reader can return to in the open book. Safe from any thread.
#pragma once

#include "document/document_position.h"
#include "foundation/serializer.h"

#include <mutex>

namespace ust {

class History {
public:
    struct Places {
        /// Where the reader last jumped to or stopped.
        DocumentPosition current;
        /// Where playing last started or stopped, and the time before that.
        DocumentPosition lastPlay;
        DocumentPosition secondLastPlay;
    };

    Places places() const;
    void clear();

    /// Records a place of play, unless it is the last one or, with `byTime`, within two seconds of it.
    bool addStep(const DocumentPosition& position, bool byTime);
    /// If playing had stopped at the previous current place, that becomes a step first.
    void setCurrent(const DocumentPosition& position, bool byTime, bool playbackStopped);

    bool write(serializer::Writer& out) const;
    /// Applies the records that are whole.
    bool read(serializer::Reader& in, const DocumentPtr& document);

private:
    mutable std::recursive_mutex mutex_;
    Places places_;
    bool playbackStopped_ = false;
};

} // namespace ust
