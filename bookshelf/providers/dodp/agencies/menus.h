/// Turns a service's questions into the categories that the host shows as dynamic menus, and a chosen entry back into
/// an answer. An entry's identifier is a question id and a value, joined by the agency's separator.
#pragma once

#include "core/category.h"
#include "providers/dodp/protocol/questions.h"
#include "providers/dodp/protocol/request_writer.h"

namespace bs::dodp {

inline constexpr QChar currencySeparator{u'¤'};

struct MenuAnswer {
    /// Unless the identifier has exactly two parts, the value is empty.
    MenuAnswer(const QString& identifier, QChar separator);

    UserResponses responses() const { return {{questionId, value}}; }

    QString questionId;
    QString value;
};

/// An entry that, when chosen, asks for the categories of `identifier`.
ContentProvider::Category menuEntry(const QString& name, const QString& identifier);
/// A level with one entry for each choice, whose filter is its identifier.
ContentProvider::Category menuOf(const MultiChoice& question, QChar separator);
/// An entry whose content list is browsed.
ContentProvider::Category listEntry(const ContentListQuestion& question);

} // namespace bs::dodp
