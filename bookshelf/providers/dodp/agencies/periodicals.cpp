#include "providers/dodp/agencies/periodicals.h"

#include <QStringList>

namespace bs::dodp {

Content::Issue issueOf(const Content::Book& item, const QDateTime& publicationDate) {
    Content::Issue issue;
    issue.id = item.localId;
    issue.name = item.title;
    issue.edition = item.edition;
    issue.publicationDate = publicationDate;
    issue.metaNvp = {{"periodical-id", issue.id}, {"periodical-edition", issue.edition}, {"is-periodical", "1"}};
    return issue;
}

Content::Book bookToDownload(const Content::Issue& issue) {
    Content::Book book;
    book.localId = issue.id;
    return book;
}

QDateTime dateInSwedishTitle(const QString& title) {
    static const QStringList months = {"januari", "februari", "mars",      "april",   "maj",      "juni",
                                       "juli",    "augusti",  "september", "oktober", "november", "december"};
    constexpr int weekdayDayMonthYear = 4;
    QStringList words = title.split(' ');
    if (words.size() < weekdayDayMonthYear)
        return {};
    const QString year = words.takeLast();
    const QString month = QString::number(months.indexOf(words.takeLast()) + 1).rightJustified(2, '0');
    const QString day = words.takeLast().rightJustified(2, '0');
    return QDate::fromString(day + month + year, "ddMMyyyy").startOfDay();
}

} // namespace bs::dodp
