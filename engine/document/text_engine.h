#pragma once

#include "document/engine.h"

#include <functional>

namespace ust {

/// The texts next to a position within its section, each with its first word, as Engine::getNextEnginePosition and
/// getPrevEnginePosition describe them.
inline DocumentPosition nextTextPosition(const DocumentPosition& from) {
    const SyncItem* start = from.item ? from.item : from.section ? from.section->mainSeq : nullptr;
    return DocumentPosition::atText(from.document, start ? start->findFirst<Text>() : nullptr);
}

inline DocumentPosition previousTextPosition(const DocumentPosition& from) {
    const SyncItem* start = from.item ? from.item : from.section ? from.section->mainSeq : nullptr;
    return DocumentPosition::atText(from.document, start ? start->findLast<Text>(!from.item) : nullptr);
}

/// Moves from text to text and plays nothing.
class TextEngine : public Engine {
public:
    using Engine::Engine;

    DocumentPosition getNextEnginePosition(const DocumentPosition& from) override { return nextTextPosition(from); }
    DocumentPosition getPrevEnginePosition(const DocumentPosition& from) override { return previousTextPosition(from); }
    bool hasTextPositions() const override { return true; }

    /// Calls `visit` for each text that reading stops at, in its order, until it answers false; the walk then gives
    /// false. For whoever must see the texts as a reader meets them, on the calling thread.
    static bool forEachText(const DocumentPtr& document, const std::function<bool(Text&)>& visit);
};

} // namespace ust
