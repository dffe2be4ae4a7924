/// The list formats of a DOCX package, read once for a load, and the numbers that Word gives a document's list items.
#pragma once

#include "foundation/xml_parser.h"
#include "office/docx_styles.h"

#include <map>
#include <set>
#include <string_view>

namespace ust {

/// How a paragraph stands in a list.
struct DocxListFacts {
    std::string numId;
    int level = 0;
    /// "ul" for bullets, "ol" for numbers.
    std::string_view listTag;
    /// The item's number, counted through the whole document.
    int number = 1;
    /// What the word processor shows before the item's text, such as "1.2.1. ", "Step 5: " or "• ".
    std::string label;
};

class DocxNumbering {
public:
    struct Level {
        std::string format;
        /// The pattern of a custom format.
        std::string customFormat;
        std::string start;
        /// What the number is made of, such as "%1.%2." or a bullet; none when the level does not say.
        std::optional<std::string> text;
        /// The font of the number, which gives a bullet its character.
        std::string font;
        /// Every number in the text written as decimal.
        bool isLegal = false;
        /// What stands between the number and the text: "tab", "space" or "nothing".
        std::string suffix = "tab";
        /// The paragraph style that the level belongs to.
        std::string styleId;
        /// The one-based level whose use restarts this one; 0 for never, nothing for any shallower level.
        std::optional<int> restartAfter;
        /// The instance starts the count again where it is first used.
        bool startsAgain = false;
    };
    /// By the level's index, as written.
    using Levels = std::map<std::string, Level>;
    struct Instance {
        /// Instances of one abstract numbering count together.
        std::string abstractId;
        Levels levels;
    };

    /// A missing or damaged part gives what could be read of it, and says how much that was. The styles give the
    /// levels of numberings that follow a list style.
    explicit DocxNumbering(const StreamPtr& part, const WordStyles* styles = nullptr, XML::Parsed* outcome = nullptr);

    /// Null when there is none.
    const Instance* findInstance(const std::string& numId) const;
    /// The level of the instance that belongs to the paragraph style; empty when none does.
    std::string findStyleLevel(const std::string& numId, const std::string& styleId) const;

private:
    void linkStyles(const std::map<std::string, std::string>& styleLinks, const WordStyles& styles);

    std::map<std::string, Instance> instances_;
};

/// Numbers a document's list paragraphs in document order, as Word does: instances of one abstract numbering share
/// their count, also across other paragraphs between them, unless an instance says it starts again; a deeper level
/// starts again when a shallower one is used. One lives for a load.
class DocxListCounter {
public:
    explicit DocxListCounter(const DocxNumbering& numbering) : numbering_(numbering) {}

    /// Counts the paragraph, also one that is left out of the reading, since Word numbers it. Nothing when the level
    /// is unknown: the paragraph is then no list item.
    std::optional<DocxListFacts> count(const std::string& numId, const std::string& level);

private:
    const DocxNumbering& numbering_;
    /// By abstract numbering, the last number given at each level that has been used since it last started again.
    std::map<std::string, std::map<int, int>> counts_;
    /// The levels of instances that have started again.
    std::set<std::pair<std::string, std::string>> startedAgain_;
    /// A label cut at its bound is told once a load.
    bool toldOfLongLabel_ = false;
};

} // namespace ust
