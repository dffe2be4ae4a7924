/// The sink for diagnostic lines, and the masking that keeps secrets out of it.
#pragma once

#include <QString>

#include <functional>

namespace bs {

/// May be empty.
using DebugOutput = std::function<void(const QString&)>;

/// Hides passwords, tokens, session ids, keys and pre-authorised addresses in an address or a JSON, XML or form body.
QString maskSecrets(QString text);

/// A sink that masks each line before `sink` sees it; empty when `sink` is.
DebugOutput masked(DebugOutput sink);

} // namespace bs
