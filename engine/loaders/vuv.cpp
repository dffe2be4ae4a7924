#include "loaders/vuv.h"

#include "foundation/filestream.h"
#include "foundation/text.h"
#include "loaders/daisy202.h"
#include "loaders/dodp_loader.h"
#include "loaders/epub.h"
#include "loaders/vuv_descriptor.h"

namespace ust {
namespace {

/// What a particular service wants beyond the protocol.
struct ServiceHabits {
    std::string_view kind;
    /// It issues only what was put on the reader's shelf through its menu, and may ask whether to add it.
    bool needsShelving = false;
    bool confirmsShelving = false;
    bool needsUserAgent = false;
};

constexpr ServiceHabits services[] = {
    {.kind = "362e694e-a745-494b-af1e-792f42299b79", .needsShelving = true, .confirmsShelving = true},
    {.kind = "771e94c0-4d42-50f5-8f96-0800200c9a66", .needsShelving = true},
    {.kind = "042a52e4-77ea-4d62-ae5d-8490ad59addf", .needsUserAgent = true},
    {.kind = "0e6572c4-0144-4d6d-a103-650b6996e566", .needsUserAgent = true},
};

DODPLoan loanOf(const VuvDescriptor& descriptor) {
    DODPLoan loan{descriptor.serviceUrl, descriptor.userName, descriptor.password, descriptor.contentId};
    const auto* service = std::ranges::find(services, descriptor.serviceKind, &ServiceHabits::kind);
    if (service == std::end(services))
        return loan;
    if (service->needsShelving)
        loan.responses.push_back({"addToBookshelf", descriptor.contentId});
    if (service->confirmsShelving)
        loan.responses.push_back({"addToBookshelf", "add"});
    if (service->needsUserAgent)
        loan.extraHeaders.push_back("User-Agent: QuorvinBookshelf");
    return loan;
}

} // namespace

DocumentPtr loadVuvDocument(const std::string& path) {
    const auto file = std::make_shared<filestream>(path);
    VuvDescriptor descriptor;
    if (!file->open() || !readVuvDescriptor(file, descriptor))
        return nullptr;
    const bool isEpub = isOneOf(descriptor.mediaType, {"application/epub+dodp+vuv", "application/epub+dodp+audio+vuv"});
    return isEpub ? loadEpubDODPv1(loanOf(descriptor)) : loadDaisy202DocumentDODP(loanOf(descriptor));
}

} // namespace ust
