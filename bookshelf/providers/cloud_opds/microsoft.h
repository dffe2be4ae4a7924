/// The reader's OneDrive, and the assignments of their Microsoft 365 Education classes, both through Microsoft Graph.
#pragma once

#include "providers/cloud_opds/cloud_provider.h"
#include "providers/cloud_opds/folder_menu.h"

namespace bs::ContentProvider::Implementations {

class GraphProvider : public CloudProvider {
public:
    SignInShape signInShape() const override { return {AnswerFormat::JsonObject, {"value", "error"}}; }
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

protected:
    QNetworkReply* createBookInfoRequest(const Content::Book& book) override;
    void parseBookInfoReply(Content::Book& book, const QByteArray& body) override;
    bool applyLookup(Content::Book& book, const QJsonObject& reply) override;
    QString signInList() const override { return "value"; }
};

class MSOneDrive : public GraphProvider {
public:
    CategoryFuturePtr getCategories(const QString& categoryId) override;

private:
    QString signInPath() const override { return "me/drive/root/children"; }
    QString listingAddress(const QString& categoryFilter) override;
    ListingPart parseListing(const QJsonObject& reply, const QString& firstAddress) override;

    QString childrenAddress(const QString& folderId) const;

    FolderTrail trail_;
};

class MSEducation365 : public GraphProvider {
private:
    QString signInPath() const override { return "me/classes/"; }
    QNetworkReply* createCategoriesRequest(const QString& categoryId) override;
    std::optional<Category> parseCategoriesReply(const QByteArray& body, const QString& categoryId) override;
    QString listingAddress(const QString& categoryFilter) override;
    ListingPart parseListing(const QJsonObject& reply, const QString& firstAddress) override;
};

} // namespace bs::ContentProvider::Implementations
