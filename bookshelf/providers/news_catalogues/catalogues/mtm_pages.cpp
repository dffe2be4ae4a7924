#include "providers/news_catalogues/catalogues/mtm_pages.h"

#include "core/xml_reader.h"
#include "providers/news_catalogues/shared/replies.h"

#include <optional>

namespace bs::mtm {

using ContentProvider::LoginResult;
using news::equalsIgnoringCase;

namespace {

bool hasValue(const QXmlStreamAttributes& attributes, const char* name, const char* value) {
    return equalsIgnoringCase(attributes.value(name).toString(), value);
}

void take(const QXmlStreamAttributes& attributes, const char* name, QString& target) {
    if (attributes.hasAttribute(name))
        target = attributes.value(name).toString();
}

} // namespace

LoginForm readLoginForm(const QByteArray& page, const QByteArray& contentType) {
    LoginForm form;
    qts::readXmlText(pageTextOf(page, contentType), [&](const QString& name, const QXmlStreamAttributes& attributes) {
        if (equalsIgnoringCase(name, "form")) {
            form.found = true;
            take(attributes, "action", form.action);
        } else if (equalsIgnoringCase(name, "input")) {
            if (hasValue(attributes, "type", "text"))
                take(attributes, "id", form.textInputId);
            else if (hasValue(attributes, "type", "password"))
                take(attributes, "id", form.passwordInputId);
        }
    });
    return form;
}

LoginResult::Status readLoginResult(const QByteArray& page, const QByteArray& contentType) {
    std::optional<LoginResult::Status> status;
    bool inHeading = false;
    QString headings;
    const auto onStart = [&](const QString& name, const QXmlStreamAttributes& attributes) {
        inHeading = equalsIgnoringCase(name, "h1");
        if (!status && equalsIgnoringCase(name, "span") && hasValue(attributes, "id", "loginfailed"))
            status = LoginResult::WrongCredentials;
    };
    const auto onText = [&](const QString& text) {
        if (inHeading)
            headings += text;
    };
    const auto onEnd = [&](const QString& name) {
        if (!status && equalsIgnoringCase(name, "h1") && headings.startsWith("välkommen", Qt::CaseInsensitive))
            status = LoginResult::Success;
    };
    qts::readXmlText(pageTextOf(page, contentType), onStart, onText, onEnd);
    // A page with neither mark is not the archive's: a network's login page, or an error page, stood in for it.
    return status.value_or(LoginResult::ConnectionTimeout);
}

DownloadPage readDownloadPage(const QByteArray& page, const QByteArray& contentType) {
    std::optional<DownloadPage> content;
    bool statusFound = false;
    qts::readXmlText(pageTextOf(page, contentType), [&](const QString& name, const QXmlStreamAttributes& attributes) {
        if (content)
            return;
        if (equalsIgnoringCase(name, "form"))
            content = {true, {}};
        else if (equalsIgnoringCase(name, "p") && hasValue(attributes, "class", "status"))
            statusFound = true;
        else if (statusFound && equalsIgnoringCase(name, "a") && attributes.hasAttribute("href"))
            content = {false, attributes.value("href").toString()};
    });
    return content.value_or(DownloadPage());
}

} // namespace bs::mtm
