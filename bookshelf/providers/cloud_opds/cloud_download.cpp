#include "providers/cloud_opds/cloud_download.h"

#include "core/files.h"

#include <QRegularExpression>

namespace bs::ContentProvider::Implementations {

CloudDownload::CloudDownload(const Content::Book& content, const QString& address, const QString& accessToken,
                             const QString& folder, const QString& addedExtension) {
    setBook(content);
    url = QUrl(address);
    token = accessToken;

    const QString localName = book.metaValue("localName");
    const QString name = localName.isEmpty() ? book.title : localName;
    if (book.title.isEmpty())
        book.title = name;
    if (name.isEmpty() || !isHttpUrl(url))
        return;

    static const QRegularExpression withExtension(R"(^(.*)\.([A-Za-z0-9]{1,5})$)");
    const auto parts = withExtension.match(name);
    if (addedExtension.isEmpty() && parts.hasMatch())
        reserveOutput(folder, parts.captured(1), parts.captured(2), book.localId);
    else
        reserveOutput(folder, name, addedExtension, book.localId);
}

bool CloudDownload::VerifyFinishedDownload() {
    if (!marksUtf8)
        return true;
    const auto bytes = qts::readFile(file.fileName());
    if (!bytes)
        return false;
    const QByteArray mark = "\xEF\xBB\xBF";
    const QByteArray text = bytes->startsWith(mark) ? bytes->mid(mark.size()) : *bytes;
    const bool isUtf8 = QString::fromUtf8(text.constData(), text.size()).toUtf8() == text;
    return !isUtf8 || qts::replaceFile(file.fileName(), mark + text + '\n');
}

} // namespace bs::ContentProvider::Implementations
