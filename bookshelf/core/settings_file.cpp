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

/// Adds what the bytes hold to the tree; false when they are not a whole file, whose settings before the fault are
/// added all the same.
bool readSettings(SettingsGroup* root, const QByteArray& bytes) {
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
    bool sawRoot = false;
    const bool whole = readXmlBytes(
        bytes,
        [&](const QString& element, const QXmlStreamAttributes& attributes) {
            sawRoot = sawRoot || element == groupElement;
            onStart(element, attributes);
        },
        [&](const QString& text) { value += text; }, onEnd);
    // Every save writes the root group, so a file without one is as damaged as one cut short.
    return whole && sawRoot;
}

/// Reads a settings file by the rule of every saved file: a damaged one is set aside, and what it gave before its
/// fault is completed from its previous good copy, which never overrides it. False when nothing could be read.
bool readSettingsFile(SettingsGroup* root, const QString& path) {
    bool read = false;
    readKeptFile(path, [&](const QByteArray& bytes) {
        read = true;
        return readSettings(root, bytes);
    });
    return read;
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
    return readSettingsFile(root, path) || (fileName.isEmpty() && readSettingsFile(root, bs::commonSettingsFile()));
}

bool SaveVisitor::save(SettingsGroup* root, const QString& fileName) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writer_.setDevice(&buffer);
    writer_.writeStartDocument();
    root->accept(*this);
    writer_.writeEndDocument();
    writer_.setDevice(nullptr);
    // The libraries' sign-ins are in no other place: the file replaced stays as the good copy to read if this one is
    // damaged.
    return replaceFile(fileName.isEmpty() ? bs::userSettingsFile() : fileName, buffer.data(), FileAccess::OwnerOnly,
                       Previous::Kept);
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
