#include "providers/dodp/agencies/textalk.h"

#include "providers/dodp/agencies/periodicals.h"

namespace bs::ContentProvider::Implementations {

namespace {

constexpr char listIdKey[] = "contentlist-id";

/// Issues without a date keep the list's order by being dated one second apart.
IssueListResult issuesOf(const SearchResult& list) {
    IssueListResult result;
    QDateTime standIn = QDateTime::currentDateTime();
    for (const Content::Book& item : list.items) {
        const QDateTime date = dodp::dateInSwedishTitle(item.title);
        if (!date.isValid())
            standIn = standIn.addSecs(-1);
        result.items.append(dodp::issueOf(item, date.isValid() ? date : standIn));
    }
    return result;
}

} // namespace

CategoryFuturePtr TEXTALK::getCategories(const QString& updateId) {
    if (walk_.isWhole)
        return qts::resolvedFuture(magazineCategory());
    const auto future = pendingCategories_.begin();
    walk_ = {};
    ask({{}, {}, updateId});
    return future;
}

void TEXTALK::onUserChanged() {
    pendingCategories_.cancel();
    walk_ = {};
}

/// One at a time: a service may keep the reader's place in the menu in the session.
void TEXTALK::ask(const MenuEntry& entry) {
    client.getQuestions(
        {{entry.questionId, entry.choiceId}},
        {pendingCategories_.future, [this, entry](const dodp::Question& answer) { OnMenu(entry, answer); }});
}

void TEXTALK::OnMenu(const MenuEntry& entry, const dodp::Question& answer) {
    const bool isTop = walk_.seenChoices.isEmpty();
    if (const auto* list = dodp::questionAs<dodp::ContentListQuestion>(answer)) {
        walk_.magazines.append(makeMagazine(entry.choiceId, entry.text));
        walk_.magazines.last().addMetaNvp(listIdKey, list->contentListRef);
    } else if (const auto* menu = dodp::questionAs<dodp::MultiChoice>(answer)) {
        if (isTop)
            walk_.topLabel = menu->text;
        queueChoices(*menu);
    } else if (answer.failed() && (isTop || !answer.refused())) {
        walk_.hasGaps = true;
    }

    // A service that has fallen silent would make the sign-in wait once for every entry.
    if (!walk_.unasked.isEmpty() && !answer.unreadable) {
        ask(walk_.unasked.takeFirst());
        return;
    }
    walk_.isWhole = !walk_.hasGaps;
    pendingCategories_.complete(magazineCategory());
}

void TEXTALK::queueChoices(const dodp::MultiChoice& menu) {
    for (const dodp::questionItem& choice : menu.choices) {
        if (choice.id.compare("default", Qt::CaseInsensitive) == 0 || walk_.seenChoices.contains(choice.id))
            continue;
        walk_.seenChoices.insert(choice.id);
        walk_.unasked.append({choice.text, choice.id, menu.id});
    }
}

Category TEXTALK::magazineCategory() const {
    Category category;
    category.name = walk_.topLabel;
    category.renderInfo = {{"type", "browse_search_result"}, {"search_result_type", "M"}, {"id", {}}};
    return category;
}

MagazineResultFuturePtr TEXTALK::getMagazines(const QString&, int) {
    return qts::resolvedFuture(walk_.magazines);
}

MagazineResultFuturePtr TEXTALK::getForcedSubscriptions() {
    return walk_.isWhole ? qts::resolvedFuture(walk_.magazines) : qts::canceledFuture<QList<Content::Magazine>>();
}

IssueListResultFuturePtr TEXTALK::getIssues(const Content::Magazine& magazine) {
    const auto future = pendingIssues_.begin();
    const SearchContext firstPage{SearchQuery(magazine.metaValue(listIdKey), {}, {}, providerId), future,
                                  [future](const SearchResult& list) { future->resolve(issuesOf(list)); }};
    requestItems(firstPage, pageRangeHook(firstPage));
    return future;
}

void TEXTALK::onIssueInfo(Content::Issue& issue, const Content::Book& book) const {
    Content::Location text = book.locations.first();
    text.mimetype = "application/x-daisy3TextOnly";
    issue.locations.prepend(text);
}

} // namespace bs::ContentProvider::Implementations
