/// The tree of named groups and text values that holds the engine's lasting settings. The interface owns the root, on
/// the bookshelf thread; a pointer into the tree is good until its entry is removed.
#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>

#include <string>

namespace qts {

class Setting : public QObject {
    Q_OBJECT

public:
    Setting() = default;
    Setting(QString key, QString text) : name(std::move(key)), value(std::move(text)) {}

    int toInt() const { return value.toInt(); }
    double toDouble() const { return value.toDouble(); }
    /// Only "1" is true.
    bool toBool() const { return toInt() == 1; }
    std::string toStdString() const { return value.toStdString(); }
    std::wstring toStdWString() const { return value.toStdWString(); }

    /// Stores a text, a number or a bool and emits `valueChanged`.
    template <class T>
    void setValue(const T& newValue) {
        value = textOf(newValue);
        emit valueChanged(value);
    }

    /// Emits nothing.
    void setEncryptedValue(const QString& text, quint64 key);
    /// Empty when the value cannot be deciphered.
    QString decryptedValue(quint64 key) const;

    static QString textOf(const QString& text) { return text; }
    static QString textOf(const char* text) { return QString::fromUtf8(text); }
    static QString textOf(const std::string& text) { return QString::fromStdString(text); }
    static QString textOf(const std::wstring& text) { return QString::fromStdWString(text); }
    static QString textOf(int number) { return QString::number(number); }
    static QString textOf(double number) { return QString::number(number); }
    static QString textOf(bool flag) { return QString::number(flag ? 1 : 0); }

    QString name;
    QString value;

signals:
    void valueChanged(QString newValue);
};

class SettingsGroup;

/// A false result of `visitSetting` or `leaveGroup` ends the walk.
class SettingsVisitor {
public:
    virtual bool visitGroup(SettingsGroup* group) = 0;
    virtual bool visitSetting(Setting* setting) = 0;
    virtual bool leaveGroup(SettingsGroup* group) = 0;

protected:
    ~SettingsVisitor() = default;
};

class SettingsGroup : public QObject {
public:
    SettingsGroup() = default;
    explicit SettingsGroup(QString key) : name(std::move(key)) {}

    bool hasSetting(const QString& key) const { return !findSetting(key).isNull(); }
    QSharedPointer<Setting> findSetting(const QString& key) const;
    /// Points `found` at the setting when there is one, and leaves it alone otherwise.
    bool findSetting(const QString& key, Setting*& found) const;
    bool removeSetting(const QString& key);

    /// The setting, which is made with `defaultValue` when it is missing.
    template <class T = QString>
    Setting* getSetting(const QString& key, const T& defaultValue = {}) {
        if (!hasSetting(key))
            settings.append(QSharedPointer<Setting>::create(key, Setting::textOf(defaultValue)));
        return findSetting(key).data();
    }

    // These create nothing.
    QString getValue(const QString& key, const QString& defaultValue = {}) const;
    int getIntValue(const QString& key, int defaultValue) const;
    double getDoubleValue(const QString& key, double defaultValue) const;
    bool getBoolValue(const QString& key, bool defaultValue) const;
    std::string getStringValue(const QString& key, const std::string& defaultValue) const;
    std::wstring getWStringValue(const QString& key, const std::wstring& defaultValue) const;

    // Each gives the previous value; for a new setting, the new one.
    QString setValue(const QString& key, const QString& value);
    QString setValue(const QString& key, const char* value) { return setValue(key, QString::fromUtf8(value)); }
    std::string setValue(const QString& key, const std::string& value);
    std::wstring setValue(const QString& key, const std::wstring& value);
    int setValue(const QString& key, int value);
    double setValue(const QString& key, double value);
    bool setValue(const QString& key, bool value);

    /// The sub-group, which is made when it is missing.
    SettingsGroup* getGroup(const QString& key);
    void removeGroup(const QString& key);

    /// Walks the settings, then the sub-groups.
    bool accept(SettingsVisitor& visitor);

    QString name;
    QList<QSharedPointer<Setting>> settings;
    QList<QSharedPointer<SettingsGroup>> groups;
    /// For a root: the file that it was last asked to load.
    QString sourceFile;
};

} // namespace qts
