#include "local/daisy_metadata.h"

#include "core/file_name_codec.h"
#include "core/xml_reader.h"
#include "local/disk.h"
#include "local/file_metadata.h"

#include <QSet>

namespace bs::Content {
namespace {

using Table = QVector<QPair<QString, QString>>;

/// A text's `head` comes first, and a large text need not be read past it.
constexpr qint64 dtbookHeadExamined = 0x100000;

/// How one kind of DAISY book spells its metadata.
struct Dialect {
    QHash<QString, QString Book::*> fields;
    Table aliases; ///< A pair's name, and a further name under which the host looks for it.
    QString typeName;
    QHash<QString, QString> mimeTypes; ///< By the value of the pair `typeName`.
    QString plainMimeType;
};

const Dialect& packageDialect() {
    static const Dialect dialect{
        {{"Title", &Book::title},
         {"Identifier", &Book::localId},
         {"Language", &Book::language},
         {"Creator", &Book::author}},
        {{"dtb:totalTime", "X-TotalTime"}, {"Date", "X-Date"}, {"Publisher", "X-Publisher"}},
        "dtb:multimediaType",
        {{"audioFullText", "application/x-daisy3TextAndAudio"},
         {"audioNCX", "application/x-daisy3AudioOnly"},
         {"textNCX", "application/x-daisy3TextOnly"}},
        "application/x-daisy3",
    };
    return dialect;
}

const Dialect& nccDialect() {
    static const Dialect dialect{
        {{"dc:title", &Book::title},
         {"dc:identifier", &Book::localId},
         {"dc:language", &Book::language},
         {"dc:creator", &Book::author}},
        {{"dc:source", "X-ISBN"},
         {"dc:publisher", "X-Publisher"},
         {"dc:date", "X-Date"},
         {"ncc:sourcePublisher", "X-sourcePublisher"},
         {"ncc:totalTime", "X-TotalTime"},
         {"ncc:totaltime", "X-TotalTime"},
         {"ncc:sourceDate", "X-sourceDate"},
         {"ncc:sourceEdition", "X-sourceEdition"}},
        "ncc:multimediaType",
        {{"audioFullText", "application/x-daisy202TextAndAudio"},
         {"audioOnly", "application/x-daisy202AudioOnly"},
         {"audioNcc", "application/x-daisy202AudioOnly"},
         {"textNcc", "application/x-daisy202TextOnly"}},
        "application/x-daisy202",
    };
    return dialect;
}

/// A DAISY 3 text that stands alone: its `head` names it with the same Dublin Core items as a package file.
const Dialect& dtbookDialect() {
    static const Dialect dialect{
        {{"dc:Title", &Book::title},
         {"dc:Identifier", &Book::localId},
         {"dc:Language", &Book::language},
         {"dc:Creator", &Book::author}},
        {{"dc:Publisher", "X-Publisher"}, {"dc:Date", "X-Date"}},
        {},
        {},
        "application/x-dtbook+xml",
    };
    return dialect;
}

QString localName(const QString& name) {
    return name.mid(name.indexOf(':') + 1);
}

std::optional<MetaNvp> metaPair(const QString& element, const QXmlStreamAttributes& attributes) {
    if (localName(element) != "meta" || !attributes.hasAttribute("name") || !attributes.hasAttribute("content"))
        return std::nullopt;
    return MetaNvp{attributes.value("name").toString(), attributes.value("content").toString()};
}

void storeItem(Book& book, const Dialect& dialect, const QString& name, const QString& value) {
    if (const auto field = dialect.fields.value(name))
        book.*field = value;
    else
        book.addMetaNvp(name, value);
}

/// `size` is that of the whole book.
Book completed(Book book, const Dialect& dialect, const QFileInfo& startFile, qint64 size) {
    for (const auto& [name, alias] : dialect.aliases) {
        if (const QString value = book.metaValue(name); !value.isEmpty())
            book.addMetaNvp(alias, value);
    }
    const QString mimeType = dialect.mimeTypes.value(book.metaValue(dialect.typeName), dialect.plainMimeType);
    return asLocalBook(std::move(book), {startFile.absoluteFilePath(), mimeType, size});
}

Book completed(Book book, const Dialect& dialect, const QFileInfo& startFile) {
    return completed(std::move(book), dialect, startFile, folderSize(startFile.absolutePath()));
}

/// The values of one attribute of the elements with the given names, in document order.
QStringList attributeValues(const QString& path, const QStringList& elements, const QString& attribute) {
    QStringList values;
    qts::readXmlFile(path, [&](const QString& name, const QXmlStreamAttributes& attributes) {
        if (elements.contains(localName(name)) && attributes.hasAttribute(attribute))
            values.append(attributes.value(attribute).toString());
    });
    return values;
}

QList<Book> parseIndex(const QFileInfo& index, const QString& element, const QString& attribute,
                       std::optional<Book> (*parse)(const QString&)) {
    QList<Book> books;
    for (const QString& link : attributeValues(index.absoluteFilePath(), {element}, attribute)) {
        const QString path = resolveLink(index.absolutePath(), link);
        if (const auto book = path.isEmpty() ? std::nullopt : parse(path))
            books.append(*book);
    }
    return books;
}

} // namespace

std::optional<Book> parseOpf(const QString& path) {
    Book book;
    bool inDublinCore = false;
    QString element;
    const auto onStart = [&](const QString& name, const QXmlStreamAttributes& attributes) {
        if (localName(name) == "dc-metadata")
            inDublinCore = true;
        else if (inDublinCore)
            element = localName(name);
        else if (const auto pair = metaPair(name, attributes))
            book.metaNvp.append(*pair);
    };
    const auto onText = [&](const QString& text) {
        if (inDublinCore && !element.isEmpty())
            storeItem(book, packageDialect(), std::exchange(element, {}), text);
    };
    const auto onEnd = [&](const QString& name) {
        if (localName(name) == "dc-metadata")
            inDublinCore = false;
    };
    if (!qts::readXmlFile(path, onStart, onText, onEnd))
        return std::nullopt;
    return completed(std::move(book), packageDialect(), QFileInfo(path));
}

std::optional<Book> parseNcc(const QString& path) {
    Book book;
    const auto onStart = [&](const QString& name, const QXmlStreamAttributes& attributes) {
        if (const auto pair = metaPair(name, attributes))
            storeItem(book, nccDialect(), pair->first, pair->second);
    };
    if (!qts::readXmlFile(path, onStart))
        return std::nullopt;
    return completed(std::move(book), nccDialect(), QFileInfo(path));
}

std::optional<Book> parseDtbook(const QFileInfo& file) {
    Book book;
    bool isDtbook = false;
    bool inHead = false;
    bool atRoot = true;
    const auto onStart = [&](const QString& name, const QXmlStreamAttributes& attributes) {
        if (std::exchange(atRoot, false))
            isDtbook = localName(name) == "dtbook";
        else if (localName(name) == "head")
            inHead = true;
        else if (const auto pair = inHead ? metaPair(name, attributes) : std::nullopt)
            storeItem(book, dtbookDialect(), pair->first, pair->second);
    };
    const auto onEnd = [&](const QString& name) {
        if (localName(name) == "head")
            inHead = false;
    };
    if (!qts::readXmlFileStart(file.absoluteFilePath(), dtbookHeadExamined, onStart, {}, onEnd) || !isDtbook)
        return std::nullopt;
    if (book.title.isEmpty())
        book.title = qts::shownFileText(file.fileName());
    return completed(std::move(book), dtbookDialect(), file, file.size());
}

QList<Book> parseDiscInfo(const QFileInfo& index) {
    return parseIndex(index, "a", "href", parseNcc);
}

QList<Book> parseDistInfo(const QFileInfo& index) {
    return parseIndex(index, "book", "pkgRef", parseOpf);
}

QString findDtbookHref(const QString& packagePath) {
    QStringList dtbooks;
    QString fallback;
    qts::readXmlFile(packagePath, [&](const QString& name, const QXmlStreamAttributes& attributes) {
        if (localName(name) != "item" || !attributes.hasAttribute("media-type") || !attributes.hasAttribute("href"))
            return;
        const QString href = attributes.value("href").toString();
        if (attributes.value("media-type") == "application/x-dtbook+xml")
            dtbooks.append(href);
        else if (fallback.isEmpty() && href.endsWith(".xml", Qt::CaseInsensitive))
            fallback = href;
    });
    const QString href = dtbooks.value(0, fallback);
    const bool usable = dtbooks.size() <= 1 && !resolveLink(QFileInfo(packagePath).path(), href).isEmpty();
    return usable ? href : QString();
}

QStringList listDaisy202Audio(const QString& folder) {
    QString ncc = resolveLink(folder, "ncc.html");
    if (ncc.isEmpty())
        ncc = resolveLink(folder, "ncc.htm");

    QStringList references;
    QSet<QString> seen;
    for (const QString& link : attributeValues(ncc, {"a", "A"}, "href")) {
        const QString smil = link.section('#', 0, 0);
        if (seen.contains(smil.toLower()))
            continue;
        seen.insert(smil.toLower());
        if (const QString path = resolveLink(folder, smil); !path.isEmpty())
            references += attributeValues(path, {"audio"}, "src");
    }
    references.removeDuplicates();

    QStringList files;
    for (const QString& reference : references)
        files.append(resolveLink(folder, reference));
    return files;
}

} // namespace bs::Content
