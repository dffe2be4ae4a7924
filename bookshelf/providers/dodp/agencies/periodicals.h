/// Converts between the content items of a service and the issues of a periodical.
#pragma once

#include "core/content.h"

namespace bs::dodp {

Content::Issue issueOf(const Content::Book& item, const QDateTime& publicationDate);

/// Only the content id; the download takes the rest from the service.
Content::Book bookToDownload(const Content::Issue& issue);

/// The date at the end of a title such as "Dagbladet fredag 3 maj 2024"; invalid when there is none.
QDateTime dateInSwedishTitle(const QString& title);

} // namespace bs::dodp
