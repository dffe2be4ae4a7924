#include "account/user_storage.h"

#include "account/identity.h"
#include "account/unsaved_changes.h"
#include "platform/folders.h"
#include "shell/text_format.h"

namespace lq {
namespace {

std::string userKey(const std::string& key) {
    return key + '_' + QIDHelper::getUserID();
}

constexpr char readingOwner[] = "user storage, read";
constexpr char savingOwner[] = "user storage, saved";

} // namespace

LQUserStorage::LQUserStorage(const std::filesystem::path& file) : store_(file) {
    if (!store_.isReadable())
        unsaved::report(readingOwner, {"storage-settings_unreadable", "storage-settings_read_again"},
                        [this] { return store_.retryReading() && save(); });
}

LQUserStorage::~LQUserStorage() {
    unsaved::withdraw(readingOwner);
    unsaved::withdraw(savingOwner);
}

LQUserStorage& LQUserStorage::instance() {
    static LQUserStorage storage(documentsFolder() / "defaults.sqlite");
    return storage;
}

std::optional<std::string> LQUserStorage::valueForKey(const std::string& key) const {
    return store_.get(userKey(key));
}

void LQUserStorage::setValue(std::optional<std::string> value, const std::string& key) {
    store_.set(userKey(key), std::move(value));
    save();
}

bool LQUserStorage::save() {
    if (store_.save())
        return true;
    // Until the file has been read, the retry of reading it saves too.
    if (store_.isReadable())
        unsaved::report(savingOwner, {"storage-settings_not_saved", "storage-saved_again"}, [this] { return save(); });
    return false;
}

long long LQUserStorage::integerForKey(const std::string& key) const {
    return static_cast<long long>(leadingNumber(valueForKey(key).value_or("")));
}

} // namespace lq
