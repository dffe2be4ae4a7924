#include "core/deployment.h"

#include "core/file_names.h"

#include <QCryptographicHash>
#include <QHash>
#include <QUrl>
#include <QtEndian>

#include <mutex>

namespace bs::Deployment {

namespace {

/// Passwords that were remembered under one seed cannot be read under another.
constexpr char defaultCipherSeed[] = "0x4c756d656e517531";

struct Values {
    std::mutex mutex;
    QHash<QString, QString> byKey;
};

Values& values() {
    static Values instance;
    return instance;
}

} // namespace

void setValue(const QString& key, const QString& value) {
    const std::scoped_lock lock(values().mutex);
    values().byKey.insert(key, value);
}

QString value(const QString& key, const QString& defaultValue) {
    const std::scoped_lock lock(values().mutex);
    const QString found = values().byKey.value(key);
    return found.isEmpty() ? defaultValue : found;
}

QString serviceBaseUrl() {
    const QString address = value(serviceUrl);
    const QString scheme = QUrl(address).scheme();
    const QString plain = value(allowPlainHttp);
    const bool allowed = scheme == "https" || (scheme == "http" && (plain == "true" || plain == "1"));
    return allowed ? qts::addTrailingSlash(address) : QString();
}

quint64 cipherKey() {
    const QString seed = value(cipherSeed, defaultCipherSeed);
    bool isNumber = false;
    const quint64 number = seed.toULongLong(&isNumber, seed.startsWith("0x") ? 16 : 10);
    if (isNumber)
        return number;
    return qFromBigEndian<quint64>(QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha256).constData());
}

} // namespace bs::Deployment
