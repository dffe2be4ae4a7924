/// The reader's Google Drive, and the materials of their Google Classroom courses.
#pragma once

#include "providers/cloud_opds/cloud_provider.h"
#include "providers/cloud_opds/folder_menu.h"

namespace bs::ContentProvider::Implementations {

class GoogleDrive : public CloudProvider {
public:
    SignInShape signInShape() const override { return {AnswerFormat::JsonObject, {"files", "error"}}; }
    CategoryFuturePtr getCategories(const QString& categoryId) override;
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

private:
    QString signInPath() const override { return "files"; }
    QString signInList() const override { return "files"; }
    QString listingAddress(const QString& categoryFilter) override;
    ListingPart parseListing(const QJsonObject& reply, const QString& firstAddress) override;
    QNetworkReply* createBookInfoRequest(const Content::Book& book) override;
    void parseBookInfoReply(Content::Book& book, const QByteArray& body) override;

    FolderTrail trail_;
};

class GoogleClassroom : public CloudProvider {
public:
    SignInShape signInShape() const override { return {AnswerFormat::JsonObject, {"courses", "error"}}; }
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

private:
    QString signInPath() const override { return "courses"; }
    QString signInList() const override { return "courses"; }
    bool omitsEmptyList() const override { return true; }
    QNetworkReply* createCategoriesRequest(const QString& categoryId) override;
    std::optional<Category> parseCategoriesReply(const QByteArray& body, const QString& categoryId) override;
    QString listingAddress(const QString& categoryFilter) override;
    ListingPart parseListing(const QJsonObject& reply, const QString& firstAddress) override;
    bool applyLookup(Content::Book& book, const QJsonObject& reply) override;
    QNetworkReply* createBookInfoRequest(const Content::Book& book) override;
    void parseBookInfoReply(Content::Book& book, const QByteArray& body) override;

    std::optional<ListedBook> readMaterial(const QJsonObject& material, const QJsonObject& courseWork) const;
};

} // namespace bs::ContentProvider::Implementations
