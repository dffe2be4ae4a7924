#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ust::XML {

/// An element's attributes in document order. Names keep their prefixes, and case counts.
class AttributeList : public std::vector<std::pair<std::string, std::string>> {
public:
    using vector::vector;

    /// From names and values in turn, ending with a null name.
    static AttributeList fromArray(const char* const* namesAndValues) {
        AttributeList list;
        for (auto pair = namesAndValues; pair && pair[0]; pair += 2)
            list.emplace_back(pair[0], pair[1] ? pair[1] : "");
        return list;
    }

    /// Null when there is none.
    const std::string* getAttribute(std::string_view name) const {
        for (const auto& [key, value] : *this) {
            if (key == name)
                return &value;
        }
        return nullptr;
    }

    std::string_view getAttributeOrDefault(std::string_view name, std::string_view fallback) const {
        const std::string* value = getAttribute(name);
        return value ? *value : fallback;
    }

    bool hasAttributeValue(std::string_view name, std::string_view value) const {
        const std::string* found = getAttribute(name);
        return found && *found == value;
    }

    /// Empty when there is none.
    const std::string& operator[](std::string_view name) const {
        static const std::string none;
        const std::string* value = getAttribute(name);
        return value ? *value : none;
    }
};

} // namespace ust::XML
