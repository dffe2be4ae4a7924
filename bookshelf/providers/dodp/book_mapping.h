/// Turns a service's content metadata into the engine's book record.
#pragma once

#include "providers/dodp/protocol/answers.h"

namespace bs::dodp {

/// Fills what `book` lacks from the metadata. The result always has a location; the first is the book's files.
Content::Book bookFromMetadata(const contentMetadata& metadata, Content::Book book);

/// An unknown format stands for itself.
QString formatToMimeType(const QString& format, bool hasText, bool hasAudio);

/// Offers a book that the reading engine can stream as a stream too. False when nothing was added.
bool addStreamingLocation(Content::Book& book);
bool isStreamingLocation(const Content::Location& location);

} // namespace bs::dodp
