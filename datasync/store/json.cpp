#include "store/json.h"

#include <algorithm>

namespace datasync::json {
namespace {

/// The parser recurses, so a document of nothing but brackets would overflow the stack.
bool nestsTooDeeply(std::string_view text) {
    constexpr int deepestNesting = 64;
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size() && depth <= deepestNesting; ++i) {
        const char c = text[i];
        if (c == '"')
            inString = !inString;
        else if (inString)
            i += c == '\\';
        else if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}')
            --depth;
    }
    return depth > deepestNesting;
}

} // namespace

Value parse(std::string_view text) {
    if (nestsTooDeeply(text))
        throw MalformedJson("JSON is nested too deeply");
    Value value;
    std::string error;
    try {
        picojson::parse(value, text.begin(), text.end(), &error);
    } catch (const std::overflow_error&) {
        error = "a JSON number is out of range";
    }
    if (!error.empty())
        throw MalformedJson(error);
    return value;
}

const Value* find(const Object& object, const std::string& name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &found->second;
}

const Value& member(const Object& object, const std::string& name) {
    if (const Value* value = find(object, name))
        return *value;
    throw MalformedJson("the JSON member \"" + name + "\" is missing");
}

std::int64_t toInteger(double number) {
    constexpr double limit = 0x1p62;
    return static_cast<std::int64_t>(std::clamp(number, -limit, limit));
}

} // namespace datasync::json
