/// Gathers the words of the elements that a phrase reads, as a listener hears them: all the text inside each element,
/// in the order it stands, through every inline element and every element inside that is read by a phrase of its own. A
/// ruby gives its base text, since its readings (rt, rp) are no part of the sentence; styles, scripts, a formula's
/// annotations and the stand-in that the parser puts after a formula give nothing. White space becomes one space, an
/// element that is not inline and a note reference keep the words on their two sides apart, and the words neither start
/// nor end with a space.
///
/// A loader owns one for each file that it reads, hands it every start, text and end of the file in turn, and asks for
/// the words of an element just after its start. It has each element's name in lower case, as the loader needs it too.
#pragma once

#include "document/inline_elements.h"
#include "document/sync_item.h"

#include <optional>

namespace ust {

class ElementWords {
public:
    struct Words {
        Text* text;
        std::string words;
        /// Whether white space stood at the element's end, within it, or the element itself keeps words apart.
        bool endsInSpace = false;
    };

    void onStart(std::string_view lowerName, const XML::AttributeList& attributes);
    void onCharacters(std::string_view characters);
    /// The text that asked for the words of the element that ends, with those words.
    std::optional<Words> onEnd();

    /// Asks for the words of the innermost open element from here on, for this text. An element asked for twice gives
    /// them to the text that asked last.
    void capture(Text& text);
    /// Whether the words of an open element are gathered for this text, as for an element inside another of one id.
    bool isCapturing(const Text& text) const;

private:
    struct Open {
        bool separates;
        bool silent;
    };
    struct Capture {
        Text* text;
        std::size_t depth;
        std::size_t start;
    };

    void append(std::string_view characters);

    std::vector<Open> open_;
    std::size_t silentDepth_ = 0;
    std::vector<Capture> captures_;
    /// What the outermost open capture has gathered; each one inside it holds the end of it.
    std::string gathered_;
};

} // namespace ust
