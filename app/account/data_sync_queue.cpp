#include "account/data_sync_queue.h"

#include "account/identity.h"
#include "platform/configuration.h"
#include "platform/http.h"
#include "shell/text_format.h"

#include <datasync/datasync.h>
#include <glibmm/ustring.h>
#include <span>

namespace lq::LQDataSyncQueue {
namespace {

struct Account {
    std::string token;
    std::string clientId;
    std::string version;
    ClientInfo info{};
};

Account& account() {
    static Account current;
    return current;
}

/// A screen's request has its Callback as the host context, and the client's own requests have none.
bool queueHttpRequest(const char* method, const char* url, const char* const* headers, int headerCount,
                      const char* body, int bodyLength, void* hostContext, datasync_HttpCompletion completion,
                      void* completionContext) {
    HttpRequest request{method, url};
    if (request.method == "POST")
        request.body.assign(body, bodyLength);
    else if (request.method != "GET" && request.method != "DELETE")
        return false;
    for (const std::string_view header : std::span(headers, headerCount)) {
        if (const std::size_t colon = header.find(':'); colon != header.npos)
            request.headers.emplace_back(header.substr(0, colon), trimmed(header.substr(colon + 1)));
    }
    if (!account().token.empty())
        request.headers.emplace_back("x-access-token", account().token);

    const Callback callback = hostContext ? *static_cast<Callback*>(hostContext) : Callback();
    return sendHttpRequest(request, [=](const HttpResponse& response) {
        const auto header = response.headers.find("quorvinid-status-code");
        const int serviceStatus =
            header == response.headers.end() ? 0 : static_cast<int>(leadingNumber(header->second));
        const bool applied = completion(response.status, nullptr, 0, response.body.data(),
                                        static_cast<int>(response.body.size()), completionContext, serviceStatus);
        if (callback)
            callback(applied);
    });
}

} // namespace

void start() {
    static constexpr datasync_Callbacks callbacks{._onHttpRequest = queueHttpRequest};
    datasync_lumenquill_setCallbacks(&callbacks);
    datasync_lumenquill_setBaseUrl(configuredValue("sync", "url").c_str());
    datasync_lumenquill_setScrambleKey(configuredValue("sync", "scrambleKey").c_str());

    const std::string token = QIDHelper::retrieveTokenForService(QIDHelper::dataSyncService);
    if (token.empty())
        return;
    constexpr int serviceRole = 1;
    setQuorvinIdTokenWith(token);
    setClientIdWith("lq_ios", LQ_VERSION, serviceRole, configuredValue("account", "organisation") == "true");
    if (textOrEmpty(datasync_lumenquill_getDeviceId()).empty())
        datasync_lumenquill_setDeviceId(Glib::convert_return_gchar_ptr_to_ustring(g_uuid_string_random()).c_str());
}

void setQuorvinIdTokenWith(const std::string& token) {
    account().token = token;
    account().info.token = account().token.c_str();
}

void setClientIdWith(const std::string& clientId, const std::string& version, int serviceRole,
                     bool isOrganisationUser) {
    Account& kept = account();
    kept.clientId = clientId;
    kept.version = version;
    kept.info = {kept.token.c_str(), serviceRole, kept.clientId.c_str(), kept.version.c_str(), isOrganisationUser};
    datasync_lumenquill_setClientInfo(&kept.info);
}

bool syncWith(const std::string& group, const std::string& name, Callback callback) {
    return !account().token.empty() &&
           datasync_lumenquill_syncSettingWith(group.c_str(), name.c_str(), queueHttpRequest, &callback);
}

bool fetchMetaWith(const std::string& group, Callback callback) {
    return !account().token.empty() && datasync_lumenquill_fetchMetaWith(group.c_str(), queueHttpRequest, &callback);
}

bool isSignificantlyDifferent(double a, double b) {
    constexpr double tolerance = 0.001;
    return !(a < b + tolerance && b < a + tolerance);
}

} // namespace lq::LQDataSyncQueue
