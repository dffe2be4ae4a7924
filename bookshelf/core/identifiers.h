/// Process-wide identifiers. Any thread may use them.
#pragma once

#include <QString>

namespace bs {

/// Marks a record that has no identifier yet.
inline constexpr QLatin1String invalidId("__INVALID__ID__", 15);

/// 1, 2, 3 and so on.
quint32 nextRequestId();

/// The user whom the host has named to the engine; empty for none.
QString engineUserId();
void setEngineUserId(const QString& id);

} // namespace bs
