#pragma once

#include "foundation/attribute_list.h"
#include "foundation/text.h"

namespace ust {

/// The elements that are open during a parse, and their path, such as "html/body/h1/".
class ElementStack {
public:
    struct Element {
        std::string name;
        XML::AttributeList attributes;
    };

    void push(std::string name, XML::AttributeList attributes = {}) {
        (path_ += name) += '/';
        elements_.push_back({std::move(name), std::move(attributes)});
    }

    void pop() {
        if (elements_.empty())
            return;
        path_.resize(path_.size() - elements_.back().name.size() - 1);
        elements_.pop_back();
    }

    const std::string& path() const { return path_; }
    std::size_t depth() const { return elements_.size(); }
    /// Outermost first.
    const std::vector<Element>& elements() const { return elements_; }

    /// The innermost element, or the one so many levels around it; one without a name when there is none.
    const Element& top(std::size_t levelsUp = 0) const {
        static const Element none;
        return levelsUp < depth() ? elements_[depth() - 1 - levelsUp] : none;
    }

private:
    std::vector<Element> elements_;
    std::string path_;
};

} // namespace ust
