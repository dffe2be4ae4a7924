#include "account/user_storage.h"

#include "account/file_troubles.h"
#include "account/identity.h"
#include "account/unsaved_changes.h"
#include "platform/folders.h"
#include "shell/text_format.h"

namespace lq {
namespace {

std::string userKey(const std::string& key) {
    return key + '_' + QIDHelper::getUserID();
}

constexpr char owner[] = "user storage";

} // namespace

LQUserStorage::LQUserStorage(const std::filesystem::path& file) : store_(file) {
    if (store_.setAside())
        fileTroubles::tellSetAside("storage-file_device_settings", *store_.setAside());
    if (!store_.isReadable())
        unsaved::tellUnreadable(store_, owner, [this] { return store_.retryReading(); });
}

LQUserStorage::~LQUserStorage() {
    unsaved::withdrawSettings(owner);
}

LQUserStorage& LQUserStorage::instance() {
    static LQUserStorage storage(documentsFolder() / "defaults.sqlite");
    return storage;
}

std::optional<std::string> LQUserStorage::valueForKey(const std::string& key) const {
    return store_.get(userKey(key));
}

void LQUserStorage::setValue(std::optional<std::string> value, const std::string& key, Origin origin) {
    store_.set(userKey(key), std::move(value), origin);
    unsaved::saveSettings(store_, owner);
}

long long LQUserStorage::integerForKey(const std::string& key) const {
    return static_cast<long long>(leadingNumber(valueForKey(key).value_or("")));
}

} // namespace lq
