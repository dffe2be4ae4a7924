#include "api/provider_session.h"

#include "api/conversion.h"

namespace bs::dll {
namespace {

namespace cp = bs::ContentProvider;

constexpr char updateIdKey[] = "category_update_id";

constexpr std::pair<InitFlag, const char*> optionalProviders[] = {
    {Init_FirstOptionalProvider, "89b95e5b-a7ef-481e-924b-db9735cc2676"},
    {Init_SecondOptionalProvider, "902a4a06-d4b3-468e-8800-755df6458e59"},
};

Question::Option loginFailureReason(int status) {
    switch (status) {
    case cp::LoginResult::WrongCredentials:
        return {"1", "Wrong Credentials"};
    case cp::LoginResult::ConnectionTimeout:
        return {"2", "Connection Timeout"};
    case cp::LoginResult::Blocked:
        return {"3", "Login Blocked"};
    case cp::LoginResult::Unsupported:
        return {"4", "Not Supported"};
    default:
        return {"0", "Login Error"};
    }
}

Question inputQuestion(const cp::Category& category) {
    Question question{.kind = Message_Input, .title = category.name, .text = category.filter};
    for (const cp::Category& choice : category.children) {
        question.options.append({choice.name, choice.filter});
        question.options.append({.name = choice.filter, .takesText = true});
    }
    for (const auto& [key, name] : {std::pair{"input_type", "Type"}, {"multiple_selections", "MultiSelect"}}) {
        if (const QString value = category.renderInfoValue(key); !value.isEmpty())
            question.options.append({name, value});
    }
    return question;
}

QString menuIdOf(const Question& answered, const cp::Category& category) {
    QStringList parts;
    for (const Question::Option& option : answered.options) {
        if (option.selected)
            parts << option.name << option.value;
    }
    const QString menuId = parts.isEmpty() ? category.renderInfoValue("dynamic_menu_back") : parts.join('$');
    return menuId.isEmpty() ? "default" : menuId;
}

} // namespace

ProviderSession::ProviderSession(Bookshelf& bookshelf, Manager& manager, UserSettings& settings,
                                 const Configuration& configuration)
    : bookshelf_(bookshelf), manager_(manager), settings_(settings), configuration_(configuration) {}

ProviderSession::~ProviderSession() {
    for (const auto& future : watched_) {
        if (future)
            future->abandon();
    }
}

QList<cp::ContentProviderPtr> ProviderSession::providers() const {
    QList<cp::ContentProviderPtr> listed;
    manager_.listContentProviders(listed, false);
    return listed;
}

bool ProviderSession::isListed(cp::ContentProvider& provider) const {
    for (const auto& [flag, id] : optionalProviders) {
        if (!configuration_.has(flag) && provider.contentProviderId.compare(id, Qt::CaseInsensitive) == 0)
            return false;
    }
    if (!configuration_.has(Init_Magazines) && provider.type == "magazine")
        return false;
    return configuration_.has(Init_DynamicMenus) || provider.categories.findByRenderInfo("dynamic_menu", "1").isEmpty();
}

ContentProvider* ProviderSession::toProviderRecord(RecordArena& arena, const cp::ContentProvider& provider) {
    const QString& id = provider.contentProviderId;
    auto* record = arena.make<ContentProvider>();
    record->id = arena.copyString(id);
    record->name = arena.copyString(provider.name);
    record->defaultEnabled = provider.defaultEnabled;
    record->signsInWithToken = manager_.signsInWithToken(id);
    if (configuration_.has(Init_Magazines) && (provider.type == "book" || provider.type == "magazine"))
        record->kind = provider.type == "book" ? ProviderKind::Books : ProviderKind::Magazines;

    if (const cp::LoginStatus status = manager_.getLoginStatus(id); status != cp::NoLogin) {
        const auto remembered = settings_.credentials(id);
        const LoginStatus whenSignedOut = remembered ? LoginStatus::Remembered : LoginStatus::SignedOut;
        record->loginStatus = status == cp::LoggedIn ? LoginStatus::SignedIn : whenSignedOut;
        record->userName = remembered ? arena.copyString(remembered->username) : nullptr;
    }

    Tree tree = provider.categories;
    for (const auto& [updateId, category] : categoryUpdates_[id]) {
        Tree::CategoryByRenderInfoReplaceVisitor replacer(updateIdKey, updateId, &category);
        tree.accept(replacer);
    }
    record->categories = toRecord(arena, tree);
    return record;
}

Handle ProviderSession::updateContentProvider() {
    QList<cp::ContentProviderPtr> listed;
    for (const auto& provider : providers()) {
        if (isListed(*provider))
            listed.append(provider);
    }
    return addResult(HandleType::ProviderList, [&](RecordArena& arena) {
        return linkedList(listed, [&](const auto& provider) { return toProviderRecord(arena, *provider); });
    });
}

bool ProviderSession::login(const QString& providerId, const cp::UserCredentials& credentials) {
    const auto future = manager_.login(providerId, credentials);
    if (!future)
        return false;
    const unsigned attempt = ++latestLogin_[providerId];
    whenEnded(future, this, [this, providerId, attempt](const Outcome<cp::LoginResult>& outcome) {
        // A newer login to the same provider has cancelled this one, and will be answered in its place.
        if (attempt != latestLogin_[providerId])
            return;
        if (outcome.result.status == cp::LoginResult::Success)
            onLoginSucceeded(providerId, outcome.result.message);
        else
            onLoginFailed(providerId, outcome.result, outcome.failure);
    });
    return true;
}

cp::LoginStatus ProviderSession::logout(const QString& providerId) {
    ++latestLogin_[providerId];
    return manager_.logout(providerId);
}

void ProviderSession::onLoginSucceeded(const QString& providerId, const QString& message) {
    settings_.save();
    const QPointer self(this);
    if (!message.isEmpty())
        bookshelf_.ask({.text = message});
    // The host may have changed the user while it showed the message.
    if (self)
        updateCategoriesAfterLogin(providerId);
}

void ProviderSession::updateCategoriesAfterLogin(const QString& providerId) {
    const auto awaited = std::make_shared<int>(1);
    const auto oneDone = [this, awaited] {
        if (--*awaited == 0)
            bookshelf_.callback(CallbackType::LoginOk, updateContentProvider());
    };
    for (const auto& provider : providers()) {
        if (provider->contentProviderId != providerId)
            continue;
        for (const Tree& marked : provider->categories.findByRenderInfo("category_update_login", "1")) {
            const QString updateId = marked.renderInfoValue(updateIdKey);
            ++*awaited;
            whenEnded(manager_.getCategories(providerId, updateId), this, [=, this](const Outcome<Tree>& outcome) {
                if (outcome.completed)
                    categoryUpdates_[providerId][updateId] = outcome.result;
                oneDone();
            });
        }
    }
    oneDone();
}

void ProviderSession::onLoginFailed(const QString& providerId, const cp::LoginResult& result, const QString& failure) {
    // An outage, or a service that was not asked, says nothing about the credentials.
    if (cp::LoginResult::isRefusal(result.status))
        settings_.forget(providerId);

    Question message{.kind = Message_FailedLogin, .title = "", .options = {loginFailureReason(result.status)}};
    for (const auto& provider : providers()) {
        if (provider->contentProviderId == providerId)
            message.title = provider->name;
    }
    // An outage is told in the engine's own words where it knows why, as for every answer stopped by its bounds; what
    // stood in for the service's answer says nothing to the reader.
    const bool outage = result.status == cp::LoginResult::ConnectionTimeout;
    if (const QString text = outage ? failure : result.message; !text.isEmpty())
        message.text = text;
    Bookshelf& bookshelf = bookshelf_; // This session may not outlive the message.
    bookshelf.ask(message);
    bookshelf.callback(CallbackType::LoginFailed);
}

Handle ProviderSession::requestCategories(const QString& providerId, const QString& menuId) {
    const auto first = manager_.getCategories(providerId, menuId);
    if (!first)
        return {};
    // The menu at the end of the questions answers under the handle of the request that asked, so that the host
    // knows whose it is. A menu that the library did not give has no record.
    const auto answered = watch(qts::makeFuture<Tree>());
    const Handle handle = bookshelf_.addRequest(
        HandleType::Categories, answered,
        [](RecordArena& arena, const Outcome<Tree>& outcome) {
            return outcome.completed ? toRecord(arena, outcome.result) : nullptr;
        },
        CallbackType::Categories);
    followMenu(handle, first, answered);
    return handle;
}

void ProviderSession::followMenu(Handle request, const qts::FuturePtr<Tree>& menu,
                                 const qts::FuturePtr<Tree>& answered) {
    whenEnded(watch(menu), this, [this, request, answered](const Outcome<Tree>& outcome) {
        // A request that the host has let go of asks the reader nothing, and sends nothing more.
        const auto isHeld = [request] { return handles().find(request) != nullptr; };
        const Tree& category = outcome.result;
        // A menu made of an answer that its bounds stopped holds nothing of the library's: the reader is told why, as
        // a search tells it.
        if (!isHeld() || !outcome.completed || !outcome.failure.isEmpty()) {
            answered->failure = outcome.failure;
            return answered->abandon();
        }
        if (category.renderInfoValue("dynamic_input").isEmpty())
            return answered->resolve(category);
        const QPointer self(this);
        const Question answer = bookshelf_.ask(inputQuestion(category));
        // The host may have changed the user while it asked, which ends this session and its requests.
        if (!self)
            return;
        if (!isHeld())
            return answered->abandon();
        const auto next =
            manager_.getCategories(category.renderInfoValue("contentprovider_id"), menuIdOf(answer, category));
        if (!next)
            return answered->resolve(category);
        followMenu(request, next, answered);
    });
}

} // namespace bs::dll
