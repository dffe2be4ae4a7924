#include "local/xml_text.h"

namespace bs {

QString escapeXml(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar character = text[i];
        const char16_t code = character.unicode();
        if (character.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            escaped.append(character).append(text[++i]);
        else if (code == '\t' || code == '\n' || code == '\r')
            escaped += "&#" + QString::number(code) + ';';
        else if (code >= ' ' && code <= QChar::ReplacementCharacter && !character.isSurrogate())
            escaped += QStringView(u"<>&\"").contains(character) ? QString(character).toHtmlEscaped() : character;
    }
    return escaped;
}

} // namespace bs
