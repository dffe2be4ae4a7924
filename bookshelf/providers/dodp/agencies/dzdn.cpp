#include "providers/dodp/agencies/dzdn.h"

#include "providers/dodp/agencies/menus.h"
#include "providers/dodp/book_mapping.h"

namespace bs::ContentProvider::Implementations {

namespace {

constexpr QChar separator{u'$'};

QString mimeTypeInProse(const QString& format) {
    const auto mentions = [&](const char* words) { return format.contains(words, Qt::CaseInsensitive); };
    if (!mentions("daisy audio")) {
        if (mentions("daisy text"))
            return "application/x-daisy3TextOnly";
        if (mentions("braille"))
            return "application/x-brf";
    }
    return "application/x-daisy202AudioOnly";
}

} // namespace

CategoryFuturePtr DZDN::getCategories(const QString& identifier) {
    const auto future = qts::makeFuture<Category>();
    const auto onAnswer = [this, future, identifier](const dodp::Question& answer) {
        if (answer.failed())
            future->abandon(true);
        else
            future->resolve(categoryOf(answer, identifier));
    };
    client.getQuestions(dodp::MenuAnswer(identifier, separator).responses(), {future, onAnswer});
    return future;
}

Category DZDN::categoryOf(const dodp::Question& answer, const QString& identifier) {
    if (const auto* menu = dodp::questionAs<dodp::MultiChoice>(answer))
        return std::exchange(firstMenu_, false) ? dodp::menuEntry(menu->text, identifier)
                                                : dodp::menuOf(*menu, separator);
    if (const auto* list = dodp::questionAs<dodp::ContentListQuestion>(answer))
        return dodp::listEntry(*list);

    Category category;
    if (const auto* form = dodp::questionAs<dodp::InputQuestion>(answer)) {
        category.renderInfo = {{"dynamic_input", "1"}, {"contentprovider_id", providerId}};
        for (const dodp::questionItem& input : form->inputs) {
            Category field;
            field.name = input.text;
            field.filter = input.id;
            category.children.append(field);
        }
    }
    return category;
}

void VA::searchResultHook(const SearchContext&, Content::Book& book) {
    book.generateId();
    if (book.localId.startsWith('='))
        book.localId.remove(0, 1);
}

Content::Book VA::onBookInfo(const dodp::Metadata& metadata, const Content::Book& book) {
    Content::Book described = dodp::bookFromMetadata(metadata.value, book);
    described.locations.first().mimetype = mimeTypeInProse(metadata.value.format);
    offerStream(described);
    return described;
}

} // namespace bs::ContentProvider::Implementations
