#include "office/docx_math.h"

#include "foundation/text.h"
#include "foundation/utf8.h"

#include <algorithm>
#include <utility>

namespace ust {
namespace {

using Node = DocxMath::Node;

bool isProperties(const Node& node) {
    return node.name.ends_with("Pr");
}

const Node* childOf(const Node& node, std::string_view name) {
    const auto found = std::ranges::find(node.children, name, &Node::name);
    return found == node.children.end() ? nullptr : &*found;
}

/// A property of a structure, which stands in the element of its properties, such as "m:chr" in "m:naryPr".
const Node* propertyOf(const Node& node, std::string_view name) {
    const Node* properties = childOf(node, node.name + "Pr");
    return properties ? childOf(*properties, name) : nullptr;
}

std::string propertyValue(const Node& node, std::string_view name, std::string_view fallback) {
    const Node* property = propertyOf(node, name);
    return property && property->value ? *property->value : std::string(fallback);
}

/// A switch is on where it is written without a value.
bool isOn(const Node& node, std::string_view name) {
    const Node* property = propertyOf(node, name);
    return property && isOneOf(property->value.value_or("1"), {"1", "true", "on"});
}

std::vector<const Node*> contentOf(const Node& node) {
    std::vector<const Node*> content;
    for (const Node& child : node.children) {
        if (!isProperties(child))
            content.push_back(&child);
    }
    return content;
}

bool isRun(const Node& node) {
    return node.name == "m:r" || node.name == "w:r";
}

/// Characters that join operands rather than belong to one: ASCII punctuation, arrows, operators and the like.
bool isOperatorCharacter(char32_t c) {
    if (c < 0x80)
        return !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.');
    return c == 0xB1 || c == 0xD7 || c == 0xF7 || c == 0xAC || c == 0xA6 || (c >= 0x2000 && c <= 0x206F) ||
           (c >= 0x2190 && c <= 0x23FF) || (c >= 0x27C0 && c <= 0x27FF) || (c >= 0x2900 && c <= 0x2AFF);
}

char32_t decode(std::string_view character) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(character[i])); };
    switch (character.size()) {
    case 1:
        return byte(0);
    case 2:
        return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    case 4:
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    default:
        return 0;
    }
}

/// One character, or letters and digits alone, such as "x", "∞", "2" or "10", which a script or a fraction takes as
/// they stand.
bool isSingleOperand(std::string_view text) {
    std::size_t characters = 0;
    bool joins = false;
    while (!text.empty()) {
        const std::size_t length = std::max<std::size_t>(1, utf8_characterLength(text));
        joins = joins || isOperatorCharacter(decode(text.substr(0, length)));
        text.remove_prefix(std::min(length, text.size()));
        ++characters;
    }
    return characters <= 1 || !joins;
}

std::string runText(const Node& run) {
    std::string text;
    for (const Node& child : run.children) {
        if (child.name == "m:t" || child.name == "w:t")
            text += child.text;
    }
    return text;
}

std::string render(const Node& node);

