/// Makes any text fit for the library's XML files. Any thread may call it.
#pragma once

#include <QString>

namespace bs {

/// For an attribute's value or an element's text. Characters that XML cannot hold are left out, since one of them would
/// make the whole file unreadable.
QString escapeXml(const QString& text);

} // namespace bs
