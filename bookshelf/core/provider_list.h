/// Reads the provider list, the JSON document that says which library services there are.
#pragma once

#include "core/content_provider.h"

#include <QList>

namespace bs::ContentProvider {

/// The providers in display order; none when the text is not a JSON array.
QList<ContentProviderPtr> parseProviderList(const QByteArray& json, int regionCode);

} // namespace bs::ContentProvider
