#include "api/proxy_file.h"

#include "core/files.h"

#include <QXmlStreamReader>

namespace bs::dll {
namespace {

ProxySettings settingsOf(const QXmlStreamAttributes& attributes) {
    static const QHash<QString, QNetworkProxy::ProxyType> types = {
        {"socks5", QNetworkProxy::Socks5Proxy},
        {"http", QNetworkProxy::HttpProxy},
        {"httpcaching", QNetworkProxy::HttpCachingProxy},
    };
    const auto text = [&](const char* name) { return attributes.value(QLatin1String(name)).toString(); };
    return {QNetworkProxy(types.value(text("type").toLower(), QNetworkProxy::NoProxy), text("hostname"),
                          text("port").toUShort(), text("user"), text("password")),
            text("ignoreSSLErrors").toLower() == "true"};
}

} // namespace

std::optional<ProxySettings> readProxyFile(const QString& path) {
    QXmlStreamReader reader(qts::readFile(path).value_or(QByteArray()));
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name().toString().toLower() == "proxy")
            return settingsOf(reader.attributes());
    }
    return reader.hasError() ? std::nullopt : std::optional(ProxySettings());
}

} // namespace bs::dll
