/// The UICI newspaper service: one script that takes the credentials in every query and answers with lines of text.
#pragma once

#include "providers/news_catalogues/newspapers/news_provider.h"

namespace bs::ContentProvider::Implementations {

class UICI : public NewsProvider {
public:
    SignInShape signInShape() const override { return {AnswerFormat::Html, {"<PRE>", "$$Utente inesistente$$"}}; }
    bool init(ContentProviderPtr provider) override;
    MagazineResultFuturePtr getMagazines(const QString& filter, int page) override;
    /// Asks for the dates, and then for the editions of all dates side by side.
    IssueListResultFuturePtr getIssues(const Content::Magazine& magazine) override;
    IssueResultFuturePtr getIssueInfo(const Content::Magazine& magazine, const Content::Issue& issue) override;
    FileDownload* getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                  const Content::Location& location) override;

private:
    struct MagazineListEntry {
        QString displayString;
        QString edition;
    };

    void requestLogin(const UserCredentials& attempt) override;
    void readMagazineList(const QByteArray& json);
    QList<Content::Magazine> magazinesOf(const QString& code) const;
    void checkEditions(const Content::Magazine& magazine, const QStringList& dates);
    QNetworkReply* ask(const UserCredentials& reader, const FormFields& question = {}) const;

    QString magazinesJsonUrl_;
    /// By newspaper code.
    QHash<QString, QVector<MagazineListEntry>> magazineList_;
};

} // namespace bs::ContentProvider::Implementations
