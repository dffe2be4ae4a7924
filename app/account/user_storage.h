/// Small values that each reader keeps on this device. Every change is saved at once, or told and tried again. It
/// belongs to the main thread.
#pragma once

#include "platform/key_value_store.h"

namespace lq {

class LQUserStorage {
public:
    static LQUserStorage& instance();
    /// A file that cannot be read is told, and read again until it can be.
    explicit LQUserStorage(const std::filesystem::path& file);
    ~LQUserStorage();
    LQUserStorage(const LQUserStorage&) = delete;
    LQUserStorage& operator=(const LQUserStorage&) = delete;

    std::optional<std::string> valueForKey(const std::string& key) const;
    using Origin = KeyValueStore::Origin;

    /// None removes the value.
    void setValue(std::optional<std::string> value, const std::string& key, Origin origin = Origin::Reader);

    /// An absent value reads as 0 or false.
    long long integerForKey(const std::string& key) const;
    void setInteger(long long value, const std::string& key, Origin origin = Origin::Reader) {
        setValue(std::to_string(value), key, origin);
    }
    bool boolForKey(const std::string& key) const { return integerForKey(key) != 0; }
    void setBool(bool value, const std::string& key, Origin origin = Origin::Reader) { setInteger(value, key, origin); }

private:
    KeyValueStore store_;
};

} // namespace lq
