/// The library passwords that follow the reader's account from device to device. They belong to the main thread, and
/// without data sync nothing is stored or found.
#pragma once

#include "library/oauth_utils.h"

#include <sigc++/slot.h>

namespace lq {

/// `found` is called only if both the user name and the password are stored.
void fetchStoredCredentials(const std::string& providerId, sigc::slot<void(const Credentials&)> found);
void storeCredentials(const std::string& providerId, const Credentials& credentials);

} // namespace lq
