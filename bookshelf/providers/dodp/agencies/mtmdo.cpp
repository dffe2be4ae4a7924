#include "providers/dodp/agencies/mtmdo.h"

#include "providers/dodp/agencies/menus.h"
#include "providers/dodp/dodp_file_download.h"

namespace bs::ContentProvider::Implementations {

namespace {

class MTMDownload : public DODPFileDownload {
public:
    using DODPFileDownload::DODPFileDownload;

protected:
    void prepare() override {
        client.getQuestions({{"addToBookshelf", contentId}}, step(&MTMDownload::OnAddedToBookshelf));
    }

    QString folderName() const override { return book.title; }

private:
    void OnAddedToBookshelf(const dodp::Question& answer) {
        if (answer.failed())
            fail(answer.errorText);
        else
            DODPFileDownload::prepare();
    }
};

void keepLastLoginCategory(const Category& category, Category& kept) {
    if (!category.renderInfoValue("category_update_login").isEmpty())
        kept = category;
    for (const Category& child : category.children)
        keepLastLoginCategory(child, kept);
}

/// None for a fault or a bare label.
std::optional<Category> categoryOf(const dodp::Question& answer) {
    Category category;
    if (const auto* list = dodp::questionAs<dodp::ContentListQuestion>(answer)) {
        category.filter = list->contentListRef;
        category.renderInfo = {
            {"dynamic_menu_browse", "1"}, {"type", "browse_search_result"}, {"search_result_type", "B"}};
    } else if (const auto* menu = dodp::questionAs<dodp::MultiChoice>(answer)) {
        category = dodp::menuOf(*menu, dodp::currencySeparator);
        for (Category& entry : category.children)
            entry.filter.clear();
    } else if (const auto* form = dodp::questionAs<dodp::InputQuestion>(answer)) {
        for (const dodp::questionItem& input : form->inputs)
            category.children.append(dodp::menuEntry(input.text, input.id + dodp::currencySeparator));
    } else {
        return std::nullopt;
    }
    return category;
}

} // namespace

bool MTMDO::init(ContentProviderPtr provider) {
    const bool usable = DODP::init(provider);
    readingSystemAttributes.preferredUILanguage = "sv";
    keepLastLoginCategory(provider->categories, keptCategory_);
    synchroniser.setCustomReturn([this](const QString& contentId) { removeFromBookshelf(contentId); });
    return usable;
}

CategoryFuturePtr MTMDO::getCategories(const QString& identifier) {
    const auto future = pendingCategories_.begin();
    if (identifier.compare(keptCategory_.filter, Qt::CaseInsensitive) == 0) {
        future->resolve(std::exchange(keptCategory_, {}));
        return future;
    }
    const bool isAmbiguous = identifier.count(dodp::currencySeparator) > 1;
    const dodp::MenuAnswer chosen(isAmbiguous ? QString() : identifier, dodp::currencySeparator);
    const auto onAnswer = [future](const dodp::Question& answer) {
        if (const auto category = categoryOf(answer))
            future->resolve(*category);
        else
            future->abandon(true);
    };
    client.getQuestions(chosen.responses(), {future, onAnswer});
    return future;
}

bool MTMDO::browseResultHook(const SearchContext& context, dodp::contentList& list) {
    const int pageSize = context.query.pageSize;
    const int first = pageSize * (context.query.pageNum - 1);
    const int received = list.items.size();
    if (received < list.totalItems && list.totalItems < pageSize && !context.askedAgain) {
        SearchContext again = context;
        again.askedAgain = true;
        requestItems(again, {first, list.totalItems - 1});
        return true;
    }
    // Some of its lists come whole, whatever range was asked for.
    if (received > pageSize)
        list.items = list.items.mid(first, pageSize);
    return false;
}

FileDownload* MTMDO::createFileDownload(const Content::Book& book) {
    return new MTMDownload(session, book, workFolder);
}

void MTMDO::removeFromBookshelf(const QString& contentId) {
    client.getQuestions({{"removeFromBookshelf", contentId}}, [this, contentId](const dodp::Question& answer) {
        const bool inDoubt =
            answer.unreadable || answer.error == dodp::InternalServerError || answer.error == dodp::NoActiveSession;
        synchroniser.onReturn(contentId, !inDoubt);
    });
}

} // namespace bs::ContentProvider::Implementations
