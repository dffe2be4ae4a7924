#include "core/settings.h"

#include "core/setting_cipher.h"

#include <algorithm>

namespace qts {

namespace {

template <class Entry>
QSharedPointer<Entry> findNamed(const QList<QSharedPointer<Entry>>& entries, const QString& name) {
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry->name == name; });
    return found == entries.end() ? nullptr : *found;
}

template <class T, class Read>
T valueOr(const QSharedPointer<Setting>& setting, Read read, const T& defaultValue) {
    return setting ? std::invoke(read, *setting) : defaultValue;
}

template <class T, class Read>
T exchangeValue(Setting& setting, Read read, const T& value) {
    T previous = std::invoke(read, setting);
    setting.setValue(value);
    return previous;
}

} // namespace

void Setting::setEncryptedValue(const QString& text, quint64 key) {
    value = SettingCipher(key).encryptText(text);
}

QString Setting::decryptedValue(quint64 key) const {
    return SettingCipher(key).decryptText(value);
}

QSharedPointer<Setting> SettingsGroup::findSetting(const QString& key) const {
    return findNamed(settings, key);
}

bool SettingsGroup::findSetting(const QString& key, Setting*& found) const {
    const QSharedPointer<Setting> setting = findSetting(key);
    if (setting)
        found = setting.data();
    return !setting.isNull();
}

bool SettingsGroup::removeSetting(const QString& key) {
    return settings.removeOne(findSetting(key));
}

QString SettingsGroup::getValue(const QString& key, const QString& defaultValue) const {
    return valueOr(findSetting(key), &Setting::value, defaultValue);
}

int SettingsGroup::getIntValue(const QString& key, int defaultValue) const {
    return valueOr(findSetting(key), &Setting::toInt, defaultValue);
}

double SettingsGroup::getDoubleValue(const QString& key, double defaultValue) const {
    return valueOr(findSetting(key), &Setting::toDouble, defaultValue);
}

bool SettingsGroup::getBoolValue(const QString& key, bool defaultValue) const {
    return valueOr(findSetting(key), &Setting::toBool, defaultValue);
}

std::string SettingsGroup::getStringValue(const QString& key, const std::string& defaultValue) const {
    return valueOr(findSetting(key), &Setting::toStdString, defaultValue);
}

std::wstring SettingsGroup::getWStringValue(const QString& key, const std::wstring& defaultValue) const {
    return valueOr(findSetting(key), &Setting::toStdWString, defaultValue);
}

QString SettingsGroup::setValue(const QString& key, const QString& value) {
    return exchangeValue(*getSetting(key, value), &Setting::value, value);
}

std::string SettingsGroup::setValue(const QString& key, const std::string& value) {
    return exchangeValue(*getSetting(key, value), &Setting::toStdString, value);
}

std::wstring SettingsGroup::setValue(const QString& key, const std::wstring& value) {
    return exchangeValue(*getSetting(key, value), &Setting::toStdWString, value);
}

int SettingsGroup::setValue(const QString& key, int value) {
    return exchangeValue(*getSetting(key, value), &Setting::toInt, value);
}

double SettingsGroup::setValue(const QString& key, double value) {
    return exchangeValue(*getSetting(key, value), &Setting::toDouble, value);
}

bool SettingsGroup::setValue(const QString& key, bool value) {
    return exchangeValue(*getSetting(key, value), &Setting::toBool, value);
}

SettingsGroup* SettingsGroup::getGroup(const QString& key) {
    if (const auto group = findNamed(groups, key))
        return group.data();
    groups.append(QSharedPointer<SettingsGroup>::create(key));
    return groups.last().data();
}

void SettingsGroup::removeGroup(const QString& key) {
    groups.removeOne(findNamed(groups, key));
}

bool SettingsGroup::accept(SettingsVisitor& visitor) {
    visitor.visitGroup(this);
    for (const auto& setting : std::as_const(settings)) {
        if (!visitor.visitSetting(setting.data()))
            return false;
    }
    for (const auto& group : std::as_const(groups)) {
        if (!group->accept(visitor))
            return false;
    }
    return visitor.leaveGroup(this);
}

} // namespace qts
