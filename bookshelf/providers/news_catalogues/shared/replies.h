/// Reads the texts, XML and JSON in which these services answer. Any thread may call these.
#pragma once

#include "core/answer_text.h"
#include "core/category.h"
#include "core/http.h"

#include <QJsonArray>
#include <QStringList>

#include <functional>

namespace bs::news {

/// Empty when the body is not a JSON array, or not an object.
QJsonArray jsonArrayOf(const QByteArray& body);
QJsonObject jsonObjectOf(const QByteArray& body);

/// Cut toward zero and held within 64 bits.
qint64 wholeNumber(double number);
/// For a text such as "1,5 MB": the number beside `unit`, times `unitBytes`. 0 when that is no number.
qint64 byteCount(QString text, const QString& unit, qint64 unitBytes);

inline constexpr qint64 kilobyte = 1024;
inline constexpr qint64 megabyte = 1024 * kilobyte;
inline constexpr qint64 gigabyte = 1024 * megabyte;

bool equalsIgnoringCase(const QString& one, const QString& other);

/// An element that has just ended. Good only during the call that receives it.
struct XmlElement {
    QString text() const { return content.toString(); }
    bool isInside(const QString& ancestor) const { return ancestors.contains(ancestor); }

    /// Without its prefix.
    QString name;
    /// All text between its tags.
    QStringView content;
    const QStringList& ancestors;
};

/// Reports each element at its end tag, so children come before their parent. Stops at the first error. The body is
/// read in the encoding that its mark, the charset of `contentType` or its declaration names (`xmlTextOf`).
void forEachElement(const QByteArray& body, const std::function<void(const XmlElement&)>& visit,
                    const QByteArray& contentType = {});
void forEachElement(const HttpResponse& response, const std::function<void(const XmlElement&)>& visit);

/// How the host opens a category: with a search field, or straight into its list.
enum class Opens { Search, List };

/// A category without children that leads to books ("B") or magazines ("M").
ContentProvider::Category leafCategory(const QString& name, const QString& filter, Opens opens,
                                       const QString& resultType = "B");

} // namespace bs::news
