/// The calls to the account service. Without its address and a token nothing is sent, and the calls that answer report
/// a failure. They belong to the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace lq {
struct LQContentProviderWrap;
}

namespace lq::LQServerManager {

/// Reports a sign-in to the library under the name that the reader is known by there. Nothing is sent without one: a
/// token is a credential of the library alone.
void registerUserReferenceLibraryLoginWithCP(const LQContentProviderWrap& library);
void registerFailedBook(const std::string& json);
void saveVoiceDownloaded();

/// The addresses come from a library's categories. `done` gets the name of the joined group.
void joinGroup(const std::string& joinUrl, const std::string& inviteCode,
               std::function<void(std::optional<std::string>)> done);
void leaveGroup(const std::string& leaveUrl, std::function<void(bool left)> done);

/// Empty for a local reader.
std::string getServiceRoleType();

} // namespace lq::LQServerManager
