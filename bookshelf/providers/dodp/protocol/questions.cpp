#include "providers/dodp/protocol/questions.h"

namespace bs::dodp {

namespace {

using xml::XML_Element;

void takeLabel(const XML_Element& label, questionItem& item) {
    item.text = label.findFirstText("text");
    if (const XML_Element* audio = label.findFirst("audio"))
        item.audio = audio->attributeValue("uri");
}

/// Takes the label from anywhere below the element.
questionItem readLabel(const XML_Element& element) {
    questionItem item{element.attributeValue("id"), {}, {}};
    if (const XML_Element* label = element.findFirst("label"))
        takeLabel(*label, item);
    return item;
}

/// Takes only the element's own labels, not those of its choices.
questionItem readPrompt(const XML_Element& element) {
    questionItem item{element.attributeValue("id"), {}, {}};
    for (const XML_Element& child : element.children) {
        if (child.isNamedIgnoringCase("label"))
            takeLabel(child, item);
    }
    return item;
}

MultiChoice readMultiChoice(const XML_Element& reply, const XML_Element& element) {
    MultiChoice menu{readPrompt(element), {}};
    for (const XML_Element* choice : reply.findAll("choice"))
        menu.choices.append(readLabel(*choice));
    return menu;
}

InputQuestion readInputs(const XML_Element& reply) {
    InputQuestion form;
    if (const XML_Element* questions = reply.findFirst("questions")) {
        for (const XML_Element& child : questions->children) {
            if (child.isNamedIgnoringCase("inputQuestion"))
                form.inputs.append(readPrompt(child));
        }
    }
    return form;
}

} // namespace

std::optional<question> readQuestion(const XML_Element& reply) {
    if (const XML_Element* element = reply.findFirst("multipleChoiceQuestion"))
        return readMultiChoice(reply, *element);
    if (const XML_Element* reference = reply.findFirst("contentListRef"))
        return ContentListQuestion{reference->value};
    if (reply.findFirst("inputQuestion"))
        return readInputs(reply);
    if (!reply.findFirst("label"))
        return std::nullopt;
    const questionItem label = readLabel(reply);
    return LabelQuestion{label.text, label.audio};
}

} // namespace bs::dodp
