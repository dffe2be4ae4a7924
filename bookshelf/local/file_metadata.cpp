#include "local/file_metadata.h"

#include "core/file_name_codec.h"
#include "core/files.h"
#include "local/reading_engine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <ust/answer.h>

#include <algorithm>
#include <memory>

namespace bs::Content {
namespace {

constexpr qint64 bytesExamined = 0x100000;
/// The reader guesses a text's encoding from the whole of it; so does its title, unless the text is past all reason.
constexpr qint64 textExamined = 0x4000000;
constexpr int shortestTitle = 2;
constexpr int longestTitle = 65;

QByteArray readStart(const QFileInfo& info, qint64 size = bytesExamined) {
    return qts::readStartOf(info.absoluteFilePath(), size).value_or(QByteArray());
}

Location locationOf(const QFileInfo& file, const QString& mimeType) {
    return {file.absoluteFilePath(), mimeType, file.size()};
}

QString withFileName(const QString& title, const QFileInfo& file) {
    const QString name = qts::shownFileText(file.fileName());
    return title.isEmpty() ? name : title + " (" + name + ')';
}

/// Keys without a field become pairs.
Book bookOf(const MetadataMap& metadata, const QHash<QString, QString Book::*>& fields) {
    Book book;
    for (auto item = metadata.begin(); item != metadata.end(); ++item) {
        if (const auto field = fields.value(item.key()))
            book.*field = item.value();
        else
            book.addMetaNvp(item.key(), item.value());
    }
    return book;
}

/// By the engine's guess for text without a word of its encoding (`ust_text_guessToUtf8`), which the reader reads the
/// book by, so that its title is the same letters as its text.
QString decoded(const QByteArray& bytes) {
    std::size_t length = 0;
    const std::unique_ptr<char, decltype(&ust_answer_free)> text(
        ust_text_guessToUtf8(bytes.constData(), static_cast<std::size_t>(bytes.size()), &length), ust_answer_free);
    return text ? QString::fromUtf8(text.get(), static_cast<int>(length)) : QString();
}

/// In any script. A line of brackets, rules or stars alone, as converters leave where a picture stood, names nothing.
bool holdsLetterOrDigit(const QString& line) {
    const QVector<uint> characters = line.toUcs4();
    return std::ranges::any_of(characters, [](uint character) { return QChar::isLetterOrNumber(character); });
}

QString firstSentence(const QByteArray& bytes) {
    QString whole = decoded(bytes);
    QTextStream text(&whole, QIODevice::ReadOnly);
    for (QString line; text.readLineInto(&line);) {
        if (const int stop = line.indexOf('.'); stop > 0)
            line.truncate(stop);
        if (const QString sentence = line.trimmed(); sentence.size() >= shortestTitle && holdsLetterOrDigit(sentence))
            return sentence.left(longestTitle);
    }
    return {};
}

} // namespace

Book asLocalBook(Book book, const Location& location) {
    book.contentProviderId = "0";
    book.addLocation(location);
    book.generateId();
    return book;
}

std::optional<Book> parseEpub(const QFileInfo& file, bool isEbrl) {
    const auto metadata = readEpubMetadata(file.absoluteFilePath());
    if (!metadata)
        return std::nullopt;
    const Book book = bookOf(*metadata, {{"title", &Book::title},
                                         {"creator", &Book::author},
                                         {"edition", &Book::edition},
                                         {"id", &Book::localId},
                                         {"language", &Book::language}});
    return asLocalBook(book, locationOf(file, isEbrl ? "application/ebrl+zip" : "application/epub+zip"));
}

std::optional<Book> parseDocx(const QFileInfo& file) {
    const auto metadata = readDocxMetadata(file.absoluteFilePath());
    if (!metadata)
        return std::nullopt;
    Book book = bookOf(*metadata, {{"title", &Book::title}, {"creator", &Book::author}});
    book.title = withFileName(book.title, file);
    return asLocalBook(book,
                       locationOf(file, "application/vnd.openxmlformats-officedocument.wordprocessingml.document"));
}

Book parseTextFile(const QFileInfo& file, const QString& mimeType) {
    Book book;
    book.title = withFileName(firstSentence(readStart(file, textExamined)), file);
    return asLocalBook(book, locationOf(file, mimeType));
}

Book parseSingleFile(const QFileInfo& file, const QString& mimeType) {
    Book book;
    book.title = qts::shownFileText(file.fileName());
    return asLocalBook(book, locationOf(file, mimeType));
}

std::optional<Book> parseRecentFormat(const QFileInfo& file) {
    const QJsonDocument document = QJsonDocument::fromJson(readStart(file));
    if (document.isNull())
        return std::nullopt;
    const auto text = [link = document.object()](const char* key) { return link.value(key).toString(); };

    Book book;
    book.id = text("id");
    book.title = text("title");
    book.author = text("author");
    book.localId = text("localid");
    book.contentProviderId = text("providerid");
    book.thumbnailUrl = text("thumbnailurl");
    if (text("mimetype").isEmpty())
        book.addLocation({file.absoluteFilePath(), "application/x-quorvinrecentformat"});
    else
        book.addLocation({text("url"), text("mimetype"), text("size").toLongLong()});
    return book;
}

} // namespace bs::Content
