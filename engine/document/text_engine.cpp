#include "document/text_engine.h"

namespace ust {

bool TextEngine::forEachText(const DocumentPtr& document, const std::function<bool(Text&)>& visit) {
    // The walk takes the engine's own steps, so that it meets the texts just as reading does.
    const auto walker = std::make_shared<TextEngine>(document);
    for (bool placed = walker->moveToStart(); placed; placed = walker->stepNext()) {
        if (Text* text = walker->getTextPosition().text(); text && !visit(*text))
            return false;
    }
    return true;
}

} // namespace ust
