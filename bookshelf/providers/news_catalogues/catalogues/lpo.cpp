#include "providers/news_catalogues/catalogues/lpo.h"

#include "core/book_download.h"
#include "providers/news_catalogues/shared/replies.h"

namespace bs::ContentProvider::Implementations {

bool LPO::init(ContentProviderPtr provider) {
    libroUrl_ = provider->categories.renderInfoValue("libroUrl");
    return ContentMeta2::init(provider);
}

QString LPO::addressOf(const QString& action) const {
    return libroUrl_ + action + "?sw=OKLMBUM_MO&" + formEncoded({{"user", userName}, {"pwd", password}});
}

bool LPO::parseLoginReply(const QByteArray& body, QString& message) {
    if (textOf(body, replyContentType()).startsWith("Download available:"))
        return true;
    message = sentenceOf(body, replyContentType());
    return false;
}

FileDownload* LPO::getFileDownload(const Content::Book& book, const Content::Location&) {
    auto* download = new BookDownload(QUrl(addressOf("getBook") + "&cod=" + percentEncoded(book.localId)), QString());
    download->reserveOutput(workFolder, book.localId, "zip", book.id);
    return download;
}

} // namespace bs::ContentProvider::Implementations
