#include "core/provider_list.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace bs::ContentProvider {

namespace {

ContentProviderPtr readProvider(const QJsonObject& entry, int regionCode) {
    const QJsonObject info = entry["content_provider_info"].toObject();
    auto provider = ContentProviderPtr::create();
    provider->name = info["name"].toString();
    provider->implementationId = info["iid"].toString();
    provider->type = info["type"].toString();
    provider->url = info["url"].toString();
    provider->contentProviderId = info["cpid"].toString();
    provider->description = info["description"].toString();
    provider->defaultEnabled = info["default_enabled"].toBool();
    provider->regionCode = regionCode;
    readCategory(entry["categories"][0].toObject(), provider->categories, true);
    return provider;
}

QString sortKey(const ContentProviderPtr& provider) {
    return provider->name.toLower().replace(u'é', u'e');
}

} // namespace

std::optional<QList<ContentProviderPtr>> parseProviderList(const QByteArray& json, int regionCode) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray())
        return std::nullopt;
    QList<ContentProviderPtr> providers;
    for (const QJsonValue entry : document.array())
        providers.append(readProvider(entry.toObject(), regionCode));
    std::stable_sort(providers.begin(), providers.end(),
                     [](const auto& one, const auto& other) { return sortKey(one) < sortKey(other); });
    return providers;
}

} // namespace bs::ContentProvider
