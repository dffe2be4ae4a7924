/// The languages that a book declares for itself and for its texts, which the speech engine gives each utterance.
/// Plain functions of a document that is only read, for any thread.
#pragma once

#include "document/document.h"

#include <optional>

namespace ust {

/// The tag with which a language is declared unknown, as an empty "xml:lang" or "lang" does.
inline constexpr char unknownLanguage[] = "und";

/// The language that an element declares with "xml:lang" or else "lang"; nothing where it declares none.
std::optional<std::string> declaredLanguage(const XML::AttributeList& attributes);

/// The language of each open element of a file that is being read: its own, or else the one around it. Each declared
/// language is kept once, by the element that declares it, so that elements nested however deep cost no copy of it.
class OpenLanguages {
public:
    void enter(const XML::AttributeList& attributes);
    void leave();
    /// The innermost element's; empty where none is declared.
    const std::string& current() const { return declared_.empty() ? none_ : declared_.back().language; }
    /// Whether the innermost element, inside the root, declares another language than the one around it.
    bool changesAtInnermost() const;

private:
    struct Declared {
        std::string language;
        /// How many elements were open around the one that declares it.
        std::size_t depth;
    };

    inline static const std::string none_;
    std::vector<Declared> declared_;
    std::size_t depth_ = 0;
};

/// The book's own language: its first "dc:language", however the name is written. Empty where it names none.
std::string bookLanguage(const Document& document);

/// The tag as BCP 47 writes it, such as "en-US" for "en_us" and "ar" for ISO 639-2's "ara"; one that is no tag
/// stays as it is.
std::string canonicalLanguage(std::string_view tag);

/// The text's own language, or else the book's, in its canonical form.
std::string languageOf(const Document& document, const Text& text);

} // namespace ust
