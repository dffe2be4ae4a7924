#include "providers/dodp/book_mapping.h"

#include <QHash>
#include <QSet>

namespace bs::dodp {

namespace {

constexpr char streamSuffix[] = "+vuv";

constexpr std::pair<const char*, const char*> formatBases[] = {
    {"ANSI/NISO Z39.86-2005", "application/x-daisy3"},
    {"daisy202", "application/x-daisy202"},
    {"daisy 2.02", "application/x-daisy202"},
    {"DAISY Audio", "application/x-daisy202"},
    {"dtb", "application/x-daisy202"},
};

bool same(const QString& text, const char* word) {
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

void fill(QString& text, const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        if (text.isEmpty())
            text = candidate;
    }
}

/// Adds pairs to a book without repeating what it holds.
class PairAdder {
public:
    explicit PairAdder(Content::Book& book) : book_(book) {
        for (const auto& [name, value] : std::as_const(book.metaNvp))
            note(name, value);
    }

    void addMetaIfAbsent(const QString& name, const QString& value) {
        if (!value.isEmpty() && firstValues_.value(name).isEmpty())
            add(name, value);
    }

    void addValues(const QString& name, const QStringList& values) {
        for (const QString& value : values) {
            if (!foldedPairs_.contains(folded(name, value)))
                add(name, value);
        }
    }

private:
    static Content::MetaNvp folded(const QString& name, const QString& value) {
        return {name.toCaseFolded(), value.toCaseFolded()};
    }

    void add(const QString& name, const QString& value) {
        book_.addMetaNvp(name, value);
        note(name, value);
    }

    void note(const QString& name, const QString& value) {
        if (QString& first = firstValues_[name]; first.isEmpty())
            first = value;
        foldedPairs_.insert(folded(name, value));
    }

    Content::Book& book_;
    QHash<QString, QString> firstValues_;
    QSet<Content::MetaNvp> foldedPairs_;
};

/// The engine's name for what the services name in many ways.
QString storedName(const QString& metaName) {
    static const QHash<QString, QString> names = {
        {"publishedYear", "X-publishedYear"}, {"PubYear", "X-publishedYear"},   {"targetGroup", "X-targetGroup"},
        {"audience", "X-targetGroup"},        {"age", "X-targetGroup"},         {"TargetAudience", "X-targetGroup"},
        {"dtbProducer", "X-Producer"},        {"TotalTime", "X-TotalTime"},     {"dtbTotalTime", "X-TotalTime"},
        {"PlayTime", "X-TotalTime"},          {"audioDuration", "X-TotalTime"}, {"pages", "X-Pages"},
        {"categories", "X-Subject"}};
    return same(metaName, "ISBN") ? "X-ISBN" : names.value(metaName, metaName);
}

void addPairs(const contentMetadata& metadata, Content::Book& book) {
    PairAdder pairs(book);
    pairs.addMetaIfAbsent("content-identifier", metadata.identifier);
    pairs.addMetaIfAbsent("X-Identifier", metadata.identifier);
    pairs.addMetaIfAbsent("content-date", metadata.date);
    pairs.addMetaIfAbsent("X-Date", metadata.date);
    pairs.addMetaIfAbsent("X-Publisher", metadata.publisher);
    pairs.addMetaIfAbsent("X-Source", metadata.source);
    pairs.addMetaIfAbsent("returnCommand", "returnContent");
    pairs.addMetaIfAbsent("returnId", book.localId);
    pairs.addMetaIfAbsent("sampleId", metadata.sampleId);
    pairs.addMetaIfAbsent("Category", metadata.category);

    pairs.addValues("X-Type", metadata.type);
    pairs.addValues("X-Rights", metadata.rights);
    pairs.addValues("X-Relation", metadata.relation);
    pairs.addValues("X-Creator", metadata.creator);
    pairs.addValues("X-Coverage", metadata.coverage);
    pairs.addValues("X-Subjects", metadata.subject);
    pairs.addValues("X-Contributor", metadata.contributor);
    pairs.addValues("X-Narrator", metadata.narrator);
    pairs.addValues("X-language", metadata.language);

    for (const auto& [name, content] : metadata.meta) {
        if (name == "cover" || name == "coverUrl" || name == "coverimage_url")
            book.thumbnailUrl = content;
        pairs.addMetaIfAbsent(storedName(name), content);
    }
    if (metadata.requiresReturn)
        pairs.addMetaIfAbsent("requiresReturn", "true");
}

QString mimeTypeOf(const contentMetadata& metadata) {
    const auto has = [&](const char* multimediaType, const char* flag) {
        return std::ranges::any_of(metadata.meta, [&](const Content::MetaNvp& pair) {
            return (pair.first == "ncc:multimediaType" && pair.second == multimediaType) ||
                   (pair.first == flag && same(pair.second, "true"));
        });
    };
    return formatToMimeType(metadata.format, has("textOnly", "includesText"), has("audioOnly", "includesAudio"));
}

} // namespace

Content::Book bookFromMetadata(const contentMetadata& metadata, Content::Book book) {
    fill(book.title, {metadata.title});
    fill(book.author, metadata.creator);
    fill(book.language, metadata.language);
    fill(book.localId, {metadata.identifier});
    fill(book.description, metadata.description);
    book.extraStrings = metadata.subject.toVector();
    addPairs(metadata, book);

    if (book.locations.isEmpty())
        book.addLocation({});
    Content::Location& files = book.locations.first();
    if (const QString mimeType = mimeTypeOf(metadata); !mimeType.isEmpty())
        files.mimetype = mimeType;
    if (files.size == 0)
        files.size = metadata.size.toLongLong();
    return book;
}

QString formatToMimeType(const QString& format, bool hasText, bool hasAudio) {
    if (same(format, "EPUB 3.0+audio"))
        return "application/epub+dodp+audio";
    if (same(format, "EPUB 3.0"))
        return hasAudio ? "application/epub+dodp+audio" : "application/epub+dodp";
    if (same(format, "Epub3") || same(format, "EPUB") || same(format, "application/epub+zip"))
        return hasAudio ? "application/epub3+zip" : "application/epub+zip";
    if (same(format, "format"))
        return "application/vad";

    QString base = format;
    for (const auto& [name, mimeType] : formatBases) {
        if (same(format, name))
            base = mimeType;
    }
    if (hasText)
        return base + (hasAudio ? "TextAndAudio" : "TextOnly");
    return hasAudio ? base + "AudioOnly" : base;
}

bool addStreamingLocation(Content::Book& book) {
    static const QStringList streamable = {"application/x-daisy202",
                                           "application/x-daisy202TextAndAudio",
                                           "application/x-daisy202TextOnly",
                                           "application/x-daisy202AudioOnly",
                                           "application/vad",
                                           "application/epub+dodp+audio"};
    std::optional<Content::Location> source;
    for (const Content::Location& location : std::as_const(book.locations)) {
        if (isStreamingLocation(location))
            return false;
        if (streamable.contains(location.mimetype))
            source = location;
    }
    if (source)
        book.addLocation({{}, source->mimetype + streamSuffix, source->size});
    return source.has_value();
}

bool isStreamingLocation(const Content::Location& location) {
    return location.mimetype.endsWith(streamSuffix);
}

} // namespace bs::dodp
