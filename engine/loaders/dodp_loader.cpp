#include "loaders/dodp_loader.h"

#include "foundation/log.h"
#include "foundation/memorystream.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/xml_parser.h"
#include "loaders/dodp_sessions.h"

namespace ust {
namespace {

StreamPtr postTo(const std::string& serviceUrl, HttpHeaders headers, const dodp::Request& request) {
    headers.push_back("Content-Length:" + std::to_string(request.envelope.size()));
    headers.push_back("Content-Type:text/xml;charset=utf-8");
    headers.push_back("SOAPAction: \"/" + request.operation + '"');
    return dodp::isWebAddress(serviceUrl) ? httpPost(serviceUrl, headers, request.envelope) : nullptr;
}

/// Whatever the answer, the session is over for this side.
void logOff(const std::vector<dodp::LiveSession>& sessions) {
    for (const dodp::LiveSession& session : sessions)
        readWhole(postTo(session.serviceUrl, session.extraHeaders, dodp::logOff()));
}

bool fail(const std::string& message, LoadError error) {
    ustLog(LogLevel::Error, "load", "%s", message.c_str());
    setLoadError(error);
    return false;
}

/// Whether a reply to logOn is a fault, says no, or is cut short before it could say yes.
bool isRefusal(std::string reply) {
    bool refused = false;
    bool inResult = false;
    const auto onStart = [&](std::string_view name, const XML::AttributeList&) {
        refused = refused || dodp::isElement(name, "Fault");
        inResult = dodp::isElement(name, "logOnResult");
    };
    const auto onCharacters = [&](std::string_view text) {
        refused = refused || (inResult && isOneOf(trimmed(text), {"false", "0"}));
    };
    const XML::Parsed parsed = XML::parseStream(std::make_shared<memorystream>(std::move(reply)),
                                                {.onStart = onStart, .onCharacters = onCharacters});
    return refused || parsed != XML::Parsed::Whole;
}

} // namespace

DODPv1ResourceLoader::~DODPv1ResourceLoader() {
    logOff(dodp::takeLiveSessionsOf(this));
    notifyResourceState(ResourceState::Released);
}

bool DODPv1ResourceLoader::load() {
    const auto start = logClockNow();
    // The session that this log-on takes the place of ends first.
    logOff(dodp::takeLiveSessionsAt(loan_.serviceUrl));
    const auto answer = [this](const dodp::QuestionResponse& response) {
        return exchange(dodp::getQuestions(response)).has_value();
    };
    // A service issues only what the session has asked the metadata of.
    const bool listed = logOn() && exchange(dodp::getServiceAttributes()) &&
                        exchange(dodp::setReadingSystemAttributes()) && std::ranges::all_of(loan_.responses, answer) &&
                        exchange(dodp::getContentMetadata(loan_.contentId)) &&
                        exchange(dodp::issueContent(loan_.contentId), LoadError::StreamIssueFailed) && listResources();
    if (!listed)
        return false;
    prepareHTTPResources();
    logDuration(start, LogLevel::Verbose, "#dodpv1_load");
    return true;
}

StreamPtr DODPv1ResourceLoader::loadResource(const std::string& name, const std::string&) {
    const std::string path = resolveRelativePath({}, name);
    // A service may list a name as the book spells it, dots and all.
    for (const std::string& key : {path, toLower(path), name}) {
        if (const auto found = resourceTable_.find(key); found != resourceTable_.end()) {
            const DODPResourceInfo& resource = resources_[found->second];
            return HTTPResourceLoader(resource.address(), resource.headers(loan_.extraHeaders)).loadResource({}, {});
        }
    }
    return nullptr;
}

StreamPtr DODPv1ResourceLoader::post(const dodp::Request& request) const {
    return postTo(loan_.serviceUrl, loan_.extraHeaders, request);
}

std::optional<std::string> DODPv1ResourceLoader::exchange(const dodp::Request& request, LoadError error) const {
    const auto start = logClockNow();
    std::optional<std::string> reply = readWhole(post(request));
    if (!reply || reply->empty()) {
        fail("DODP stream: No " + request.operation + " response", error);
        return std::nullopt;
    }
    logDuration(start, LogLevel::Verbose, "#HTTPPost");
    return reply;
}

bool DODPv1ResourceLoader::logOn() const {
    auto reply = exchange(dodp::logOn(loan_.userName, loan_.password), LoadError::StreamLogOnFailed);
    if (!reply)
        return false;
    if (isRefusal(std::move(*reply)))
        return fail("DODP stream: logOn was refused", LoadError::StreamLogOnFailed);
    dodp::addLiveSession({this, loan_.serviceUrl, loan_.extraHeaders});
    return true;
}

bool DODPv1ResourceLoader::listResources() {
    auto reply = exchange(dodp::getContentResources(loan_.contentId));
    if (!reply)
        return false;
    resources_ = dodp::readResourceList(std::make_shared<memorystream>(std::move(*reply)));
    if (resources_.empty())
        return fail("Failed to load dodp server contentlist", LoadError::StreamFailed);
    for (std::size_t place = 0; place < resources_.size(); ++place) {
        const std::string& name = resources_[place].localURI;
        const std::string lowered = toLower(name);
        for (const std::string& key : {name, lowered, urlEncode(name), urlEncode(lowered)})
            resourceTable_[key] = place;
    }
    return true;
}

void DODPv1ResourceLoader::prepareHTTPResources() const {
    const auto start = logClockNow();
    notifyResourceState(ResourceState::Preparing);
    for (const DODPResourceInfo* resource : dodp::resourcesToPrepare(resources_))
        requestResources(resource->address(), resource->headers(loan_.extraHeaders));
    notifyResourceState(ResourceState::Prepared);
    notifyResourceState(ResourceState::Ready);
    logDuration(start, LogLevel::Verbose, "#dodpv1_prepare");
}

std::shared_ptr<ResourceLoader> openDODPStream(DODPLoan loan) {
    auto loader = std::make_shared<DODPv1ResourceLoader>(std::move(loan));
    if (loader->load())
        return loader;
    ustLog(LogLevel::Error, "", "Failed to load DODP Stream");
    return nullptr;
}

} // namespace ust
