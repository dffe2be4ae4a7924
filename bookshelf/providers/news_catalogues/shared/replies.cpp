#include "providers/news_catalogues/shared/replies.h"

#include "core/answer_text.h"
#include "core/xml_reader.h"

#include <QJsonDocument>

namespace bs::news {

QJsonArray jsonArrayOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body).array();
}

QJsonObject jsonObjectOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

qint64 wholeNumber(double number) {
    constexpr double largest = 1e18;
    return qIsNaN(number) ? 0 : static_cast<qint64>(std::clamp(number, -largest, largest));
}

qint64 byteCount(QString text, const QString& unit, qint64 unitBytes) {
    return wholeNumber(text.remove(unit).replace(',', '.').toDouble() * static_cast<double>(unitBytes));
}

bool equalsIgnoringCase(const QString& one, const QString& other) {
    return one.compare(other, Qt::CaseInsensitive) == 0;
}

void forEachElement(const QByteArray& body, const std::function<void(const XmlElement&)>& visit,
                    const QByteArray& contentType) {
    QString allText;
    QStringList open;
    QVector<int> textStarts;
    const auto onStart = [&](const QString& name, const QXmlStreamAttributes&) {
        open.append(name.mid(name.indexOf(':') + 1));
        textStarts.append(allText.size());
    };
    const auto onEnd = [&](const QString&) {
        if (!open.isEmpty())
            visit({open.takeLast(), QStringView(allText).mid(textStarts.takeLast()), open});
    };
    const auto onText = [&](const QString& text) { allText += text; };
    qts::readXmlText(xmlTextOf(body, contentType), onStart, onText, onEnd);
}

void forEachElement(const HttpResponse& response, const std::function<void(const XmlElement&)>& visit) {
    forEachElement(response.body, visit, response.header("Content-Type"));
}

ContentProvider::Category leafCategory(const QString& name, const QString& filter, Opens opens,
                                       const QString& resultType) {
    ContentProvider::Category leaf;
    leaf.name = name;
    leaf.filter = filter;
    leaf.setRenderInfo("type", opens == Opens::Search ? "search_result" : "browse_search_result");
    leaf.setRenderInfo("search_result_type", resultType);
    return leaf;
}

} // namespace bs::news
