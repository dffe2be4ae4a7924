/// What follows from a book's record: which location to use, its size, its kind and its rows of information. Any thread
/// may ask. The locations are null when there is none.
#pragma once

#include "library/records.h"

namespace lq {

/// The first with the most preferred format.
const Location* getPrioLocation(const Book& book);
/// On this device, preferring one that is not streamed.
const Location* getLocalLocation(const Book& book);
const Location* getNextOnlineLocation(const Book& book);
/// One to download in place of a streamed one.
const Location* getLocationNonVUV(const Book& book);
/// The local location, or else the preferred one.
const Location* shownLocation(const Book& book);

bool isLocalOnlyBook(const Book& book);
/// Whether the book's copy on this computer is gone: it has a file here, and none of its files is there.
bool isMissingItsFile(const Book& book);
bool isBookSupported(const Book& book);
unsigned evaluateBookSize(const Book& book);
/// "text", "audio" or "text+audio"; empty without a location.
std::string_view hasTextOrAudio(const Book& book);
/// The icon that stands in for a cover.
std::string getCoverImgName(const Book& book);

/// Labels and values for the reader. `libraryName` may be empty.
NamedValues getGuiMetaNVPsForBook(const Book& book, const std::string& libraryName);

/// Escapes what may not stand in an http or https address, and leaves what is already escaped.
std::string urlEncode(const std::string& url);

} // namespace lq
