/// Reads the provider list, the JSON document that says which library services there are.
#pragma once

#include "core/content_provider.h"

#include <QList>

#include <optional>

namespace bs::ContentProvider {

/// The providers in display order; nothing when the text is not a JSON array, which is no provider list.
std::optional<QList<ContentProviderPtr>> parseProviderList(const QByteArray& json, int regionCode);

} // namespace bs::ContentProvider
