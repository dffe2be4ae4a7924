#include "core/html_page.h"

#include "core/answer_text.h"

#include <QHash>

namespace bs {

namespace {

/// Elements whose content is no markup. The content of the first two is never shown.
bool isHidden(const QString& element) {
    return element == "script" || element == "style";
}

bool isRawText(const QString& element) {
    return isHidden(element) || element == "textarea" || element == "title";
}

bool isField(const QString& element) {
    return element == "input" || element == "select" || element == "textarea" || element == "button";
}

bool endsName(QChar c) {
    return c.isSpace() || c == '/' || c == '>' || c == '=';
}

/// The named references that service pages use, and every numeric one.
QString decoded(QStringView text) {
    static const QHash<QString, QString> named = {{"amp", "&"},   {"lt", "<"},   {"gt", ">"},
                                                  {"quot", "\""}, {"apos", "'"}, {"nbsp", QString(QChar(0xA0))}};
    // Longer than any name that is read, so that a page of bare ampersands is read in one pass.
    constexpr int longestReference = 10;
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const int found = text.at(i) == '&' ? text.mid(i, longestReference + 2).indexOf(';') : -1;
        const int end = found < 0 ? -1 : i + found;
        if (end < 0) {
            result += text.at(i);
            continue;
        }
        const QString name = text.mid(i + 1, end - i - 1).toString();
        bool isNumber = false;
        const uint code = name.startsWith("#x", Qt::CaseInsensitive) ? name.mid(2).toUInt(&isNumber, 16)
                          : name.startsWith('#')                     ? name.mid(1).toUInt(&isNumber, 10)
                                                                     : 0;
        if (isNumber && code > 0 && code <= 0x10FFFF) {
            const char32_t character = code;
            result += QString::fromUcs4(&character, 1);
        } else if (named.contains(name)) {
            result += named.value(name);
        } else {
            result += text.mid(i, end - i + 1);
        }
        i = end;
    }
    return result;
}

/// Walks the page once, tag by tag.
class Reader {
public:
    explicit Reader(const QString& page) : page_(page) {}

    template <class OnStart, class OnEnd, class OnText>
    void read(OnStart onStart, OnEnd onEnd, OnText onText) {
        while (at_ < page_.size()) {
            const int open = page_.indexOf('<', at_);
            if (open < 0) {
                onText(QStringView(page_).mid(at_));
                return;
            }
            onText(QStringView(page_).mid(at_, open - at_));
            at_ = open;
            if (lookingAt("<!--")) {
                skipPast("-->", at_ + 4);
            } else if (lookingAt("<!") || lookingAt("<?")) {
                skipPast(">", at_ + 2);
            } else if (lookingAt("</") && at_ + 2 < page_.size() && page_.at(at_ + 2).isLetter()) {
                at_ += 2;
                onEnd(readName());
                skipPast(">", at_);
            } else if (at_ + 1 < page_.size() && page_.at(at_ + 1).isLetter()) {
                ++at_;
                HtmlElement element = readTag();
                const QString name = element.name;
                onStart(std::move(element));
                if (isRawText(name))
                    readRawText(name, onText);
            } else {
                onText(QStringView(page_).mid(at_, 1));
                ++at_;
            }
        }
    }

private:
    bool lookingAt(const char* text) const { return QStringView(page_).mid(at_).startsWith(QLatin1String(text)); }

    void skipPast(const char* end, int from) {
        const int found = page_.indexOf(QLatin1String(end), from);
        at_ = found < 0 ? page_.size() : found + int(qstrlen(end));
    }

    void skipSpace() {
        while (at_ < page_.size() && (page_.at(at_).isSpace() || page_.at(at_) == '/'))
            ++at_;
    }

    QString readName() {
        const int start = at_;
        while (at_ < page_.size() && !endsName(page_.at(at_)))
            ++at_;
        return page_.mid(start, at_ - start).toLower();
    }

