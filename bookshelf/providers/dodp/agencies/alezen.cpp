#include "providers/dodp/agencies/alezen.h"

#include "providers/dodp/agencies/menus.h"
#include "providers/dodp/agencies/periodicals.h"
#include "providers/dodp/book_mapping.h"

namespace bs::ContentProvider::Implementations {

namespace {

constexpr char subscriptionsChoice[] = "subscriptions";
// The pairs by which a magazine or an issue remembers the question and the choice that lead to it.
constexpr char questionKey[] = "q";
constexpr char choiceKey[] = "qid";

bool is(const QString& text, const QString& word) {
    return text.compare(word, Qt::CaseInsensitive) == 0;
}

dodp::UserResponses responseFor(const Content::Metadata& item) {
    return {{item.metaValue(questionKey), item.metaValue(choiceKey)}};
}

Category labelEntry(const QString& text, const QString& audio) {
    Category entry;
    entry.name = text;
    entry.setRenderInfo("dynamic_menu_label", "1");
    if (!audio.isEmpty())
        entry.setRenderInfo("audioUri", audio);
    return entry;
}

Category levelOf(const dodp::Question& answer) {
    if (answer.failed())
        return labelEntry(answer.errorText, {});
    if (const auto* label = dodp::questionAs<dodp::LabelQuestion>(answer))
        return labelEntry(label->text, label->audio);
    if (const auto* list = dodp::questionAs<dodp::ContentListQuestion>(answer))
        return dodp::listEntry(*list);
    const auto* menu = dodp::questionAs<dodp::MultiChoice>(answer);
    if (!menu)
        return {};
    dodp::MultiChoice shown = *menu;
    const auto hidden = std::ranges::remove_if(
        shown.choices, [](const dodp::questionItem& choice) { return is(choice.id, subscriptionsChoice); });
    shown.choices.erase(hidden.begin(), hidden.end());
    return dodp::menuOf(shown, dodp::currencySeparator);
}

/// A magazine or an issue for each choice; none for any other answer.
template <class Item>
QVector<Item> itemsOf(const dodp::Question& answer) {
    QVector<Item> items;
    if (const auto* menu = dodp::questionAs<dodp::MultiChoice>(answer)) {
        for (const dodp::questionItem& choice : menu->choices) {
            Item item;
            item.id = choice.id;
            item.name = choice.text;
            item.metaNvp = {{questionKey, menu->id}, {choiceKey, choice.id}};
            items.append(item);
        }
    }
    return items;
}

} // namespace

LoginResultFuturePtr ALEZEN::login(const UserCredentials& credentials) {
    session->userAgent = "QuorvinBookshelf";
    return DODP::login(credentials);
}

void ALEZEN::onUserChanged() {
    magazines_.reset();
}

void ALEZEN::searchResultHook(const SearchContext&, Content::Book& book) {
    if (const QString cover = book.metaValue("coverUrl"); !cover.isEmpty())
        book.thumbnailUrl = cover;
    metadataCache.refresh(book);
}

CategoryFuturePtr ALEZEN::getCategories(const QString& identifier) {
    const auto future = pendingCategories_.begin();
    const dodp::MenuAnswer chosen(identifier, dodp::currencySeparator);
    if (is(chosen.value, subscriptionsChoice)) {
        // The magazines are worth having even when the reader has moved on in the menu.
        client.getQuestions(chosen.responses(), [this, future](const dodp::Question& answer) {
            onSubscriptions(answer);
            future->resolve({});
        });
    } else if (is(chosen.questionId, "back")) {
        future->resolve(doBack());
    } else {
        const auto onAnswer = [this, future, isTop = is(chosen.questionId, "default")](const dodp::Question& answer) {
            // A menu that did not come is no level to show or go back to. A refusal is, with the service's words.
            if (answer.unreadable || answer.error == dodp::InternalServerError)
                return future->abandon(true);
            future->resolve(onQuestionResponse(answer, isTop));
        };
        client.getQuestions(chosen.responses(), {future, onAnswer});
    }
    return future;
}

Category ALEZEN::onQuestionResponse(const dodp::Question& answer, bool isTop) {
    Category level = levelOf(answer);
    if (isTop && dodp::questionAs<dodp::MultiChoice>(answer))
        topQuestionId_ = level.filter;
    if (is(level.filter, topQuestionId_))
        level.setRenderInfo("dynamic_menu_end", "1");
    else
        level.setRenderInfo("dynamic_menu_back", "back");

    if (!currentMenu_.name.isEmpty())
        backStack_.append(currentMenu_);
    currentMenu_ = level;
    return level;
}

Category ALEZEN::doBack() {
    if (backStack_.isEmpty()) {
        Category top;
        top.setRenderInfo("dynamic_menu_end", "1");
        return top;
    }
    currentMenu_ = backStack_.takeLast();
    return currentMenu_;
}

void ALEZEN::onSubscriptions(const dodp::Question& answer) {
    QList<Content::Magazine> magazines = itemsOf<Content::Magazine>(answer).toList();
    for (Content::Magazine& magazine : magazines) {
        magazine.contentProviderId = providerId;
        magazine.user = session->userName;
    }
    if (!answer.failed())
        magazines_ = magazines;
    pendingMagazines_.complete(magazines);
}

MagazineResultFuturePtr ALEZEN::getMagazines(const QString&, int) {
    return magazines_ ? qts::resolvedFuture(*magazines_) : pendingMagazines_.begin();
}

MagazineResultFuturePtr ALEZEN::getForcedSubscriptions() {
    return magazines_ ? qts::resolvedFuture(*magazines_) : qts::canceledFuture<QList<Content::Magazine>>();
}

IssueListResultFuturePtr ALEZEN::getIssues(const Content::Magazine& magazine) {
    const auto future = qts::makeFuture<IssueListResult>();
    const auto onAnswer = [future](const dodp::Question& answer) {
        IssueListResult result;
        result.items = itemsOf<Content::Issue>(answer);
        const QDateTime now = QDateTime::currentDateTime();
        for (Content::Issue& issue : result.items) {
            issue.edition = issue.name;
            issue.publicationDate = now;
        }
        future->resolve(result);
    };
    client.getQuestions(responseFor(magazine), {future, onAnswer});
    return future;
}

/// A step that leads nowhere ends the request with the issue as it was.
IssueResultFuturePtr ALEZEN::getIssueInfo(const Content::Magazine&, const Content::Issue& issue) {
    const auto future = pendingIssueInfo_.begin(issue);
    const auto onAnswer = [this, future](const dodp::Question& answer) {
        const auto onList = [this, future](const dodp::ContentList& list) { onIssueContentList(future, list); };
        if (const auto* reference = dodp::questionAs<dodp::ContentListQuestion>(answer))
            client.getContentList(reference->contentListRef, {}, {future, onList});
        else
            future->complete(true);
    };
    client.getQuestions(responseFor(issue), {future, onAnswer});
    return future;
}

void ALEZEN::onIssueContentList(const IssueResultFuturePtr& future, const dodp::ContentList& list) {
    if (list.value.items.isEmpty()) {
        future->complete(true);
        return;
    }
    const auto onIssueMetadata = [future](const dodp::Metadata& metadata) {
        if (!metadata.failed()) {
            future->result.locations = dodp::bookFromMetadata(metadata.value, {}).locations;
            if (QString& mimeType = future->result.locations.first().mimetype; mimeType == "application/x-daisy3")
                mimeType = "application/x-daisy3-dtbook";
        }
        future->complete(true);
    };
    client.getContentMetadata(list.value.items.first().localId, {future, onIssueMetadata});
}

FileDownload* ALEZEN::getFileDownload(const Content::Magazine&, const Content::Issue& issue,
                                      const Content::Location& location) {
    return getFileDownload(dodp::bookToDownload(issue), location);
}

dodp::ItemRange LKF::pageRangeHook(const SearchContext& context) const {
    const dodp::ItemRange page = ALEZEN::pageRangeHook(context);
    return {page.first, page.last + 1};
}

} // namespace bs::ContentProvider::Implementations
