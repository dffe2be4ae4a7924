/// Headings and pages. A loader gives each its label and link; the document's passes do the rest.
#pragma once

#include "document/sync_item.h"

#include <array>

namespace ust {

/// What the stretch of book under a heading or on a page holds, and where it starts.
struct Meta {
    double audioLength = 0;
    double textPosition = 0;
    double audioPosition = 0;
    /// Fragments included.
    int events = 0;
    int texts = 0;
    int clips = 0;
    /// By TextFragment::Types.
    std::array<int, 5> fragments{};
    /// By Event::Class; counted for headings only.
    std::array<int, 7> classes{};
};

struct Landmark {
    std::string id;
    std::string label;
    /// A file, "#" and an id.
    std::string link;

    /// Its place in the document's list.
    std::size_t index = 0;
    Section* section = nullptr;
    /// Where a jump to it lands. Null only in a book without events.
    Event* item = nullptr;
    /// False when the link led nowhere. Such an entry has no stretch, and steps pass it over.
    bool resolved = false;
    Meta meta;

    /// For a loader that knows the target, and so needs no link to be resolved.
    void pointAt(Event& target) {
        item = &target;
        resolved = true;
    }
};

struct Heading : Landmark {
    enum class Kind { Title = 0, Normal = 1 };
    static constexpr int deepestLevel = 6;

    Heading(std::string headingId, Kind headingKind, int depth, std::string target = {}, std::string text = {})
        : Landmark{std::move(headingId), std::move(text), std::move(target)}, kind(headingKind),
          level(depth < deepestLevel ? depth : deepestLevel) {}

    /// Whether the engine made it, for a book whose text does not start with a heading: a place in the list of
    /// headings, and not a heading of the text.
    bool isGenerated() const { return id == generatedId; }

    static constexpr char generatedId[] = "auto-heading";

    Kind kind;
    int level;
};

struct Page : Landmark {
    explicit Page(std::string pageId, std::string target = {}, std::string text = {})
        : Landmark{std::move(pageId), std::move(text), std::move(target)} {}

    /// Only a PDF's loader gives it a meaning.
    int kind = 0;
    /// Where it begins within a text that begins on a page before, as a printed paragraph that runs on over a page's
    /// end does: the first word on it, where a jump to the page lands. Its stretch begins with its own event.
    TextFragment* start = nullptr;
};

/// The level of an element "h1" to "h6"; 0 for any other.
constexpr int headingLevelOf(std::string_view element) {
    return element.size() == 2 && element[0] == 'h' && element[1] >= '1' && element[1] <= '6' ? element[1] - '0' : 0;
}

} // namespace ust
