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

/// The book's own language: its first "dc:language", however the name is written. Empty where it names none.
std::string bookLanguage(const Document& document);

/// The tag as BCP 47 writes it, such as "en-US" for "en_us" and "ar" for ISO 639-2's "ara"; one that is no tag
/// stays as it is.
std::string canonicalLanguage(std::string_view tag);

/// The text's own language, or else the book's, in its canonical form.
std::string languageOf(const Document& document, const Text& text);

} // namespace ust
