/// One stored value with what synchronisation must know about it. Its group owns it, and requests in flight share it.
#pragma once

#include "store/edit_clock.h"
#include "store/json.h"
#include "store/timestamp.h"

#include <map>
#include <string>
#include <vector>

namespace datasync {

enum class SettingType { None, Text, Number, Values, List };

using Values = std::map<std::string, std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

/// The number by which files and the service mark a list.
inline constexpr int listTypeOnTheWire = 5;

struct Setting {
    /// A file keeps everything; an upload leaves out "dirty", "deleted" and "serverChanged".
    enum class Form { File, Upload };

    /// Says which of the next four members counts.
    SettingType type = SettingType::None;
    double number = 0;
    std::string text;
    Values values;
    Pairs list;

    /// Changed here and not yet accepted by the service.
    bool dirty = false;
    Time changed = unsetTime;
    Time serverChanged = unsetTime;
    std::int64_t revision = 0;
    /// Only declared: neither saved nor sent.
    bool transient = false;
    /// A tombstone, kept until the deletion has been sent. Changed only through the operations below.
    bool deleted = false;
    Pairs meta;
    /// When this process last changed the setting. A reply to an older request must leave it alone.
    EditClock::Tick lastEdit = 0;

    void touch();
    void markDeleted();
    void revive();
    void markClean();
    void markSynced(std::int64_t newRevision);
    void setServerChanged(std::string_view time);

    /// Takes `data` as a value of the given type; a map is merged into `values`.
    void takeData(SettingType dataType, const json::Value& data);

    json::Value toJSON(Form form) const;
    static Setting fromJSON(const json::Object& object);
};

} // namespace datasync
