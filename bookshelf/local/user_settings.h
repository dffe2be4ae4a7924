/// What the settings tree remembers for the current user: sign-ins, and which subscriptions their libraries made for
/// them. The interface owns it, on the bookshelf thread.
#pragma once

#include "core/provider_types.h"
#include "core/settings.h"

#include <memory>
#include <optional>

namespace bs {

enum class AutoSubscription {
    None = 0,
    Suggested = 2,
    Declined = 3,          ///< Suggestions never subscribe it again.
    Forced = 4,            ///< The reader cannot end it.
    ForcedUnconfirmed = 5, ///< Was forced. An interrupted update can leave this in a file.
};

class UserSettings {
public:
    /// Forgets everything and reads the user's file in `folder`, or else the common one. `userId` may be empty.
    void load(const QString& folder, const QString& userId);
    bool save();

    void remember(const QString& providerId, const ContentProvider::UserCredentials& credentials);
    void forget(const QString& providerId);
    /// Nothing unless both a user name and a password are remembered.
    std::optional<ContentProvider::UserCredentials> credentials(const QString& providerId);
    /// Empty when there is none.
    QString userName(const QString& providerId);

    AutoSubscription autoSubscription(const Content::Magazine& magazine);
    void setAutoSubscription(const Content::Magazine& magazine, AutoSubscription mark);
    /// The ids of the magazines that a provider has forced on one of its users.
    QStringList forcedMagazineIds(const QString& providerId, const QString& user);

private:
    qts::SettingsGroup& credentialsOf(const QString& providerId);
    qts::SettingsGroup& marksOf(const QString& providerId, const QString& user);

    std::unique_ptr<qts::SettingsGroup> root_ = std::make_unique<qts::SettingsGroup>();
};

} // namespace bs
