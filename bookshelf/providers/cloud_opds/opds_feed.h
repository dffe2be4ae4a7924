/// Reads the publications of OPDS 2 feeds as books.
#pragma once

#include "core/content.h"

#include <QJsonObject>

namespace bs::ContentProvider::Implementations {

/// One book for each publication of the feed, or of its first group. A publication without metadata gives an empty
/// book, which keeps the page at its size.
QVector<Content::Book> parsePublications(const QJsonObject& feed, const QString& baseUrl,
                                         const QString& contentProviderId);

/// Whether the body is a feed: a JSON object with publications, groups, navigation or metadata. An empty feed is one.
bool isFeed(const QByteArray& body);

/// Adds the description and the narrator that a publication's own feed carries.
void parsePublicationDetails(Content::Book& book, const QJsonObject& feed);

} // namespace bs::ContentProvider::Implementations
