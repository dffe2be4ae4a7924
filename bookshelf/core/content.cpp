#include "core/content.h"

#include <QCryptographicHash>

#include <algorithm>
#include <limits>

namespace bs::Content {

namespace {

int indexOfName(const QVector<MetaNvp>& pairs, const QString& name) {
    const auto found = std::ranges::find(pairs, name, &MetaNvp::first);
    return found == pairs.end() ? -1 : static_cast<int>(found - pairs.begin());
}

} // namespace

QString Metadata::metaValue(const QString& name, const QString& defaultValue) const {
    const int index = indexOfName(metaNvp, name);
    return index < 0 ? defaultValue : metaNvp[index].second;
}

void Metadata::setMetaValue(const QString& name, const QString& value) {
    if (const int index = indexOfName(metaNvp, name); index >= 0)
        metaNvp[index].second = value;
    else
        addMetaNvp(name, value);
}

void Metadata::removeMetaValue(const QString& name) {
    if (const int index = indexOfName(metaNvp, name); index >= 0)
        metaNvp.remove(index);
}

int cappedSize(qint64 size) {
    return static_cast<int>(std::clamp<qint64>(size, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void Book::generateId() {
    const QByteArray fields = title.toUtf8() + author.toUtf8() + edition.toUtf8() + language.toUtf8();
    id = QString::fromLatin1(QCryptographicHash::hash(fields, QCryptographicHash::Md5).toHex());
}

} // namespace bs::Content
