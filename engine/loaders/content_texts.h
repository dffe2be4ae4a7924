/// Connects the events that synchronisation files made to the text and audio files that they point into.
#pragma once

#include "document/document.h"

namespace ust {

/// The texts that point into one content document, by the id that they point at.
using TextsById = std::unordered_map<std::string, Text*>;

/// Gives every text the manifest item of its content document, adding those that are missing. Returns the texts by
/// that item's href.
std::map<std::string, TextsById> loadTextManifests(Document& document);

/// Fills the texts of a DAISY 2.02 book from the elements that they point at.
void parseXHTMLTexts(Document& document);

/// Gives each phrase of an XHTML content document the words of its whole element, where its content does not hold just
/// those: the reading model cuts an element at the first element inside it that has a text of its own.
void fillPhraseWords(Document& document, const ManifestItem& content, const TextsById& phrases);

/// Gives every clip the manifest item of its file, adding those that are missing as files of `packageFolder`, and a
/// clip without an end its file's length. The book's times are counted afterwards.
void updateAudioManifest(Document& document, const std::string& packageFolder = {});

/// The item with this href, added with an id and GUID of its own if need be.
const ManifestItem& ensureManifestItem(Document& document, ManifestItem item, const std::string& packageFolder = {});

} // namespace ust
