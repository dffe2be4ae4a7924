#include "core/settings_file.h"

#include "core/files.h"
#include "core/xml_reader.h"

#include <QBuffer>
#include <QStack>

namespace bs {

QString& userSettingsFile() {
    static QString path;
    return path;
}

QString& commonSettingsFile() {
    static QString path;
    return path;
}

} // namespace bs

namespace qts {

namespace {

constexpr char groupElement[] = "SettingsGroup";
constexpr char settingElement[] = "Setting";
constexpr char nameAttribute[] = "name";

bool readSettings(SettingsGroup* root, const QString& path) {
    QStack<SettingsGroup*> groups;
    QString key;
    QString value;
    const auto onStart = [&](const QString& element, const QXmlStreamAttributes& attributes) {
        const QString name = attributes.value(nameAttribute).toString();
        if (element == settingElement) {
            key = name;
            value.clear();
        } else if (element == groupElement && groups.isEmpty()) {
            root->name = name;
            groups.push(root);
        } else if (element == groupElement) {
            groups.push(groups.top()->getGroup(name));
        }
    };
    const auto onEnd = [&](const QString& element) {
        if (!key.isEmpty() && !value.isEmpty() && !groups.isEmpty())
            groups.top()->getSetting(key, value);
        key.clear();
        if (element == groupElement && !groups.isEmpty())
            groups.pop();
    };
    return readXmlFile(
        path, onStart, [&](const QString& text) { value += text; }, onEnd);
}

/// XML cannot hold most control characters, and one of them would cut off the rest of the file at the next load.
QString xmlSafe(QString text) {
    const auto isForbidden = [](QChar character) {
        return character < u' ' && character != u'\t' && character != u'\n' && character != u'\r';
    };
    text.truncate(static_cast<int>(std::remove_if(text.begin(), text.end(), isForbidden) - text.begin()));
    return text;
}

} // namespace

bool loadSettings(SettingsGroup* root, const QString& fileName) {
    const QString path = fileName.isEmpty() ? bs::userSettingsFile() : fileName;
    if (!root->sourceFile.isEmpty() && root->sourceFile != path) {
        root->settings.clear();
        root->groups.clear();
    }
    root->sourceFile = path;
    return readSettings(root, path) || (fileName.isEmpty() && readSettings(root, bs::commonSettingsFile()));
}

bool SaveVisitor::save(SettingsGroup* root, const QString& fileName) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writer_.setDevice(&buffer);
    writer_.writeStartDocument();
    root->accept(*this);
    writer_.writeEndDocument();
    writer_.setDevice(nullptr);
    return replaceFile(fileName.isEmpty() ? bs::userSettingsFile() : fileName, buffer.data(), FileAccess::OwnerOnly);
}

bool SaveVisitor::visitGroup(SettingsGroup* group) {
    writer_.writeStartElement(groupElement);
    writer_.writeAttribute(nameAttribute, xmlSafe(group->name));
    return true;
}

bool SaveVisitor::visitSetting(Setting* setting) {
    writer_.writeStartElement(settingElement);
    writer_.writeAttribute(nameAttribute, xmlSafe(setting->name));
    writer_.writeCharacters(xmlSafe(setting->value));
    writer_.writeEndElement();
    return true;
}

bool SaveVisitor::leaveGroup(SettingsGroup*) {
    writer_.writeEndElement();
    return true;
}

} // namespace qts