    HtmlElement readTag() {
        HtmlElement element{readName(), {}};
        for (skipSpace(); at_ < page_.size() && page_.at(at_) != '>'; skipSpace()) {
            QString name = readName();
            if (name.isEmpty())
                name = page_.at(at_++);
            while (at_ < page_.size() && page_.at(at_).isSpace())
                ++at_;
            QString value;
            if (at_ < page_.size() && page_.at(at_) == '=') {
                ++at_;
                while (at_ < page_.size() && page_.at(at_).isSpace())
                    ++at_;
                value = decoded(readValue());
            }
            element.attributes.append({name, value});
        }
        ++at_;
        return element;
    }

    QStringView readValue() {
        if (at_ >= page_.size())
            return {};
        const QChar quote = page_.at(at_);
        if (quote == '"' || quote == '\'') {
            const int close = page_.indexOf(quote, at_ + 1);
            const int end = close < 0 ? page_.size() : close;
            const QStringView value = QStringView(page_).mid(at_ + 1, end - at_ - 1);
            at_ = std::min(end + 1, page_.size());
            return value;
        }
        const int start = at_;
        while (at_ < page_.size() && !page_.at(at_).isSpace() && page_.at(at_) != '>')
            ++at_;
        return QStringView(page_).mid(start, at_ - start);
    }

    /// Up to the element's end tag, which is read too.
    template <class OnText>
    void readRawText(const QString& name, OnText onText) {
        const int end = page_.indexOf("</" + name, at_, Qt::CaseInsensitive);
        const int stop = end < 0 ? page_.size() : end;
        if (!isHidden(name))
            onText(QStringView(page_).mid(at_, stop - at_));
        at_ = stop;
        if (end >= 0)
            skipPast(">", end);
    }

    const QString& page_;
    int at_ = 0;
};

} // namespace

QString HtmlElement::attribute(const QString& name) const {
    for (const auto& [key, value] : attributes) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool HtmlElement::hasAttribute(const QString& name) const {
    return std::ranges::any_of(attributes,
                               [&](const auto& pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool HtmlForm::postsTo(const QUrl& address) const {
    constexpr auto sameAddress = QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash;
    return action.isValid() && action.adjusted(sameAddress) == address.adjusted(sameAddress);
}

const HtmlElement* HtmlForm::field(const QString& name) const {
    const auto found =
        std::ranges::find_if(fields, [&](const HtmlElement& field) { return field.attribute("name") == name; });
    return found == fields.end() ? nullptr : &*found;
}

HtmlPage::HtmlPage(const QByteArray& body, const QUrl& address, const QByteArray& contentType) {
    const QString page = pageTextOf(body, contentType);
    // Forms do not nest: the fields up to the end of one, or to the next, are its own.
    bool inForm = false;
    const auto onStart = [&](HtmlElement element) {
        if (element.name == "form") {
            const QString action = element.attribute("action").trimmed();
            forms_.append({address.resolved(QUrl(action)), !action.isEmpty(), {}});
            inForm = true;
        } else if (inForm && isField(element.name)) {
            forms_.last().fields.append(element);
        }
        elements_.append(std::move(element));
    };
    const auto onEnd = [&](const QString& name) { inForm &= name != "form"; };
    const auto onText = [&](QStringView text) { text_ += decoded(text); };
    Reader(page).read(onStart, onEnd, onText);
}

bool HtmlPage::hasElement(const QString& name) const {
    return std::ranges::any_of(
        elements_, [&](const HtmlElement& element) { return element.name.compare(name, Qt::CaseInsensitive) == 0; });
}

bool HtmlPage::hasAttribute(const QString& name, const QString& value) const {
    return std::ranges::any_of(elements_, [&](const HtmlElement& element) {
        return element.hasAttribute(name) && element.attribute(name).compare(value, Qt::CaseInsensitive) == 0;
    });
}

} // namespace bs
