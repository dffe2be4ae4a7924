#include "core/xml_reader.h"

#include <QFile>
#include <QXmlStreamReader>
#include <ust/answer.h>

#include <memory>

namespace qts {

namespace {

/// A read of so many bytes would reserve them all at once.
constexpr qint64 wholeFile = -1;

bool walk(QXmlStreamReader& reader, const XmlStartCallback& onStart, const XmlTextCallback& onText,
          const XmlEndCallback& onEnd) {
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && onStart)
            onStart(reader.qualifiedName().toString(), reader.attributes());
        else if (reader.isCharacters() && onText)
            onText(reader.text().toString());
        else if (reader.isEndElement() && onEnd)
            onEnd(reader.qualifiedName().toString());
    }
    return !reader.hasError();
}

bool walkMarkup(const QByteArray& bytes, const XmlStartCallback& onStart, const XmlTextCallback& onText,
                const XmlEndCallback& onEnd) {
    std::size_t length = 0;
    const std::unique_ptr<char, decltype(&ust_answer_free)> text(
        ust_markup_toUtf8(bytes.constData(), static_cast<std::size_t>(bytes.size()), &length), ust_answer_free);
    // Read as text, the declaration no longer names the encoding; without the memory to decode it, the file reads as
    // none.
    QXmlStreamReader reader(text ? QString::fromUtf8(text.get(), static_cast<int>(length)) : QString());
    return walk(reader, onStart, onText, onEnd);
}

} // namespace

bool readXmlText(const QString& xml, const XmlStartCallback& onStart, const XmlTextCallback& onText,
                 const XmlEndCallback& onEnd) {
    QXmlStreamReader reader(xml);
    walk(reader, onStart, onText, onEnd);
    return true;
}

bool readXmlBytes(const QByteArray& bytes, const XmlStartCallback& onStart, const XmlTextCallback& onText,
                  const XmlEndCallback& onEnd) {
    return walkMarkup(bytes, onStart, onText, onEnd);
}

bool readXmlFile(const QString& path, const XmlStartCallback& onStart, const XmlTextCallback& onText,
                 const XmlEndCallback& onEnd) {
    return readXmlFileStart(path, wholeFile, onStart, onText, onEnd);
}

bool readXmlFileStart(const QString& path, qint64 bytes, const XmlStartCallback& onStart, const XmlTextCallback& onText,
                      const XmlEndCallback& onEnd) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    walkMarkup(bytes == wholeFile ? file.readAll() : file.read(bytes), onStart, onText, onEnd);
    return true;
}

} // namespace qts
