/// Reads the publications of OPDS 2 feeds as books.
#pragma once

#include "core/content.h"

#include <QJsonObject>
#include <QUrl>

#include <optional>

namespace bs::ContentProvider::Implementations {

/// One book for each publication of the feed, or of its first group. A publication without metadata gives an empty
/// book, which keeps the page at its size. Its links are resolved against the feed's address, and those that do not
/// lead to the web are left out.
QVector<Content::Book> parsePublications(const QJsonObject& feed, const QUrl& feedAddress,
                                         const QString& contentProviderId);

/// The category filter of a feed's navigation link: "Z" and the address that it leads to, resolved against the
/// feed's; "Z" alone for a link without an address. None for a link that does not lead to the web.
std::optional<QString> navigationFilter(const QUrl& feedAddress, const QString& href);

/// Whether the body is a feed: a JSON object with publications, groups, navigation or metadata. An empty feed is one.
bool isFeed(const QByteArray& body);

/// Adds the description and the narrator that a publication's own feed carries.
void parsePublicationDetails(Content::Book& book, const QJsonObject& feed);

} // namespace bs::ContentProvider::Implementations
