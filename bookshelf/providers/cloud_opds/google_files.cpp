#include "providers/cloud_opds/google_files.h"

#include "core/deployment.h"
#include "core/file_names.h"
#include "providers/cloud_opds/cloud_download.h"
#include "providers/cloud_opds/cloud_provider.h"

#include <QJsonArray>

namespace bs::ContentProvider::Implementations {

namespace {

constexpr char documentType[] = "application/vnd.google-apps.document";
constexpr char presentationType[] = "application/vnd.google-apps.presentation";
constexpr char spreadsheetType[] = "application/vnd.google-apps.spreadsheet";
constexpr char drawingType[] = "application/vnd.google-apps.drawing";

struct ExportFormat {
    const char* driveType = "";
    const char* mimeType = "";
    const char* extension = "";
};

ExportFormat exportFormat(const QString& driveType) {
    constexpr ExportFormat formats[] = {
        {documentType, docxType, "docx"},
        {presentationType, "application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx"},
        {spreadsheetType, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
        {drawingType, "image/jpeg", "jpg"},
    };
    for (const ExportFormat& format : formats) {
        if (driveType == format.driveType)
            return format;
    }
    return {};
}

QString storedMimeType(const QString& driveType) {
    return driveType == "application/epub" ? "application/epub+zip" : driveType;
}

} // namespace

QString driveFileAddress(const QString& fileId, const QString& query) {
    const QString files = Deployment::value("google_drive_files_url");
    return files.isEmpty() ? QString() : qts::addTrailingSlash(files) + pathSegment(fileId) + query;
}

QString nextPartAddress(const QJsonObject& reply, const QString& firstAddress) {
    const QString pageToken = reply["nextPageToken"].toString();
    return pageToken.isEmpty() ? QString() : firstAddress + "&pageToken=" + percentEncoded(pageToken);
}

QString localMimeType(const QString& driveType) {
    const bool isConverted = driveType == documentType || driveType == drawingType;
    return isConverted ? exportFormat(driveType).mimeType : storedMimeType(driveType);
}

void applyOwners(Content::Book& book, const QJsonObject& resource) {
    if (!resource.contains("owners"))
        return;
    QStringList names;
    for (const QJsonValue owner : resource["owners"].toArray())
        names.append(owner["displayName"].toString());
    book.author = names.join(", ");
}

bool applyDriveFile(Content::Book& book, const QJsonObject& resource) {
    const QString type = storedMimeType(resource["mimeType"].toString());
    const bool opensOnTheWeb = type == presentationType || type == spreadsheetType;
    book.locations = {{opensOnTheWeb ? book.metaValue("webViewLink") : QString(), type}};
    book.setMetaValue("localMimeType", type);
    book.setMetaValue("localName", resource["name"].toString());
    return isReadableType(localMimeType(type));
}

FileDownload* createGoogleDownload(const Content::Book& book, const QString& fileAddress, const QString& token,
                                   const QString& folder) {
    if (book.locations.isEmpty())
        return new CloudDownload(book, {}, {}, folder);
    // The location may already name the exported type; this value is always the type on the drive.
    const QString type = book.metaValue("localMimeType", book.locations.first().mimetype);
    if (type.contains("application/vnd.google-apps.")) {
        const ExportFormat format = exportFormat(type);
        return new CloudDownload(book, fileAddress + "/export?mimeType=" + format.mimeType, token, folder,
                                 format.extension);
    }
    auto* download = new CloudDownload(book, fileAddress + "?alt=media", token, folder);
    download->marksUtf8 = type == "text/html";
    return download;
}

} // namespace bs::ContentProvider::Implementations
