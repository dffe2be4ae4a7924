#include "providers/news_catalogues/newspapers/nass_api.h"

#include "core/deployment.h"
#include "core/outage.h"
#include "core/xml_reader.h"
#include "providers/news_catalogues/shared/replies.h"

#include <QLocale>

#include <algorithm>
#include <set>

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

constexpr char separator[] = " - ";

void notify(QVector<NASS_API::Ready>& waiting) {
    for (const NASS_API::Ready& ready : std::exchange(waiting, {}))
        ready();
}

int monthNumber(const QString& name) {
    constexpr int december = 12;
    for (int month = 1; month <= december; ++month) {
        if (QLocale::c().monthName(month) == name)
            return month;
    }
    return 0;
}

/// "5 March 2015"; any other shape is invalid.
QDateTime parseSubtitleDate(const QString& subtitle) {
    const QStringList pieces = subtitle.split(' ');
    if (pieces.size() != 3 || pieces[0].size() > 2 || pieces[2].size() != 4)
        return {};
    return QDate(pieces[2].toInt(), monthNumber(pieces[1]), pieces[0].toInt()).startOfDay();
}

/// Empty for a format that is not offered.
QString mimeTypeOf(const QString& formatText) {
    static const QHash<QString, QString> types = {{"daisy.zip", "application/x-daisy202+zip"},
                                                  {"daisy_text-only.zip", "application/x-daisy202TextOnly+zip"},
                                                  {"epub2.epub", "application/epub+zip"},
                                                  {"html.html", "text/html"},
                                                  {"mobi.mobi", ""},
                                                  {"text.txt", "text/plain"}};
    const QStringList pieces = formatText.split("-_");
    return pieces.size() < 2 ? QString() : types.value(pieces.last().toLower(), "Unknown");
}

} // namespace

QNetworkReply* NASS_API::get(const QUrl& address) {
    if (address.isEmpty())
        return nullptr;
    const QString credential = Deployment::value("nass_credential", "c.ybfwojcr:uwb521");
    return httpGet(address, {{"Authorization", "Basic " + credential.toUtf8().toBase64()}});
}

void NASS_API::fetchTitles(Ready ready) {
    if (!titlesExpiry_.hasExpired())
        return ready();
    waitingForTitles_.append(std::move(ready));
    if (waitingForTitles_.size() == 1)
        whenReplied(get(QUrl(baseUrl + "Titles")), this, [this](const HttpResponse& response) { onTitles(response); });
}

void NASS_API::onTitles(const HttpResponse& response) {
    titles_.clear();
    if (response.ok() && !isOutage(response, AnswerFormat::Xml)) {
        titlesExpiry_.setRemainingTime(titlesMaxAgeMs_);
        qts::readXmlText(xmlTextOf(response), [this](const QString& name, const QXmlStreamAttributes& attributes) {
            if (name == "Title")
                titles_.append(titleOf(attributes));
        });
    }
    notify(waitingForTitles_);
}

NASS_API::NASSTitle NASS_API::titleOf(const QXmlStreamAttributes& attributes) {
    const QString text = attributes.value("Text").toString();
    NASSTitle title;
    title.id = attributes.value("Id").toString();
    title.name = text.section(separator, 0, 0).replace('_', ' ');
    title.detail = text.contains(separator) ? text.section(separator, 1) : text;
    title.category = attributes.value("Category").toString();
    title.subcategory = attributes.value("Subcategory").toString();
    title.magazineId = title.name + title.category + title.subcategory;
    title.date = parseSubtitleDate(attributes.value("Subtitle").toString());
    return title;
}

void NASS_API::fetchParts(const QString& magazineId, Ready ready) {
    QStringList titleIds;
    for (const NASSTitle& title : std::as_const(titles_)) {
        if (title.magazineId == magazineId)
            titleIds.append(title.id);
    }
    fetch(parts_, titleIds, std::move(ready));
}

void NASS_API::fetchFormats(const QString& partId, Ready ready) {
    fetch(formats_, {partId}, std::move(ready));
}

void NASS_API::fetch(Level& level, const QStringList& ids, Ready ready) {
    level.waiting.append(std::move(ready));
    // Side by side, since one after the other a daily paper's titles would outlast the request's time-out.
    for (const QString& id : ids) {
        if (level.entries.contains(id) || level.requested.contains(id))
            continue;
        level.requested.insert(id);
        whenReplied(get(addressWithId(baseUrl + level.path, id)), this,
                    [&level, id](const HttpResponse& response) { onEntries(level, id, response); });
    }
    if (level.requested.isEmpty())
        notify(level.waiting);
}

bool NASS_API::partsArrived(const QString& magazineId) const {
    return std::ranges::all_of(titles_, [&](const NASSTitle& title) {
        return title.magazineId != magazineId || parts_.entries.contains(title.id);
    });
}

void NASS_API::onEntries(Level& level, const QString& id, const HttpResponse& response) {
    if (response.ok() && !isOutage(response, AnswerFormat::Xml)) {
        QVector<Entry>& entries = level.entries[id];
        qts::readXmlText(xmlTextOf(response), [&](const QString& name, const QXmlStreamAttributes& attributes) {
            if (name == level.element)
                entries.append({attributes.value("Id").toString(), attributes.value("Text").toString(),
                                attributes.value("Length").toLongLong()});
        });
    }
    level.requested.remove(id);
    if (level.requested.isEmpty())
        notify(level.waiting);
}

QVector<NASS_API::MagazineName> NASS_API::getMagazines(const QString& filter) const {
    const QStringList wanted = filter.split('|');
    if (wanted.size() != 2)
        return {};
    const auto matches = [](const QString& pattern, const QString& value) {
        return pattern == "*" || pattern == value;
    };
    QVector<MagazineName> magazines;
    QSet<QString> seen;
    for (const NASSTitle& title : titles_) {
        if (matches(wanted[0], title.category) && matches(wanted[1], title.subcategory) &&
            !seen.contains(title.magazineId)) {
            seen.insert(title.magazineId);
            magazines.append({title.magazineId, title.name});
        }
    }
    std::stable_sort(magazines.begin(), magazines.end(),
                     [](const MagazineName& one, const MagazineName& other) { return one.name < other.name; });
    return magazines;
}

QStringList NASS_API::subcategories() const {
    std::set<QString> names;
    for (const NASSTitle& title : titles_)
        names.insert(title.subcategory);
    names.erase(QString());
    return {names.begin(), names.end()};
}

Content::IssueList NASS_API::collectIssues(const QString& magazineId) const {
    Content::IssueList issues;
    for (const NASSTitle& title : titles_) {
        if (title.magazineId != magazineId)
            continue;
        for (const Entry& part : parts_.entries.value(title.id)) {
            const QString section = part.text.section(separator, 1);
            if (equalsIgnoringCase(section, "all"))
                continue;
            Content::Issue issue;
            issue.id = magazineId + part.id;
            issue.name = part.text.contains(separator) ? title.detail + separator + section : title.detail;
            issue.edition = part.id;
            issue.publicationDate = title.date;
            issue.locations = locationsOf(part.id);
            issues.append(issue);
        }
    }
    return issues;
}

QVector<Content::Location> NASS_API::locationsOf(const QString& partId) const {
    QVector<Content::Location> locations;
    for (const Entry& format : formats_.entries.value(partId)) {
        if (const QString mimeType = mimeTypeOf(format.text); !mimeType.isEmpty())
            locations.append({locationPrefix + format.id, mimeType, format.length});
    }
    return locations;
}

} // namespace bs::ContentProvider::Implementations
