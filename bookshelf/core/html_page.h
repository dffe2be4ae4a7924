/// Reads a web page as a browser would lay out its elements, for the few marks by which a service knows its own page:
/// its elements with their attributes, its forms and its words. What a comment, a script or a style holds is no part of
/// them, since the reader never sees it. Tolerant of any markup; any thread may use it.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVector>

namespace bs {

struct HtmlElement {
    /// Empty when the element has no such attribute. The name is compared ignoring case.
    QString attribute(const QString& name) const;
    bool hasAttribute(const QString& name) const;

    /// In lower case.
    QString name;
    /// Names in lower case; values with their character references decoded.
    QList<QPair<QString, QString>> attributes;
};

struct HtmlForm {
    /// Whether the form names the address that it posts to, where its action resolves (see `HtmlPage`), ignoring the
    /// query, the fragment and a closing slash.
    bool postsTo(const QUrl& address) const;
    /// A field (an input, a select, a text area or a button) of this name, compared exactly; null when there is none.
    const HtmlElement* field(const QString& name) const;

    /// Resolved against the page's address; the page's own when the form names none, as a browser posts it.
    QUrl action;
    /// The form's `action` is there and not empty.
    bool namesAction = false;
    QVector<HtmlElement> fields;
};

class HtmlPage {
public:
    /// `address` is where the page came from, against which its forms' addresses resolve. The page is read in the
    /// encoding that its mark, the charset of `contentType` or its own declaration names, and otherwise as UTF-8
    /// (`pageTextOf`).
    explicit HtmlPage(const QByteArray& body, const QUrl& address = {}, const QByteArray& contentType = {});

    /// In the order they open.
    const QVector<HtmlElement>& elements() const { return elements_; }
    const QVector<HtmlForm>& forms() const { return forms_; }
    /// The text between the tags, with character references decoded.
    const QString& text() const { return text_; }

    bool hasElement(const QString& name) const;
    /// An element with this attribute and value, both compared ignoring case.
    bool hasAttribute(const QString& name, const QString& value) const;

private:
    QVector<HtmlElement> elements_;
    QVector<HtmlForm> forms_;
    QString text_;
};

} // namespace bs
