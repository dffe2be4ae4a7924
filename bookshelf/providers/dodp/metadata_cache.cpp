#include "providers/dodp/metadata_cache.h"

#include "core/files.h"
#include "core/xml_reader.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace bs::dodp {

namespace {

constexpr char rootName[] = "BookInfo";
/// The element of an entry whose id cannot be an element name; the id is then its attribute.
constexpr char itemName[] = "Item";
constexpr char idAttribute[] = "id";
constexpr char durationName[] = "X-TotalTime";

constexpr std::pair<const char*, QString CachedBookInfo::*> fields[] = {{"author", &CachedBookInfo::author},
                                                                        {"thumbnail", &CachedBookInfo::thumbnail},
                                                                        {"size", &CachedBookInfo::size},
                                                                        {"format", &CachedBookInfo::format},
                                                                        {"dur", &CachedBookInfo::dur}};

bool isRootName(const QString& name) {
    return name.compare(rootName, Qt::CaseInsensitive) == 0;
}

/// Asks the parser itself, which must read the name again.
bool canNameElement(const QString& id) {
    QXmlStreamReader reader('<' + id + "/>");
    reader.setNamespaceProcessing(false);
    return reader.readNextStartElement() && reader.qualifiedName() == id && !isRootName(id);
}

} // namespace

void MetadataCache::load(const QString& folder) {
    path_ = folder + "cachedMD.xml";
    qts::readXmlFile(path_, [this](const QString& name, const QXmlStreamAttributes& attributes) {
        CachedBookInfo entry;
        for (const auto& [attribute, member] : fields)
            entry.*member = attributes.value(attribute).toString();
        if (isRootName(name) || entry.thumbnail.isEmpty())
            return;
        entries_.insert(attributes.hasAttribute(idAttribute) ? attributes.value(idAttribute).toString() : name, entry);
    });
}

void MetadataCache::save() {
    if (!changed_)
        return;
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(rootName);
    for (auto entry = entries_.cbegin(); entry != entries_.cend(); ++entry) {
        if (canNameElement(entry.key())) {
            writer.writeEmptyElement(entry.key());
        } else {
            writer.writeEmptyElement(itemName);
            writer.writeAttribute(idAttribute, entry.key());
        }
        for (const auto& [attribute, member] : fields)
            writer.writeAttribute(attribute, entry.value().*member);
    }
    writer.writeEndDocument();
    changed_ = !qts::replaceFile(path_, bytes);
}

void MetadataCache::remember(const Content::Book& book) {
    if (book.locations.isEmpty())
        return;
    const Content::Location& files = book.locations.first();
    const CachedBookInfo entry{book.author, book.thumbnailUrl, QString::number(files.size), files.mimetype,
                               book.metaValue(durationName)};
    if (std::exchange(entries_[book.localId], entry) != entry)
        changed_ = true;
}

void MetadataCache::refresh(const Content::Book& book) {
    if (entries_.contains(book.localId))
        remember(book);
}

bool MetadataCache::applyTo(Content::Book& book) const {
    const auto entry = entries_.constFind(book.localId);
    if (entry == entries_.cend())
        return false;
    book.author = entry->author;
    book.thumbnailUrl = entry->thumbnail;
    book.addLocation({{}, entry->format, entry->size.toLongLong()});
    book.setMetaValue(durationName, entry->dur);
    return true;
}

} // namespace bs::dodp