/// A name written upright, as "sin" or "lim", which names a function where no structure says so.
bool isUprightName(const Node& node) {
    if (!isRun(node))
        return false;
    const Node* properties = childOf(node, "m:rPr");
    const Node* style = properties ? childOf(*properties, "m:sty") : nullptr;
    const std::string text = runText(node);
    return style && style->value == "p" && text.size() >= 2 &&
           std::ranges::all_of(text, [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

/// Such a name, also with its limits or scripts, keeps apart from its argument as a function's name does.
bool endsInFunctionName(const Node& node) {
    if (isUprightName(node))
        return true;
    if (!isOneOf(node.name, {"m:sSub", "m:sSup", "m:sSubSup", "m:limLow", "m:limUpp"}))
        return false;
    const Node* base = childOf(node, "m:e");
    const std::vector<const Node*> content = base ? contentOf(*base) : std::vector<const Node*>();
    return content.size() == 1 && isUprightName(*content.front());
}

bool startsAnOperand(std::string_view text) {
    if (text.empty())
        return false;
    const std::size_t length = std::max<std::size_t>(1, utf8_characterLength(text));
    return !isOperatorCharacter(decode(text.substr(0, std::min(length, text.size()))));
}

/// Whether a part stands as one operand, without brackets around it.
bool isOperand(const Node& part) {
    const std::vector<const Node*> content = contentOf(part);
    if (std::ranges::all_of(content, [](const Node* node) { return isRun(*node); })) {
        std::string text;
        for (const Node* run : content)
            text += runText(*run);
        return isSingleOperand(text);
    }
    if (content.size() != 1)
        return false;
    const Node& only = *content.front();
    if (isOneOf(only.name, {"m:box", "m:phant"}))
        return !childOf(only, "m:e") || isOperand(*childOf(only, "m:e"));
    return isOneOf(only.name, {"m:d", "m:sSub", "m:sSup", "m:sSubSup", "m:sPre", "m:acc", "m:bar", "m:rad", "m:m",
                               "m:eqArr", "m:limLow", "m:limUpp", "m:groupChr", "m:borderBox"});
}

std::string partOf(const Node& node, std::string_view name) {
    const Node* part = childOf(node, name);
    return part ? render(*part) : std::string();
}

bool isScript(const Node& node) {
    return isOneOf(node.name, {"m:sSub", "m:sSup", "m:sSubSup"});
}

enum class Binding : std::uint8_t {
    Operand,
    /// A script's base or the script itself, where a script in a script is bracketed: "x^(2^k)".
    Script,
    /// What an accent stands on, which is one character unless it is bracketed: "(AB)̅".
    Character,
};

/// A part in brackets where it is more than one operand.
std::string operandOf(const Node& node, std::string_view name, Binding binding = Binding::Operand) {
    const Node* part = childOf(node, name);
    if (!part)
        return {};
    const std::string text = render(*part);
    const std::vector<const Node*> content = contentOf(*part);
    const bool bracketed = !isOperand(*part) ||
                           (binding == Binding::Script && content.size() == 1 && isScript(*content.front())) ||
                           (binding == Binding::Character && utf8_characterLength(text) != text.size());
    return text.empty() || !bracketed ? text : '(' + text + ')';
}

std::string scriptOf(const Node& node, std::string_view name, std::string_view mark) {
    const std::string script = operandOf(node, name, Binding::Script);
    return script.empty() ? script : std::string(mark) + script;
}

std::string joined(const Node& node, std::string_view name, std::string_view separator) {
    std::string text;
    bool first = true;
    for (const Node& child : node.children) {
        if (child.name != name)
            continue;
        if (!std::exchange(first, false))
            text += separator;
        text += render(child);
    }
    return text;
}

/// Accents that a formula gives as spacing characters, as their combining ones.
std::string combining(const std::string& accent) {
    static constexpr std::pair<std::string_view, std::string_view> spacing[] = {
        {"\u00AF", "\u0304"}, {"^", "\u0302"},      {"\u02C6", "\u0302"}, {"~", "\u0303"},      {"\u02DC", "\u0303"},
        {"\u02D9", "\u0307"}, {"\u00A8", "\u0308"}, {"\u00B4", "\u0301"}, {"`", "\u0300"},      {"\u02C7", "\u030C"},
        {"\u02D8", "\u0306"}, {"\u2192", "\u20D7"}, {"\u2190", "\u20D6"}, {"\u2194", "\u20E1"}, {"\u203E", "\u0305"},
    };
    const auto* found = std::ranges::find(spacing, accent, &std::pair<std::string_view, std::string_view>::first);
    return found == std::end(spacing) ? accent : std::string(found->second);
}

std::string render(const Node& node) {
    const std::string_view name = node.name;
    if (node.flattened || name == "m:t" || name == "w:t")
        return node.text;
    if (isRun(node))
        return runText(node);
    if (name == "m:f") {
        const bool stacked = propertyValue(node, "m:type", "bar") == "noBar";
        return operandOf(node, "m:num") + (stacked ? "\u00A6" : "/") + operandOf(node, "m:den");
    }
    if (isScript(node))
        return operandOf(node, "m:e", Binding::Script) + scriptOf(node, "m:sub", "_") + scriptOf(node, "m:sup", "^");
    if (name == "m:sPre")
        return scriptOf(node, "m:sub", "_") + scriptOf(node, "m:sup", "^") + ' ' + operandOf(node, "m:e");
    if (name == "m:nary") {
        std::string text = propertyValue(node, "m:chr", "\u222B");
        if (!isOn(node, "m:subHide"))
            text += scriptOf(node, "m:sub", "_");
        if (!isOn(node, "m:supHide"))
            text += scriptOf(node, "m:sup", "^");
        const std::string argument = operandOf(node, "m:e");
        return argument.empty() ? text : text + ' ' + argument;
    }
    if (name == "m:func") {
        const Node* argument = childOf(node, "m:e");
        const std::vector<const Node*> content = argument ? contentOf(*argument) : std::vector<const Node*>();
        // A bracketed argument follows the name at once, as "sin(x)".
        const bool bracketed = !content.empty() && content.front()->name == "m:d";
        return partOf(node, "m:fName") + (bracketed ? "" : " ") + operandOf(node, "m:e");
    }
    if (name == "m:limLow")
        return operandOf(node, "m:e") + scriptOf(node, "m:lim", "_");
    if (name == "m:limUpp")
        return operandOf(node, "m:e") + scriptOf(node, "m:lim", "^");
    if (name == "m:acc")
        return operandOf(node, "m:e", Binding::Character) + combining(propertyValue(node, "m:chr", "\u0302"));
    if (name == "m:bar") {
        return operandOf(node, "m:e", Binding::Character) +
               (propertyValue(node, "m:pos", "bot") == "top" ? "\u0305" : "\u0332");
    }
    if (name == "m:groupChr")
        return propertyValue(node, "m:chr", "\u23DF") + operandOf(node, "m:e");
    if (name == "m:rad") {
        const std::string degree = isOn(node, "m:degHide") ? std::string() : partOf(node, "m:deg");
        if (degree.empty())
            return "\u221A" + operandOf(node, "m:e");
        if (degree == "3" || degree == "4")
            return (degree == "3" ? "\u221B" : "\u221C") + operandOf(node, "m:e");
        return "\u221A(" + degree + '&' + partOf(node, "m:e") + ')';
    }
    if (name == "m:d") {
        return propertyValue(node, "m:begChr", "(") + joined(node, "m:e", propertyValue(node, "m:sepChr", "|")) +
               propertyValue(node, "m:endChr", ")");
    }
    if (name == "m:m") {
        std::string rows;
        for (const Node& row : node.children) {
            if (row.name == "m:mr")
                rows += (rows.empty() ? "" : "@") + joined(row, "m:e", "&");
        }
        return "\u25A0(" + rows + ')';
    }
    if (name == "m:eqArr")
        return "\u2588(" + joined(node, "m:e", "@") + ')';
    if (name == "m:borderBox")
        return "\u25AD(" + partOf(node, "m:e") + ')';
    if (name == "m:phant" && propertyOf(node, "m:show") && !isOn(node, "m:show"))
        return {};
    std::string text;
    const Node* previous = nullptr;
    for (const Node* child : contentOf(node)) {
        const std::string next = render(*child);
        if (previous && endsInFunctionName(*previous) && startsAnOperand(next))
            text += ' ';
        text += next;
        previous = child;
    }
    return text;
}

} // namespace

void DocxMath::start(std::string_view name, const XML::AttributeList& attributes, DocxParagraph& paragraph) {
    if (open_.empty()) {
        if (name == "m:oMathPara") {
            ++displays_;
            paragraph.breakUnlessAtLineStart();
        } else if (name == "m:oMath") {
            // Each formula of a display is a line of its own.
            if (displays_ > 0)
                paragraph.breakUnlessAtLineStart();
            formula_ = {.name = std::string(name)};
            open_.push_back({&formula_, true, false});
            ownNodes_ = 1;
        }
        return;
    }
    Node& parent = *open_.back().node;
    const bool isText = name == "m:t" || name == "w:t";
    if (parent.flattened || (!isOneOf(name, {"w:r", "w:t"}) && !name.starts_with("m:"))) {
        open_.push_back({&parent, false, parent.flattened && isText});
        return;
    }
    Node& child = parent.children.emplace_back();
    child.name = name;
    if (const std::string* value = attributes.getAttribute("m:val"))
        child.value = *value;
    child.flattened = ++ownNodes_ == deepestNesting;
    open_.push_back({&child, true, isText});
}

void DocxMath::characters(std::string_view text) {
    if (!open_.empty() && open_.back().takesLetters) {
        std::string& kept = open_.back().node->text;
        std::ranges::copy_if(text, std::back_inserter(kept), [](char c) { return c != '\n' && c != '\r'; });
    }
}

void DocxMath::end(std::string_view name, DocxParagraph& paragraph) {
    if (!open_.empty()) {
        ownNodes_ -= open_.back().isOwn;
        open_.pop_back();
        if (open_.empty()) {
            paragraph.addText(render(formula_), {});
            formula_ = {};
            if (displays_ > 0)
                paragraph.breakUnlessAtLineStart();
        }
    } else if (name == "m:oMathPara" && displays_ > 0) {
        --displays_;
        paragraph.breakUnlessAtLineStart();
    }
}

} // namespace ust
