#include "core/xml_reader.h"

#include <QFile>
#include <QXmlStreamReader>

namespace qts {

namespace {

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
    return true;
}

} // namespace

bool readXmlText(const QString& xml, const XmlStartCallback& onStart, const XmlTextCallback& onText,
                 const XmlEndCallback& onEnd) {
    QXmlStreamReader reader(xml);
    return walk(reader, onStart, onText, onEnd);
}

bool readXmlFile(const QString& path, const XmlStartCallback& onStart, const XmlTextCallback& onText,
                 const XmlEndCallback& onEnd) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    return walk(reader, onStart, onText, onEnd);
}

} // namespace qts
