/// A lending service beside the second content-meta catalogue, which wants the reader's credentials in every query.
#pragma once

#include "providers/news_catalogues/catalogues/content_meta2.h"

namespace bs::ContentProvider::Implementations {

class LPO : public ContentMeta2 {
public:
    SignInShape signInShape() const override { return {AnswerFormat::Text}; }
    LPO() { requiresLogin = true; }

    bool init(ContentProviderPtr provider) override;
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

private:
    QNetworkReply* createLoginRequest() override { return carryingCredentials(httpGet(QUrl(addressOf("auth")))); }
    bool parseLoginReply(const QByteArray& body, QString& message) override;
    /// Any other sentence of the service's is its refusal, for the reader to read (the shape lets no markup through).
    bool isLoginRefusal(const HttpResponse& response) const override { return isSuccessStatus(response.status); }
    QString addressOf(const QString& action) const;

    QString libroUrl_;
};

} // namespace bs::ContentProvider::Implementations
