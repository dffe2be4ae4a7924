/// Checked reading of JSON. Whatever does not have the expected shape throws MalformedJson, so a reader can take a
/// whole document apart first and change its store only afterwards.
#pragma once

#include <picojson.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace datasync::json {

using Value = picojson::value;
using Object = picojson::object;
using Array = picojson::array;

struct MalformedJson : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Parses the value at the start of the text.
Value parse(std::string_view text);

template <class T>
const T& as(const Value& value) {
    if (!value.is<T>())
        throw MalformedJson("a JSON value is of the wrong kind");
    return value.get<T>();
}

/// Null when the object has no such member.
const Value* find(const Object& object, const std::string& name);

const Value& member(const Object& object, const std::string& name);

template <class T>
const T& required(const Object& object, const std::string& name) {
    return as<T>(member(object, name));
}

template <class T>
std::optional<T> optional(const Object& object, const std::string& name) {
    const Value* value = find(object, name);
    return value ? std::optional(as<T>(*value)) : std::nullopt;
}

/// Drops the fraction.
std::int64_t toInteger(double number);

} // namespace datasync::json
