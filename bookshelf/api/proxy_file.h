/// Reads "proxy.xml", through which an installation routes the engine's requests. Any thread may call it.
#pragma once

#include <QNetworkProxy>

#include <optional>

namespace bs::dll {

struct ProxySettings {
    QNetworkProxy proxy{QNetworkProxy::NoProxy};
    bool ignoreSslErrors = false;
};

/// Nothing for a file that is missing, empty or malformed.
std::optional<ProxySettings> readProxyFile(const QString& path);

} // namespace bs::dll
