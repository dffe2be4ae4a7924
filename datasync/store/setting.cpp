#include "store/setting.h"

namespace datasync {
namespace {

/// An object's members are sorted, so each key starts with its place: "00002_size".
json::Object listToJSON(const Pairs& list) {
    constexpr std::size_t indexDigits = 5;
    json::Object object;
    for (const auto& [name, value] : list) {
        std::string key = std::to_string(object.size());
        key.insert(0, indexDigits - std::min(indexDigits, key.size()), '0');
        object.emplace_hint(object.end(), key + '_' + name, value);
    }
    return object;
}

Pairs listFromJSON(const json::Object& object) {
    Pairs list;
    for (const auto& [key, value] : object) {
        const std::size_t separator = key.find('_');
        list.emplace_back(separator == std::string::npos ? key : key.substr(separator + 1),
                          json::as<std::string>(value));
    }
    return list;
}

json::Array metaToJSON(const Pairs& meta) {
    json::Array array;
    for (const auto& [name, value] : meta)
        array.emplace_back(json::Object{{"name", json::Value(name)}, {"value", json::Value(value)}});
    return array;
}

Pairs metaFromJSON(const json::Array& array) {
    Pairs meta;
    for (const json::Value& element : array) {
        const auto& pair = json::as<json::Object>(element);
        meta.emplace_back(json::required<std::string>(pair, "name"), json::required<std::string>(pair, "value"));
    }
    return meta;
}

SettingType typeOfStored(const json::Value& data, const json::Value* type) {
    if (data.is<std::string>())
        return SettingType::Text;
    if (data.is<double>())
        return SettingType::Number;
    if (!data.is<json::Object>())
        return SettingType::None;
    const bool isList = type && type->is<double>() && json::toInteger(type->get<double>()) == listTypeOnTheWire;
    return isList ? SettingType::List : SettingType::Values;
}

} // namespace

void Setting::touch() {
    transient = false;
    dirty = true;
    changed = now();
    lastEdit = EditClock::advance();
}

void Setting::markDeleted() {
    transient = false;
    deleted = true;
    changed = now();
    lastEdit = EditClock::advance();
}

void Setting::revive() {
    deleted = false;
    lastEdit = EditClock::advance();
}

void Setting::markClean() {
    transient = false;
    dirty = false;
    changed = unsetTime;
}

void Setting::markSynced(std::int64_t newRevision) {
    markClean();
    revision = newRevision;
    deleted = false;
    EditClock::advance();
}

void Setting::setServerChanged(std::string_view time) {
    serverChanged = parseTimestamp(time);
}

void Setting::takeData(SettingType dataType, const json::Value& data) {
    switch (dataType) {
    case SettingType::None:
        throw json::MalformedJson("a setting without a type cannot take data");
    case SettingType::Text:
        text = json::as<std::string>(data);
        break;
    case SettingType::Number:
        number = json::as<double>(data);
        break;
    case SettingType::Values:
        for (const auto& [key, value] : json::as<json::Object>(data))
            values[key] = json::as<std::string>(value);
        break;
    case SettingType::List:
        list = listFromJSON(json::as<json::Object>(data));
        break;
    }
    type = dataType;
}

json::Value Setting::toJSON(Form form) const {
    json::Value result{json::Object()};
    auto& object = result.get<json::Object>();
    object.emplace("revision", static_cast<double>(revision));
    object.emplace("changed", formatTimestamp(changed));
    object.emplace("meta", metaToJSON(meta));
    if (form == Form::File) {
        object.emplace("dirty", dirty);
        object.emplace("deleted", deleted);
        object.emplace("serverChanged", formatTimestamp(serverChanged));
    }
    switch (type) {
    case SettingType::None:
        break;
    case SettingType::Text:
        object.emplace("data", text);
        break;
    case SettingType::Number:
        object.emplace("data", number);
        break;
    case SettingType::Values:
        object.emplace("data", json::Object(values.begin(), values.end()));
        break;
    case SettingType::List:
        object.emplace("data", listToJSON(list));
        object.emplace("type", double{listTypeOnTheWire});
        break;
    }
    return result;
}

Setting Setting::fromJSON(const json::Object& object) {
    Setting setting{
        .dirty = json::required<bool>(object, "dirty"),
        .changed = parseTimestamp(json::required<std::string>(object, "changed")),
        .serverChanged = parseTimestamp(json::optional<std::string>(object, "serverChanged").value_or("")),
        .revision = json::toInteger(json::required<double>(object, "revision")),
        .deleted = json::optional<bool>(object, "deleted").value_or(false),
        .meta = metaFromJSON(json::optional<json::Array>(object, "meta").value_or(json::Array())),
    };
    if (const json::Value* data = json::find(object, "data")) {
        if (const SettingType type = typeOfStored(*data, json::find(object, "type")); type != SettingType::None)
            setting.takeData(type, *data);
    }
    return setting;
}

} // namespace datasync
