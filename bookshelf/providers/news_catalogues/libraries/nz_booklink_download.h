/// Downloads an item of NZ Booklink: the files of a book or an issue, or a newspaper's articles as one page.
#pragma once

#include "providers/news_catalogues/shared/downloads.h"

namespace bs::ContentProvider::Implementations {

namespace booklink {

// Each is both the address and the type of a location.
inline constexpr char daisyMarker[] = "application/x-daisy202";
inline constexpr char epubMarker[] = "Epub";
inline constexpr char htmlMarker[] = "text/html";

enum class ItemKind { Daisy, Epub, Magazine, Newspaper };

/// A newspaper date or a magazine issue when its metadata value of that name is other than "false".
ItemKind kindOf(const Content::Book& book);

} // namespace booklink

class NZBooklinkFileDownload : public news::FolderDownload {
public:
    NZBooklinkFileDownload(HttpHeaders authorization, const Content::Book& content, const QString& parentFolder,
                           QString baseUrl)
        : FolderDownload(content, parentFolder), authorization_(std::move(authorization)),
          baseUrl_(std::move(baseUrl)) {}

private:
    void prepare() override;
    void requestAssets(const QString& path);
    void onAssets(const HttpResponse& response);
    void requestArticles();
    void writeNewspaperPage(const QString& title, const HttpResponse& response);

    HttpHeaders authorization_;
    QString baseUrl_;
};

} // namespace bs::ContentProvider::Implementations
