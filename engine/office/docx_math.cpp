#include "office/docx_math.h"

#include <algorithm>

namespace ust {
namespace {

using namespace std::string_view_literals;

bool isOperatorPart(std::string_view name) {
    return name == "m:sub" || name == "m:sup" || name == "m:e";
}

} // namespace

void DocxMath::start(std::string_view name, const XML::AttributeList& attributes, DocxParagraph& paragraph) {
    if (!name.starts_with("m:"))
        return;
    static constexpr std::pair<std::string_view, Kind> kinds[] = {
        {"m:oMathPara", Kind::Display}, {"m:d", Kind::Delimiters}, {"m:f", Kind::Fraction},
        {"m:nary", Kind::Operator},     {"m:rad", Kind::Root},     {"m:m", Kind::Matrix},
        {"m:mr", Kind::MatrixRow},      {"m:eqArr", Kind::Lines},  {"m:func", Kind::Function},
        {"m:limLow", Kind::Limit},      {"m:limUpp", Kind::Limit},
    };
    const auto* kind = std::ranges::find(kinds, name, &std::pair<std::string_view, Kind>::first);
    Structure structure{.kind = kind == std::end(kinds) ? Kind::Other : kind->second};
    // Drawn as the standard says, unless the structure's properties say otherwise.
    if (structure.kind == Kind::Delimiters)
        structure = {Kind::Delimiters, "(", "|", ")"};
    else if (structure.kind == Kind::Fraction)
        structure.separator = "/";
    else if (structure.kind == Kind::Operator)
        structure.opening = "\u222B";

    if (structure.kind == Kind::Display || (name == "m:oMath" && !open_.empty() && open_.back().kind == Kind::Display))
        paragraph.breakUnlessAtLineStart();
    else if (!open_.empty())
        paragraph.addText(before(name, open_.back()), {});
    open_.push_back(std::move(structure));
    setProperty(name, attributes);
}

/// The properties of a structure come first in it, each in an element of the structure's properties.
void DocxMath::setProperty(std::string_view name, const XML::AttributeList& attributes) {
    const std::string* value = attributes.getAttribute("m:val");
    if (!value || open_.size() < 3)
        return;
    Structure& structure = open_[open_.size() - 3];
    if (structure.kind == Kind::Delimiters) {
        if (name == "m:begChr")
            structure.opening = *value;
        else if (name == "m:sepChr")
            structure.separator = *value;
        else if (name == "m:endChr")
            structure.closing = *value;
    } else if (structure.kind == Kind::Operator && name == "m:chr") {
        structure.opening = *value;
    } else if (structure.kind == Kind::Fraction && name == "m:type" && *value == "noBar") {
        // A binomial coefficient, one part above the other.
        structure.separator = " ";
    }
}

std::string_view DocxMath::before(std::string_view name, Structure& parent) {
    const bool argument = name == "m:e";
    switch (parent.kind) {
    case Kind::Delimiters:
        return argument ? (parent.parts++ == 0 ? parent.opening : parent.separator) : ""sv;
    case Kind::Fraction:
        return name == "m:den" ? parent.separator : ""sv;
    case Kind::Operator:
        // The operator stands before its limits and its argument, which the properties precede; the argument stands
        // apart from the limits.
        if (!isOperatorPart(name))
            return ""sv;
        return parent.parts++ == 0 ? parent.opening : argument ? " "sv : ""sv;
    case Kind::Root:
        return argument ? "\u221A"sv : ""sv;
    case Kind::Matrix:
        return name == "m:mr" && parent.parts++ > 0 ? " "sv : ""sv;
    case Kind::MatrixRow:
    case Kind::Lines:
        return argument && parent.parts++ > 0 ? " "sv : ""sv;
    case Kind::Function:
        return argument ? " "sv : ""sv;
    case Kind::Limit:
        return name == "m:lim" ? " "sv : ""sv;
    case Kind::Display:
    case Kind::Other:
        break;
    }
    return ""sv;
}

void DocxMath::end(std::string_view name, DocxParagraph& paragraph) {
    if (!name.starts_with("m:") || open_.empty())
        return;
    const Structure structure = std::move(open_.back());
    open_.pop_back();
    if (structure.kind == Kind::Delimiters && structure.parts > 0)
        paragraph.addText(structure.closing, {});
    else if (structure.kind == Kind::Display)
        paragraph.breakUnlessAtLineStart();
}

} // namespace ust
