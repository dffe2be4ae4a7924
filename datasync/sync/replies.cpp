#include "sync/replies.h"

#include "store/number_text.h"

#include <iostream>

namespace datasync {
namespace {

enum HttpStatus { Ok = 200, Created = 201, NotFound = 404 };

bool editedSince(const std::shared_ptr<Setting>& setting, EditClock::Tick tick) {
    return setting && setting->lastEdit > tick;
}

/// Whether the reader has changed the setting since the request left, so that the reply is out of date.
bool isSuperseded(const SettingRequest& request) {
    return editedSince(request.group->getSetting(request.name), request.sent);
}

SettingType typeOnTheWire(double type) {
    switch (json::toInteger(type)) {
    case 0:
        return SettingType::Text;
    case 1:
        return SettingType::Number;
    case 4:
        return SettingType::Values;
    case listTypeOnTheWire:
        return SettingType::List;
    default:
        throw json::MalformedJson("a setting has an unknown type");
    }
}

void markSynced(Setting& setting, const json::Object& stored) {
    setting.markSynced(json::toInteger(json::optional<double>(stored, "revision").value_or(0)));
    if (const auto change = json::optional<std::string>(stored, "change"))
        setting.setServerChanged(*change);
}

/// The setting as a 200 reply leaves it, or nothing when the reply says nothing about it.
std::optional<Setting> merged(const json::Object& reply, const std::shared_ptr<Setting>& local) {
    Setting result = local ? *local : Setting();
    if (reply.contains("setting") && reply.contains("type") && reply.contains("default")) {
        const auto& stored = json::required<json::Object>(reply, "setting");
        json::required<double>(stored, "revision");
        result.takeData(typeOnTheWire(json::required<double>(reply, "type")), json::member(stored, "data"));
        markSynced(result, stored);
        return result;
    }
    // A flat reply does not name the type, so it can only update a setting that is already here.
    const json::Value* data = json::find(reply, "data");
    if (!local || (!data && !reply.contains("revision")))
        return std::nullopt;
    if (data)
        result.takeData(result.type, *data);
    markSynced(result, reply);
    return result;
}

bool applyOk(const json::Object& reply, const SettingRequest& request) {
    if (request.isDelete) {
        if (!isSuperseded(request))
            request.group->removeSetting(request.name);
        return true;
    }
    std::optional<Setting> result = merged(reply, request.setting);
    if (result && !isSuperseded(request)) {
        const auto target = request.setting ? request.setting : request.group->getOrCreateSetting(request.name);
        *target = std::move(*result);
    }
    return true;
}

bool applyCreated(const json::Object& reply, const SettingRequest& request) {
    if (!request.setting)
        return false;
    Pairs deletions;
    for (const json::Value& entry : json::optional<json::Array>(reply, "deleted").value_or(json::Array())) {
        const auto& names = json::as<json::Object>(entry);
        deletions.emplace_back(json::required<std::string>(names, "group"), json::required<std::string>(names, "name"));
    }
    const auto change = json::optional<std::string>(reply, "change");

    if (!isSuperseded(request))
        request.setting->markClean();
    if (change)
        request.setting->setServerChanged(*change);
    if (const auto store = request.generalStore.lock()) {
        for (const auto& [group, name] : deletions) {
            if (!editedSince(store->getSetting(group, name), request.sent))
                store->removeSetting(group, name);
        }
    }
    return true;
}

bool applyNotFound(const SettingRequest& request) {
    if (!request.setting || request.setting->dirty || isSuperseded(request))
        return false;
    request.group->removeSetting(request.name);
    return true;
}

std::string extraText(const json::Value& value) {
    constexpr int significantDigits = 6;
    if (value.is<double>())
        return formatSignificant(value.get<double>(), significantDigits);
    return value.is<std::string>() ? value.get<std::string>() : "ERR";
}

ServerMeta readServerMeta(const json::Object& entry) {
    ServerMeta meta;
    for (const auto& [key, value] : entry) {
        if (key == "change")
            meta.changed = parseTimestamp(json::as<std::string>(value));
        else if (key == "revision")
            meta.revision = json::toInteger(json::as<double>(value));
        else
            meta.extra.emplace_back(key, extraText(value));
    }
    return meta;
}

bool refuse(const json::MalformedJson& error) {
    std::cerr << error.what() << '\n';
    return false;
}

} // namespace

bool handleSettingReply(int status, std::string_view body, const SettingRequest& request) {
    try {
        switch (status) {
        case Ok:
            return applyOk(json::as<json::Object>(json::parse(body)), request);
        case Created:
            return applyCreated(json::as<json::Object>(json::parse(body.empty() ? "{}" : body)), request);
        case NotFound:
            return applyNotFound(request);
        default:
            return false;
        }
    } catch (const json::MalformedJson& error) {
        return refuse(error);
    }
}

bool handleMetaListReply(int status, std::string_view body, const MetaRequest& request) {
    if (status != Ok)
        return false;
    try {
        const json::Value reply = json::parse(body);
        std::map<std::string, ServerMeta> list;
        // The service writes its empty list as an empty array, and any other as an object of entries. Since a list
        // removes what it leaves out, nothing else may pass for one: not an empty object, nor an array of anything.
        if (reply.is<json::Array>()) {
            if (!reply.get<json::Array>().empty())
                throw json::MalformedJson("a list of settings is an array with members");
        } else {
            const auto& entries = json::as<json::Object>(reply);
            if (entries.empty())
                throw json::MalformedJson("a list of settings is an empty object");
            for (const auto& [name, entry] : entries)
                list[name] = readServerMeta(json::as<json::Object>(entry));
        }
        request.group->setServerMeta(std::move(list), request.baseline);
        return true;
    } catch (const json::MalformedJson& error) {
        return refuse(error);
    }
}

} // namespace datasync
