#include "local/book_record.h"

#include <cstdlib>

namespace bs_mig {
namespace {

const QLatin1String pairKeyPrefix("nvp");
constexpr QChar pairSeparator = u'!';

/// Calls `visit(key, field)` for the fixed fields, in the order of a row.
template <class Record, class Visit>
void forEachField(Record& record, Visit visit) {
    visit("book_id", record.bookId);
    visit("title", record.title);
    visit("author", record.author);
    visit("edition", record.edition);
    visit("language", record.language);
    visit("local_only", record.localOnly);
    visit("added_to_db", record.addedToDb);
    visit("size", record.size);
    visit("contentprovider_id", record.contentProviderId);
    visit("local_id", record.localId);
    visit("thumbnail_url", record.thumbnailUrl);
    visit("format", record.format);
    visit("book_path", record.bookPath);
    visit("last_read", record.lastRead);
    visit("content_expires", record.contentExpires);
    visit("description", record.description);
}

template <class Field>
QString encode(const Field& field) {
    if constexpr (std::is_same_v<Field, QString>)
        return field;
    else if constexpr (std::is_same_v<Field, bool>)
        return field ? QStringLiteral("true") : QStringLiteral("false");
    else
        return QString::number(field);
}

template <class Field>
void decode(const QString& text, Field& field) {
    if constexpr (std::is_same_v<Field, QString>)
        field = text;
    else if constexpr (std::is_same_v<Field, bool>)
        field = text == QLatin1String("true");
    else
        field = static_cast<Field>(std::strtoll(text.toLatin1().constData(), nullptr, 10));
}

QString valueOf(const Row& row, QLatin1String key) {
    for (const auto& [name, value] : row) {
        if (name == key)
            return value;
    }
    return {};
}

} // namespace

Row toRow(const BookRecord& record) {
    Row row;
    forEachField(record, [&](const char* key, const auto& field) { row.append({key, encode(field)}); });
    int index = 0;
    for (const auto& [name, value] : record.nvps)
        row.append({pairKeyPrefix + QString::number(index++), name + pairSeparator + value});
    return row;
}

BookRecord fromRow(const Row& row) {
    BookRecord record;
    forEachField(record, [&](const char* key, auto& field) { decode(valueOf(row, QLatin1String(key)), field); });
    for (const auto& [key, value] : row) {
        if (key.size() <= pairKeyPrefix.size() || !key.startsWith(pairKeyPrefix))
            continue;
        // Without a separator both halves are the whole value.
        const int separator = value.indexOf(pairSeparator);
        record.nvps.append({value.left(separator), value.mid(separator + 1)});
    }
    return record;
}

} // namespace bs_mig
