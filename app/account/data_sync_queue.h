/// Connects the data-sync client to the network and to the reader's account. It belongs to the main thread.
#pragma once

#include <functional>
#include <string>

namespace lq::LQDataSyncQueue {

/// Told whether the client applied the reply.
using Callback = std::function<void(bool applied)>;

/// Gives the client its HTTP function and the service's address and, when the reader has a token, switches sync on.
/// The preferences must have been loaded.
void start();

void setQuorvinIdTokenWith(const std::string& token);
void setClientIdWith(const std::string& clientId, const std::string& version, int serviceRole, bool isOrganisationUser);

/// After false, the callback is never called.
bool syncWith(const std::string& group, const std::string& name, Callback callback);
bool fetchMetaWith(const std::string& group, Callback callback);

bool isSignificantlyDifferent(double a, double b);

} // namespace lq::LQDataSyncQueue
