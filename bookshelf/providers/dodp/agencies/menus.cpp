#include "providers/dodp/agencies/menus.h"

namespace bs::dodp {

using ContentProvider::Category;

MenuAnswer::MenuAnswer(const QString& identifier, QChar separator) {
    const QStringList parts = identifier.split(separator);
    questionId = parts.first();
    if (parts.size() == 2)
        value = parts.last();
}

Category menuEntry(const QString& name, const QString& identifier) {
    Category entry;
    entry.name = name;
    entry.renderInfo = {{"dynamic_menu", "1"}, {"dynamic_menu_id", identifier}};
    return entry;
}

Category menuOf(const MultiChoice& question, QChar separator) {
    Category menu;
    menu.name = question.text;
    menu.filter = question.id;
    if (!question.audio.isEmpty())
        menu.setRenderInfo("audioUri", question.audio);
    for (const questionItem& choice : question.choices) {
        const QString identifier = question.id + separator + choice.id;
        menu.children.append(menuEntry(choice.text, identifier));
        menu.children.last().filter = identifier;
    }
    return menu;
}

Category listEntry(const ContentListQuestion& question) {
    Category entry;
    entry.filter = question.contentListRef;
    entry.renderInfo = {{"browse_search_result", "1"}, {"dynamic_menu_browse", "1"}};
    return entry;
}

} // namespace bs::dodp
