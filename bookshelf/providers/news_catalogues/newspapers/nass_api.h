/// Fetches and keeps the NASS catalogue. Titles with the same name and groups make a magazine, each part of such a
/// title is an issue, and each format of a part a location. A member of the provider, on the bookshelf thread.
#pragma once

#include "core/content.h"
#include "core/http.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QXmlStreamAttributes>

namespace bs::ContentProvider::Implementations {

/// A request that fails is answered like any other, with what is known, and is sent again at the next call. Whether the
/// service answered it, the `...Arrived` calls tell: a list that did not come is no empty list.
class NASS_API : public QObject {
public:
    /// Runs when all that was asked for has arrived, which may be at once.
    using Ready = std::function<void()>;

    struct MagazineName {
        QString id;
        QString name;
    };

    static constexpr QLatin1String locationPrefix{"nass://", 7};

    explicit NASS_API(qint64 titlesMaxAgeMs) : titlesMaxAgeMs_(titlesMaxAgeMs) {}

    /// Sends a GET with the service's credential, which is the same for every reader. Null for an empty address.
    static QNetworkReply* get(const QUrl& address);

    void fetchTitles(Ready ready);
    void fetchParts(const QString& magazineId, Ready ready);
    void fetchFormats(const QString& partId, Ready ready);

    /// Whether the service's list of titles, of the magazine's parts or of the part's formats is at hand.
    bool titlesArrived() const { return !titlesExpiry_.hasExpired(); }
    bool partsArrived(const QString& magazineId) const;
    bool formatsArrived(const QString& partId) const { return formats_.entries.contains(partId); }

    /// Sorted by name. The filter is "category|subcategory", where "*" matches all.
    QVector<MagazineName> getMagazines(const QString& filter) const;
    /// Sorted, each once.
    QStringList subcategories() const;
    /// With the locations that are known so far.
    Content::IssueList collectIssues(const QString& magazineId) const;

    QString baseUrl;

private:
    struct NASSTitle {
        QString id;
        QString magazineId;
        QString name;
        QString detail;
        QString category;
        QString subcategory;
        QDateTime date;
    };

    /// A part or a format.
    struct Entry {
        QString id;
        QString text;
        qint64 length;
    };

    /// The parts of titles, or the formats of parts. Each list is fetched once.
    struct Level {
        QString path;
        QString element;
        QHash<QString, QVector<Entry>> entries = {};
        QSet<QString> requested = {};
        QVector<Ready> waiting = {};
    };

    static NASSTitle titleOf(const QXmlStreamAttributes& attributes);
    void onTitles(const HttpResponse& response);
    void fetch(Level& level, const QStringList& ids, Ready ready);
    static void onEntries(Level& level, const QString& id, const HttpResponse& response);
    QVector<Content::Location> locationsOf(const QString& partId) const;

    qint64 titlesMaxAgeMs_;
    /// Expired until a list has arrived.
    QDeadlineTimer titlesExpiry_;
    QVector<NASSTitle> titles_;
    QVector<Ready> waitingForTitles_;
    Level parts_{"Titles/", "Part"};
    Level formats_{"Formats/", "Format"};
};

} // namespace bs::ContentProvider::Implementations
