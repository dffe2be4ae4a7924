#include "api/conversion.h"
#include "api/runtime.h"

#include <bookshelf/magazines.h>

using namespace bs::dll;
using bs::Outcome;
namespace Content = bs::Content;

namespace {

std::shared_ptr<const Content::Magazine> valueBehind(const Magazine* magazine) {
    return magazine ? valueOf<Content::Magazine>(magazine->handle) : nullptr;
}

std::shared_ptr<const Content::Issue> valueBehind(const Issue* issue) {
    return issue ? valueOf<Content::Issue>(issue->handle) : nullptr;
}

Magazine* toMagazineList(RecordArena& arena, const QList<Content::Magazine>& magazines, Engine& engine) {
    return linkedList(magazines, [&](const Content::Magazine& magazine) {
        return toRecord(arena, magazine, engine.subscriptions(), WithIssues::Yes);
    });
}

} // namespace

Handle bs_getSubscribedMagazines(bool storedOnly) {
    return withEngine(__func__, [&](Engine& engine) -> Handle {
        if (!engine.subscriptions())
            return {};
        const auto future = storedOnly ? qts::resolvedFuture(true) : engine.subscriptions()->updateSubscriptions();
        const auto convert = [&engine](RecordArena& arena, const Outcome<bool>&) {
            return toMagazineList(arena, engine.subscriptions()->manager().getSubscribedMagazines(false), engine);
        };
        return engine.bookshelf.addRequest(HandleType::SubscribedMagazines, future, convert, CallbackType::Magazines);
    });
}

Handle bs_getMagazines(const ContentProvider* provider, const Category* category) {
    return withEngine(__func__, [&](Engine& engine) -> Handle {
        if (!provider || !category || !engine.providers())
            return {};
        const auto convert = [&engine](RecordArena& arena, const Outcome<QList<Content::Magazine>>& offered) {
            return toMagazineList(arena, offered.result, engine);
        };
        return engine.bookshelf.addRequest(HandleType::Magazines,
                                           engine.providers()->getMagazines(provider->id, category->filter, 1), convert,
                                           CallbackType::Magazines);
    });
}

Magazine* bs_getMagazinesResult(Handle handle) {
    return readResult<Magazine>(__func__, handle, {HandleType::SubscribedMagazines, HandleType::Magazines});
}

bool bs_subscribe(Magazine* magazine) {
    return withEngine(__func__, [&](Engine& engine) {
        const auto value = valueBehind(magazine);
        if (!value || !engine.subscriptions() || !engine.subscriptions()->manager().database().addMagazine(*value))
            return false;
        magazine->subscribed = true;
        return true;
    });
}

bool bs_unsubscribe(Magazine* magazine) {
    return withEngine(__func__, [&](Engine& engine) {
        const auto value = valueBehind(magazine);
        bs::SubscriptionUpdater* subscriptions = engine.subscriptions();
        if (!value || !subscriptions || !subscriptions->checkAutoSubscription(*value))
            return false;
        subscriptions->declineAutoSubscription(*value);
        subscriptions->manager().unsubscribe(*value);
        magazine->subscribed = false;
        return true;
    });
}

Handle bs_getIssueInfo(const Magazine* magazine, const Issue* issue) {
    return withEngine(__func__, [&](Engine& engine) -> Handle {
        const auto ofMagazine = valueBehind(magazine);
        const auto ofIssue = valueBehind(issue);
        if (!ofMagazine || !ofIssue || !engine.providers())
            return {};
        return engine.bookshelf.addRequest(
            HandleType::IssueInfo,
            engine.providers()->getIssueInfo(ofMagazine->contentProviderId, *ofMagazine, *ofIssue),
            [](RecordArena& arena, const Outcome<Content::Issue>& info) { return toRecord(arena, info.result); },
            CallbackType::IssueInfo);
    });
}

Issue* bs_getIssueInfoResult(Handle handle) {
    return readResult<Issue>(__func__, handle, {HandleType::IssueInfo});
}

IssueDownload* bs_downloadIssue(const Magazine* magazine, const Issue* issue, const Location* location) {
    return withEngine(__func__, [&](Engine& engine) -> IssueDownload* {
        const auto ofMagazine = valueBehind(magazine);
        const auto ofIssue = valueBehind(issue);
        bs::SubscriptionUpdater* subscriptions = engine.subscriptions();
        if (!ofMagazine || !ofIssue || !location || !subscriptions || subscriptions->manager().isDownloading())
            return nullptr;
        // Of equal locations the last counts: it is the one that the issue's details added.
        const QVector<Content::Location> lastFirst(ofIssue->locations.rbegin(), ofIssue->locations.rend());
        const auto source = findLocation(lastFirst, hostUrl(location->url), location->mimetype);
        if (!source)
            return nullptr;

        const auto convert = [&](RecordArena& arena) {
            auto* record = arena.make<IssueDownload>();
            record->magazine = toRecord(arena, *ofMagazine, subscriptions, WithIssues::No);
            record->issue = toRecord(arena, *ofIssue);
            record->location = toRecord(arena, *source);
            return record;
        };
        const Handle handle = addRecord(HandleType::IssueDownload, convert)->handle;
        engine.downloads.addIssueDownload(
            handle, subscriptions->manager().downloadIssue(*ofMagazine, *ofIssue, *source), *subscriptions);
        return recordOf<IssueDownload>(handle);
    });
}

bool bs_logReadIssue(const Magazine* magazine, const Issue* issue) {
    return withEngine(__func__, [&](Engine& engine) {
        const auto ofMagazine = valueBehind(magazine);
        const auto ofIssue = valueBehind(issue);
        if (!ofMagazine || !ofIssue || !engine.subscriptions())
            return false;
        auto& manager = engine.subscriptions()->manager();
        manager.database().markIssueRead(*ofMagazine, *ofIssue);
        const auto file = manager.getIssueLocation(*ofMagazine, *ofIssue);
        if (Engine::ProviderManager* providers = engine.providers(); file && providers) {
            providers->contentStatMap().logOpen(*ofMagazine, *ofIssue, *file,
                                                providers->userIdentity(ofMagazine->contentProviderId));
        }
        return true;
    });
}
