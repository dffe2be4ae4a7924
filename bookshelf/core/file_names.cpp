#include "core/file_names.h"

#include "core/files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <functional>

namespace qts {

namespace {

constexpr int maxNameLength = 80;
constexpr int counterLimit = 10'000;

/// The first of stem + suffix, stem + "0000" + suffix and so on that `take` accepts; empty when there is none.
QString firstFree(const QString& stem, const QString& suffix, const std::function<bool(const QString&)>& take) {
    for (int counter = -1; counter < counterLimit; ++counter) {
        const QString candidate = stem + (counter < 0 ? QString() : QString::asprintf("%04d", counter)) + suffix;
        if (take(candidate))
            return candidate;
    }
    return {};
}

/// Ids can be long, or addresses; a digest keeps those apart where cutting would not.
QString idTag(const QString& itemId) {
    constexpr int longestPlainId = 48;
    constexpr int digestLength = 16;
    if (itemId.size() <= longestPlainId && toSafeFileName(itemId) == itemId)
        return itemId;
    return QCryptographicHash::hash(itemId.toUtf8(), QCryptographicHash::Md5).toHex().left(digestLength);
}

QString reserve(const QString& folder, const QString& name, const QString& suffix, const QString& itemId,
                const std::function<bool(const QString&)>& create) {
    if (folder.isEmpty() || !mkpath(folder) || !QFileInfo(folder).isWritable())
        return {};
    static const QRegularExpression letterOrDigit("[A-Za-z0-9]");
    const QString parent = addTrailingSlash(folder);
    const QString safeName = toSafeFileName(name);
    const bool isTelling = safeName.contains(letterOrDigit);
    if (isTelling && create(parent + safeName + suffix))
        return parent + safeName + suffix;

    QStringList parts = {isTelling ? safeName : QString(), idTag(itemId)};
    parts.removeAll({});
    return firstFree(parent + (parts.isEmpty() ? "download" : parts.join('_')), suffix, create);
}

} // namespace

QString addTrailingSlash(const QString& path) {
    return hasTrailingSlash(path) ? path : path + '/';
}

bool hasTrailingSlash(const QString& path) {
    return path.endsWith('/');
}

QString removeTrailingSlash(const QString& path) {
    return hasTrailingSlash(path) ? path.chopped(1) : path;
}

QString toSafeFileName(const QString& text) {
    static const QRegularExpression unsafe("[^A-Za-z0-9._-]");
    QString name = QString(text).replace(' ', '_').remove(unsafe).left(maxNameLength);
    for (int i = 0; i < name.size() && name.at(i) == '.'; ++i)
        name[i] = '_';
    for (int i = name.size() - 1; i >= 0 && name.at(i) == '.'; --i)
        name[i] = '_';
    return name;
}

QString fileNameForId(const QString& id) {
    // Leaves room within a file name's 255 bytes for an extension and the suffixes of kept copies.
    constexpr int longestName = 200;
    constexpr int digestLength = 16;
    const QByteArray name = id.toUtf8().toPercentEncoding({}, "~");
    if (name.size() <= longestName)
        return QString::fromLatin1(name);
    return QString::fromLatin1(name.left(longestName)) +
           QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex().left(digestLength);
}

bool isValidPath(const QString& path) {
    static const QRegularExpression drive("[a-zA-Z]:");
    static const QRegularExpression invalid(R"([<>:"\\|?*\r\n\t]|^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$)",
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList parts = path.split('/');
    if (parts.first().contains(drive))
        parts.removeFirst();
    return parts.filter(invalid).isEmpty();
}

QString makePath(const QString& base, const QStringList& names) {
    QString path = addTrailingSlash(base);
    for (const QString& name : names)
        path += toSafeFileName(name) + '/';
    return path;
}

QString confinedPath(const QString& folder, const QString& relativeName) {
    const QString name = QDir::cleanPath(QString(relativeName).replace('\\', '/'));
    const bool leadsOutside = name.startsWith('/') || name == "." || name == ".." || name.startsWith("../");
    if (folder.isEmpty() || name.isEmpty() || leadsOutside || name.contains(QChar::Null))
        return {};
    return addTrailingSlash(folder) + name;
}

QString getUniqueFileName(const QString& folder, const QString& baseName, const QString& extension, bool nameOnly,
                          const QSet<QString>& claimed) {
    const QString parent = addTrailingSlash(folder);
    const QString name = firstFree(baseName, extension, [&](const QString& free) {
        return !fileExists(parent + free) && !claimed.contains(parent + free);
    });
    return nameOnly || name.isEmpty() ? name : parent + name;
}

QString getUniqueDirName(const QString& path, const QSet<QString>& claimed) {
    return firstFree(removeTrailingSlash(path), {},
                     [&](const QString& free) { return !QFileInfo::exists(free) && !claimed.contains(free); });
}

QString reserveFile(const QString& folder, const QString& name, const QString& extension, const QString& itemId) {
    const QString safeExtension = toSafeFileName(extension);
    return reserve(folder, name, safeExtension.isEmpty() ? QString() : '.' + safeExtension, itemId,
                   [](const QString& path) { return QFile(path).open(QIODevice::NewOnly); });
}

QString reserveFolder(const QString& parent, const QString& name, const QString& itemId) {
    const QString folder = reserve(parent, name, {}, itemId, [](const QString& path) { return QDir().mkdir(path); });
    return folder.isEmpty() ? folder : folder + '/';
}

QString homeFolder() {
    return addTrailingSlash(QDir::home().absolutePath());
}

QString dataFolder() {
    return addTrailingSlash(QStandardPaths::standardLocations(QStandardPaths::AppLocalDataLocation).value(0));
}

} // namespace qts
