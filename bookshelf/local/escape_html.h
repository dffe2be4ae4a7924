/// Prepares plain text for a generated page. Any thread may call it.
#pragma once

#include <QString>

namespace bs {

/// Escapes all markup but "<p>" and "</p>", and simplifies the em dash and two typographic quotation marks.
QString escapeHtml(QString text);

} // namespace bs
