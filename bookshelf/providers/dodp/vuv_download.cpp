#include "providers/dodp/vuv_download.h"

#include "core/files.h"

#include <QDataStream>

namespace bs::ContentProvider::Implementations {

namespace {

/// Gives the service time to register the loan before the book is opened.
constexpr int settleDelayMs = 1000;

/// The magic "vuv", a version, a spare byte, then each text as a byte count and UTF-8; all little-endian.
QByteArray descriptorOf(const QStringList& texts) {
    constexpr quint32 magic = 0x767576;
    constexpr quint8 version = 16;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream << magic << version << quint8{0};
    for (const QString& text : texts) {
        const QByteArray utf8 = text.toUtf8();
        stream.writeBytes(utf8.constData(), static_cast<uint>(utf8.size()));
    }
    return bytes;
}

} // namespace

VUVDownload::VUVDownload(const dodp::SessionPtr& session, const Content::Book& book, const Content::Location& location,
                         QString downloadFolder, const QString& contentProviderId)
    : client_(session), title_(book.title), contentId_(book.localId), downloadFolder_(std::move(downloadFolder)),
      descriptor_(descriptorOf({location.mimetype, session->userName, session->password, book.localId,
                                session->serviceUrl, session->userAgent, contentProviderId})) {}

bool VUVDownload::start() {
    if (hasEnded() || !file.fileName().isEmpty())
        return false;
    reserveOutput(downloadFolder_, title_, "vuv", contentId_);
    // The descriptor holds the password, which the reading engine needs as it is.
    if (file.fileName().isEmpty() || !qts::replaceFile(file.fileName(), descriptor_, qts::FileAccess::OwnerOnly)) {
        fail("The file for this book could not be written.");
        return false;
    }
    client_.getContentMetadata(contentId_, [this](const dodp::Metadata& metadata) { onContentMeta(metadata); });
    return true;
}

void VUVDownload::onContentMeta(const dodp::Metadata& metadata) {
    if (metadata.failed())
        fail(metadata.errorText);
    if (hasEnded())
        return;
    // Some services refuse to issue what they let everyone stream, so any answer will do.
    client_.issueContent(contentId_, [this](const dodp::Bool&) { after(settleDelayMs, [this] { succeed(); }); });
}

} // namespace bs::ContentProvider::Implementations
