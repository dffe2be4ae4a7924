#include "providers/cloud_opds/ekiosk_download.h"

#include "core/answer_text.h"
#include "core/files.h"

namespace bs::ContentProvider::Implementations {

namespace {

/// The paragraph tags in the service's texts are kept; all other markup is shown as text.
QString cleanedText(QXmlStreamReader& element) {
    QString text = element.readElementText(QXmlStreamReader::IncludeChildElements);
    text.replace(u'—', u'-').replace(u'”', u'"').replace(u'‘', u'\'');
    return text.toHtmlEscaped().replace('\'', "&apos;").replace("&lt;p&gt;", "<p>").replace("&lt;/p&gt;", "</p>");
}

QByteArray renderIssue(const QByteArray& xml, const QByteArray& contentType) {
    QString page = R"(<!DOCTYPE html><html><head><meta charset="UTF-8"/><title></title></head><body>)";
    forEachElement(
        xml,
        [&](QXmlStreamReader& element) {
            if (element.name() == u"section" && element.attributes().hasAttribute("name"))
                page += "<h1>" + element.attributes().value("name").toString().toHtmlEscaped() + "</h1>";
            else if (element.name() == u"title" || element.name() == u"half_title_2")
                page += "<h2>" + cleanedText(element) + "</h2>";
            else if (element.name() == u"content")
                page += cleanedText(element);
        },
        contentType);
    return "\xEF\xBB\xBF" + page.toUtf8() + "</body></html>";
}

} // namespace

void forEachElement(const QByteArray& xml, const std::function<void(QXmlStreamReader&)>& visit,
                    const QByteArray& contentType) {
    for (QXmlStreamReader reader(xmlTextOf(xml, contentType)); !reader.atEnd();) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            visit(reader);
    }
}

bool EKioskSBVDownload::VerifyFinishedDownload() {
    return qts::replaceFile(file.fileName(), renderIssue(reply->readAll(), reply->rawHeader("Content-Type")));
}

} // namespace bs::ContentProvider::Implementations
