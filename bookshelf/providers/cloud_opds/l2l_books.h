/// Reads the books in the answers of the L2L service.
#pragma once

#include "core/provider_types.h"

namespace bs::ContentProvider::Implementations::l2l {

/// A book with one location that has no address yet. Its id is made before the author is known.
Content::Book makeBook(const QString& title, const QString& usi, const QString& mimeType,
                       const QString& contentProviderId);

/// Leaves out works, which cannot be downloaded, and unknown formats.
SearchResult parseSearchResults(const QJsonObject& results, const QString& contentProviderId);

/// Adds the details, with one location for each purchase group. Values from an earlier call are replaced.
void applyDownloadDetails(Content::Book& book, const QJsonObject& details, const QString& siteRoot);

} // namespace bs::ContentProvider::Implementations::l2l
