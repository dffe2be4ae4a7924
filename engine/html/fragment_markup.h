/// The writers that all page generators share.
#pragma once

#include "document/document.h"
#include "html/markup.h"
#include "html/safe_markup.h"

#include <optional>
#include <string_view>

namespace ust {

/// Writes a text as paragraph elements named `tag`, sentence spans and, if asked, word spans, under the ids by which
/// the page highlights them. False, with nothing written, for a text without fragments.
bool applyFragments(std::string_view tag, const Text& text, Markup& page, bool markWords);
/// The same for the text's paragraphs from `from` up to `to`, where null is its start and its end.
bool applyFragments(std::string_view tag, const Text& text, Markup& page, bool markWords, const TextFragment* from,
                    const TextFragment* to);

/// Writes the words that speech reads for a picture, the text's or else `withoutText`, which the reader may choose to
/// see. They follow the picture.
void writeSpokenWords(Markup& page, const Text* text, std::string_view withoutText, bool markWords);

/// Writes the attribute `name` with the book's file as a "data:" URI, under the manifest's media type unless
/// `mediaType` is given. A page carries a file once: where it shows the file again, the attribute is empty and names
/// the first, from which the page script fills it. A file past the page's budget, or a picture past the pixel budget,
/// is left out, without the attribute, and the result is false. While a page is only measured, no more than a header is
/// read.
bool writeEmbedded(Markup& page, Document& document, std::string_view name, const std::string& path,
                   std::string_view mediaType = {});

/// The same for an address that stands in one of the book's files. A picture that is given inline stays as it is.
bool writePicture(Markup& page, Document& document, std::string_view name, const std::string& referrer,
                  const std::string& address);

/// Writes an "img" of the file, its start tag closed by `end`. A picture that is left out is told in its place, with
/// its description, in words that the reader sees and a screen reader reads. A picture that its book gives no
/// description at all has no "alt", which the page script reads as such: an empty one is a picture not to be read.
void writeImage(Markup& page, Document& document, std::optional<std::string_view> description, const std::string& path,
                std::string_view mediaType = {}, std::string_view end = ">");

/// The same for an address that stands in one of the book's files, or a picture given inline.
void writeImageAt(Markup& page, Document& document, std::optional<std::string_view> description,
                  const std::string& referrer, const std::string& address, std::string_view end = ">");

/// Writes, for a link that holds no words, what a reader knows the place it leads to by: the heading that begins there,
/// or else the first words there, those of its first sentence as it is read. The page script names the link by them
/// where it holds nothing else to be named by, neither words nor a picture.
void writeWhereLinkLeads(Markup& page, const Document& document, const SyncItem& target);

/// Writes a link's "href": where it leads, as the book gave it, which a screen reader lists the link by. The page never
/// follows it: the page script and the program do what following a link means, and the view goes nowhere of itself.
/// A link that leads nowhere is given the address of no place.
void writeLinkAddress(Markup& page, std::string_view address);

/// ` dir="rtl" `, or nothing for a text without a direction.
std::string makeDirAttribute(const Text& text);

/// The harmless attributes of an element, each with a space on either side, and changed as `onPage` says.
std::string makeAttributeText(const Text& text, const AttributeValueOnPage& onPage);

} // namespace ust
