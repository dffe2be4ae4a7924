/// Writes the SOAP body of each DAISY Online request. Services have come to rely on the exact bytes, prefixes included.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

namespace bs::dodp {

/// What the service is told about this reading system after each log-on.
struct ReadingSystemAttributes {
    QString model = "tessellon";
    QString manufacturer = "Quorvin";
    QString serialNumber = "00000";
    QString version = "0.1.5.105";
    bool supportsMultipleSelections = true;
    QString preferredUILanguage = "en";
    /// "application/epub zip" is what the services know, blank and all.
    QStringList supportedContentFormats = {
        "ANSI/NISO Z39.86-2005", "ANSI/NISO Z39.86-2002", "Daisy 2.02", "dtbook", "application/epub zip", "EPUB 3.0"};
    /// Each with its language.
    QList<QPair<QString, QString>> supportedMimeTypes = {{"audio/mpeg", "en"}, {"text/plain", "en"}};
    QStringList supportedInputTypes = {"TEXT_ALPHANUMERIC"};
    bool requiresAudioLabels = false;
};

/// The reader's answers, by question id.
using UserResponses = QMap<QString, QString>;

/// Items of a content list, counted from 0, both ends included. By default the whole list.
struct ItemRange {
    int first = 0;
    int last = -1;
};

namespace dodpXmlRequestWriter {

QByteArray logOn(const QString& userName, const QString& password);
QByteArray setReadingSystemAttributes(const ReadingSystemAttributes& attributes);
QByteArray getContentList(const QString& listId, ItemRange range);
QByteArray getQuestions(const UserResponses& responses);
/// For logOff and getServiceAttributes.
QByteArray withoutArguments(const QString& operation);
/// For issueContent, getContentMetadata, getContentResources and returnContent.
QByteArray withContentId(const QString& operation, const QString& contentId);

} // namespace dodpXmlRequestWriter

} // namespace bs::dodp
