/// What the host sees of the provider services: their list, the ends of logins, and menus that ask questions. The
/// engine makes one for each start of the services and for each user, on its thread, so nothing of an earlier one is
/// reported.
#pragma once

#include "api/bookshelf.h"
#include "api/configuration.h"
#include "core/content_provider_manager.h"
#include "local/user_settings.h"

#include <QPointer>

#include <map>

namespace bs::dll {

class ProviderSession : public QObject {
public:
    using Manager = bs::ContentProvider::ContentProviderManager;

    ProviderSession(Bookshelf& bookshelf, Manager& manager, UserSettings& settings, const Configuration& configuration);
    /// Cancels the requests that it watches.
    ~ProviderSession() override;

    /// Registers a fresh provider list.
    Handle updateContentProvider();

    /// False when no provider has the id.
    bool login(const QString& providerId, const bs::ContentProvider::UserCredentials& credentials);

    /// A login that is still running is not reported.
    bs::ContentProvider::LoginStatus logout(const QString& providerId);

    /// A menu that asks the reader something first is asked, and the menu that the answer leads to comes under the
    /// same handle, at the end of its questions.
    Handle requestCategories(const QString& providerId, const QString& menuId);

    /// Has a request that no time-out limits end with this session at the latest.
    template <class Future>
    Future watch(Future future) {
        watched_.removeAll(nullptr);
        watched_.append(future.data());
        return future;
    }

private:
    using Tree = bs::ContentProvider::Category;

    QList<bs::ContentProvider::ContentProviderPtr> providers() const;
    bool isListed(bs::ContentProvider::ContentProvider& provider) const;
    ContentProvider* toProviderRecord(RecordArena& arena, const bs::ContentProvider::ContentProvider& provider);

    void onLoginSucceeded(const QString& providerId, const QString& message);
    /// `failure` tells why the latest answer of the sign-in was stopped by its bounds, when it was.
    void onLoginFailed(const QString& providerId, const bs::ContentProvider::LoginResult& result,
                       const QString& failure);
    void updateCategoriesAfterLogin(const QString& providerId);
    /// Asks the question of `menu`, if it has one, while the host holds `request`, and ends `answered` with the first
    /// menu that asks none.
    void followMenu(Handle request, const qts::FuturePtr<Tree>& menu, const qts::FuturePtr<Tree>& answered);

    Bookshelf& bookshelf_;
    Manager& manager_;
    UserSettings& settings_;
    const Configuration& configuration_;
    QHash<QString, unsigned> latestLogin_;                       ///< Counts each provider's logins.
    std::map<QString, std::map<QString, Tree>> categoryUpdates_; ///< By provider and update id.
    QList<QPointer<qts::FutureBase>> watched_;
};

} // namespace bs::dll
