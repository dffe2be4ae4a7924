/// ABC, a catalogue of accessible titles from many producers, searched in JSON with a bearer token.
#pragma once

#include "core/book_provider.h"
#include "providers/news_catalogues/shared/downloads.h"

namespace bs::ContentProvider::Implementations {

class ABCWipo : public BookProvider {
public:
    SignInShape signInShape() const override { return {AnswerFormat::JsonObject, {"producers"}}; }
    bool init(ContentProviderPtr provider) override;
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

private:
    QNetworkReply* createLoginRequest() override;
    bool parseLoginReply(const QByteArray& body, QString& message) override;
    void forgetCredentials() override;
    QNetworkReply* createSearchRequest(const SearchQuery& query) override;
    bool parseSearchReply(const SearchQuery& query, const QByteArray& body, SearchResult& result) override;

    /// Writes the advanced filters into the provider's record, where the host reads them.
    void offerFilters(const QString& producerItems);
    Content::Book bookOf(const QJsonValue& document) const;

    ContentProviderPtr record_;
    QString token_;
    /// By acronym.
    QHash<QString, QString> producerNames_;
    bool filtersAdded_ = false;
};

/// Asks for the address of the title's file, which itself needs no token.
class ABCWipoBookDownload : public news::PreparedDownload {
public:
    ABCWipoBookDownload(QString bearerToken, QString baseUrl)
        : token_(std::move(bearerToken)), baseUrl_(std::move(baseUrl)) {}

private:
    void prepare() override;
    void onPrepareDownload(const HttpResponse& response);

    QString token_;
    QString baseUrl_;
};

} // namespace bs::ContentProvider::Implementations
