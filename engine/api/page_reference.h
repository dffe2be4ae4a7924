#pragma once

#include "document/engine.h"

namespace ust {

/// How a page names a place in the book.
struct PageReference {
    /// An element's id, or an item's.
    std::string id;
    /// A section's id or a content document's href. May be empty.
    std::string section;
    /// A fragment's id, or `offsetPrefix` and a number of characters into the text. May be empty.
    std::string fragment;

    static constexpr std::string_view offsetPrefix = "paragraphOffset#";

    /// The place, taking the section at its word.
    DocumentPosition resolveDirectly(Engine& engine) const;
    /// The place, looked for near the engine's position and then in the whole book.
    DocumentPosition resolveBySearch(Engine& engine) const;
};

} // namespace ust
