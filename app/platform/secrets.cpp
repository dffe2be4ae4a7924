#include "platform/secrets.h"

#include "platform/folders.h"

#include <glib/gstdio.h>
#include <libsecret/secret.h>

namespace lq::Secrets {
namespace {

constexpr char nameAttribute[] = "name";

const SecretSchema* schema() {
    static const SecretSchema* const made = secret_schema_new("org.lumenquill.Lumenquill", SECRET_SCHEMA_NONE,
                                                              nameAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    return made;
}

std::filesystem::path fileFor(const std::string& name) {
    return documentsFolder() / "secrets" / safeFileName(name);
}

void removeFileFor(const std::string& name) {
    std::error_code error;
    std::filesystem::remove(fileFor(name), error);
}

bool isPrivate(const std::filesystem::path& file) {
    using std::filesystem::perms;
    std::error_code error;
    return (status(file, error).permissions() & (perms::group_all | perms::others_all)) == perms::none;
}

} // namespace

std::optional<std::string> load(const std::string& name) {
    if (std::optional<std::string> secret = readFile(fileFor(name))) {
        if (isPrivate(fileFor(name)))
            return secret;
        g_warning("%s is ignored, because others can read it", fileFor(name).c_str());
    }
    char* found = secret_password_lookup_sync(schema(), nullptr, nullptr, nameAttribute, name.c_str(), nullptr);
    if (!found)
        return {};
    std::string secret = found;
    secret_password_free(found);
    return secret;
}

bool store(const std::string& name, const std::string& secret) {
    if (secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, ("Lumenquill: " + name).c_str(), secret.c_str(),
                                   nullptr, nullptr, nameAttribute, name.c_str(), nullptr)) {
        removeFileFor(name);
        return true;
    }
    g_mkdir_with_parents(fileFor(name).parent_path().c_str(), S_IRWXU);
    return replaceFile(fileFor(name), secret);
}

void remove(const std::string& name) {
    removeFileFor(name);
    secret_password_clear_sync(schema(), nullptr, nullptr, nameAttribute, name.c_str(), nullptr);
}

} // namespace lq::Secrets
