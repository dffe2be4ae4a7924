/// The kinds of question with which a service runs its menus and searches: plain values.
#pragma once

#include "providers/dodp/protocol/xml_tree.h"

#include <QList>

#include <optional>
#include <variant>

namespace bs::dodp {

/// One choice, or one thing to be typed in.
struct questionItem {
    QString id;
    QString text;
    /// The address of the spoken label.
    QString audio;
};

struct MultiChoice : questionItem {
    QList<questionItem> choices;
};

struct InputQuestion {
    QList<questionItem> inputs;
};

struct ContentListQuestion {
    /// The id of the list to fetch.
    QString contentListRef;
};

struct LabelQuestion {
    QString text;
    QString audio;
};

using question = std::variant<MultiChoice, InputQuestion, ContentListQuestion, LabelQuestion>;

/// The one question that a reply stands for. Of a mixed reply that is, in this order: the multiple choice (with the
/// choices of the whole reply), the content list, the inputs, the label.
std::optional<question> readQuestion(const xml::XML_Element& reply);

} // namespace bs::dodp
