#include "local/user_settings.h"

#include "core/deployment.h"
#include "core/settings_file.h"

#include <QDir>

namespace bs {
namespace {

constexpr char credentialsGroup[] = "credentials";
constexpr char userNameKey[] = "username";
constexpr char passwordKey[] = "password";

quint64 passwordCipherKey(const QString& providerId) {
    quint64 key = Deployment::cipherKey();
    for (const char byte : providerId.toUtf8())
        key += static_cast<signed char>(byte);
    return key;
}

} // namespace

void UserSettings::load(const QString& folder, const QString& userId) {
    commonSettingsFile() = QDir(folder).filePath("settings.xml");
    userSettingsFile() = QDir(folder).filePath("settings" + userId + ".xml");
    root_ = std::make_unique<qts::SettingsGroup>();
    qts::loadSettings(root_.get());
}

bool UserSettings::save() {
    return qts::SaveVisitor().save(root_.get());
}

qts::SettingsGroup& UserSettings::credentialsOf(const QString& providerId) {
    return *root_->getGroup(credentialsGroup)->getGroup(providerId);
}

void UserSettings::remember(const QString& providerId, const ContentProvider::UserCredentials& credentials) {
    qts::SettingsGroup& group = credentialsOf(providerId);
    group.setValue(userNameKey, credentials.username);
    group.getSetting(passwordKey)->setEncryptedValue(credentials.password, passwordCipherKey(providerId));
}

void UserSettings::forget(const QString& providerId) {
    root_->getGroup(credentialsGroup)->removeGroup(providerId);
}

std::optional<ContentProvider::UserCredentials> UserSettings::credentials(const QString& providerId) {
    const auto password = credentialsOf(providerId).findSetting(passwordKey);
    if (!password || userName(providerId).isEmpty())
        return std::nullopt;
    return ContentProvider::UserCredentials{userName(providerId),
                                            password->decryptedValue(passwordCipherKey(providerId))};
}

QString UserSettings::userName(const QString& providerId) {
    return credentialsOf(providerId).getValue(userNameKey);
}

qts::SettingsGroup& UserSettings::marksOf(const QString& providerId, const QString& user) {
    return *root_->getGroup("magazine_auto_subscriptions")->getGroup(providerId)->getGroup(user);
}

AutoSubscription UserSettings::autoSubscription(const Content::Magazine& magazine) {
    return AutoSubscription{marksOf(magazine.contentProviderId, magazine.user).getIntValue(magazine.id, 0)};
}

void UserSettings::setAutoSubscription(const Content::Magazine& magazine, AutoSubscription mark) {
    qts::SettingsGroup& marks = marksOf(magazine.contentProviderId, magazine.user);
    if (mark == AutoSubscription::None)
        marks.removeSetting(magazine.id);
    else
        marks.setValue(magazine.id, static_cast<int>(mark));
}

QStringList UserSettings::forcedMagazineIds(const QString& providerId, const QString& user) {
    QStringList ids;
    for (const auto& setting : marksOf(providerId, user).settings) {
        const AutoSubscription mark{setting->toInt()};
        if (mark == AutoSubscription::Forced || mark == AutoSubscription::ForcedUnconfirmed)
            ids.append(setting->name);
    }
    return ids;
}

} // namespace bs
