/// The base of the drive and class providers. It turns a service's long, mixed listings into full pages of books:
/// each listing is fetched once, and files whose type is not yet known are looked up as the pages need them.
#pragma once

#include "providers/cloud_opds/token_provider.h"

#include <deque>

namespace bs::ContentProvider::Implementations {

inline constexpr char docxType[] = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
inline constexpr char hyperlinkType[] = "application/hyperlink";

/// DOCX, HTML, PDF and EPUB.
bool isReadableType(const QString& mimeType);

class CloudProvider : public TokenProvider {
public:
    bool init(ContentProviderPtr provider) override;
    SearchResultFuturePtr search(const SearchQuery& query) override;

protected:
    struct ListedBook {
        Content::Book book;
        bool needsLookup = false;
    };

    /// What one reply of a listing holds.
    struct ListingPart {
        std::vector<ListedBook> books;
        /// Empty for the last part.
        QString nextAddress;
    };

    /// A path below the base address that answers only to a good token.
    virtual QString signInPath() const = 0;
    /// The member of that path's answer that lists what the reader has.
    virtual QString signInList() const = 0;
    /// Whether the service leaves that member out of an answer for a reader who has nothing.
    virtual bool omitsEmptyList() const { return false; }
    virtual QString listingAddress(const QString& categoryFilter) = 0;
    virtual ListingPart parseListing(const QJsonObject& reply, const QString& firstAddress) = 0;
    /// Completes a book from the answer to `createBookInfoRequest`. False drops it.
    virtual bool applyLookup(Content::Book&, const QJsonObject& /*reply*/) { return false; }

    QNetworkReply* createLoginRequest() override;
    bool parseLoginReply(const QByteArray& body, QString& message) override;
    void forgetCredentials() override;

    /// Whether links among a class's materials are listed.
    bool supportLinks = false;

private:
    struct Listing {
        QString categoryFilter;
        QString firstAddress;
        QString nextAddress;
        QVector<Content::Book> books;
        /// Listed after `books`; the first of them waits for its look-up. A dropped book leaves an empty place.
        std::deque<std::optional<ListedBook>> waiting;
    };

    void fillPage();
    void fetchNextPart();
    void lookUpWaiting();
    void handOutPage();

    Listing listing_;
};

} // namespace bs::ContentProvider::Implementations
