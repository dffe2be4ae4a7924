#include "platform/pdf_fonts.h"

#include <Dict.h>
#include <Stream.h>
#include <XRef.h>

#include <algorithm>
#include <string_view>

namespace ust::platform {
namespace {

/// The entries of a font's objects that Poppler reads to make it, each time it makes it: only those are followed, so
/// that no object is read that the page would not read.
constexpr std::string_view followed[] = {
    "FontDescriptor", "Widths",      "Encoding", "Differences", "ToUnicode", "DescendantFonts", "W",        "W2", "DW2",
    "CIDSystemInfo",  "CIDToGIDMap", "FontBBox", "FontMatrix",  "FontFile",  "FontFile2",       "FontFile3"};

/// Of those, the streams that Poppler decodes whole: the programs, the text map and the map of glyphs, and a font's
/// own map of codes.
constexpr std::string_view decoded[] = {"FontFile", "FontFile2", "FontFile3", "ToUnicode", "CIDToGIDMap", "Encoding"};

/// How many objects of a font are read, at most: a damaged file may lead from one to another without end.
constexpr std::size_t mostObjects = 64;

/// The entries of a stream's dictionary that tell how its bytes are packed, which a decoded copy no longer is.
constexpr std::string_view packing[] = {"Filter", "DecodeParms", "F", "FFilter", "FDecodeParms", "DL", "Length"};

bool isAmong(std::span<const std::string_view> names, std::string_view name) {
    return std::ranges::find(names, name) != names.end();
}

} // namespace

PdfFonts::PdfFonts(XRef* xref) : xref_(xref) {}

PdfFonts::~PdfFonts() = default;

void PdfFonts::keepFontsOf(Dict* resources) {
    const std::lock_guard lock(mutex_);
    keepFontsWithin(resources);
}

void PdfFonts::keepFontsOfForm(const Ref& ref) {
    const std::lock_guard lock(mutex_);
    if (!forms_.insert(ref).second)
        return;
    const Object form = xref_->fetch(ref);
    if (!form.isStream())
        return;
    const Object resources = form.streamGetDict()->lookup("Resources");
    if (resources.isDict())
        keepFontsWithin(resources.getDict());
}

void PdfFonts::keepFontsWithin(Dict* resources) {
    if (!resources)
        return;
    const Object fonts = resources->lookup("Font");
    if (!fonts.isDict())
        return;
    for (int at = 0; at < fonts.dictGetLength(); ++at) {
        const Object& font = fonts.dictGetValNF(at);
        if (font.isRef())
            guard(font.getRef());
        if (fonts_ < mostFonts)
            keepFont(font);
    }
}

void PdfFonts::keepFont(const Object& font) {
    std::size_t objects = 0;
    if (font.isDict()) {
        // A font that the page gives in place is read again with the page; the objects that it leads to are kept, and
        // count as a font where any are.
        keepWithin(font, objects);
        fonts_ += objects > 0 ? 1 : 0;
        return;
    }
    if (!font.isRef() || !seen_.insert(font.getRef()).second)
        return;
    Object read = xref_->fetch(font.getRef());
    if (!read.isDict())
        return;
    ++fonts_;
    replace(font.getRef(), read);
    keepWithin(read, objects);
}

void PdfFonts::keepWithin(const Object& container, std::size_t& objects) {
    const auto keep = [&](std::string_view key, const Object& value) {
        if (value.isDict() || value.isArray()) {
            keepWithin(value, objects);
            return;
        }
        if (!value.isRef())
            return;
        guard(value.getRef());
        if (objects >= mostObjects || !seen_.insert(value.getRef()).second)
            return;
        ++objects;
        const Ref ref = value.getRef();
        Object read = xref_->fetch(ref);
        if (read.isStream()) {
            if (isAmong(decoded, key))
                keepStream(ref, read);
            return;
        }
        if (!read.isDict() && !read.isArray())
            return;
        replace(ref, read);
        keepWithin(read, objects);
    };
    if (container.isDict()) {
        for (int at = 0; at < container.dictGetLength(); ++at) {
            const std::string_view key = container.dictGetKey(at);
            if (isAmong(followed, key))
                keep(key, container.dictGetValNF(at));
        }
    } else if (container.isArray()) {
        // The fonts that a font of several draws from, or the parts of a map of widths.
        for (int at = 0; at < container.arrayGetLength(); ++at)
            keep({}, container.arrayGetNF(at));
    }
}

const std::vector<unsigned char>* PdfFonts::keepStream(const Ref& ref, Object& stream) {
    if (const auto known = streams_.find(ref); known != streams_.end())
        return known->second;
    const std::vector<unsigned char>*& kept = streams_[ref];
    // Read no further than the bound leaves room for: a program may decode to any size.
    auto bytes = std::make_unique<std::vector<unsigned char>>();
    Stream* from = stream.getStream();
    from->reset();
    const std::size_t room = mostBytes - bytes_;
    constexpr int chunk = 4096;
    unsigned char buffer[chunk];
    bool tooLong = false;
    for (int read; (read = from->doGetChars(chunk, buffer)) > 0;) {
        if (static_cast<std::size_t>(read) > room - bytes->size()) {
            tooLong = true;
            break;
        }
        bytes->insert(bytes->end(), buffer, buffer + read);
    }
    from->close();
    if (tooLong)
        return kept;
    bytes->shrink_to_fit();
    bytes_ += bytes->size();
    kept = decoded_.emplace_back(std::move(bytes)).get();
    Object dictionary(new Dict(xref_));
    Dict* entries = stream.streamGetDict();
    for (int at = 0; at < entries->getLength(); ++at) {
        if (!isAmong(packing, entries->getKey(at)))
            dictionary.dictAdd(entries->getKey(at), entries->getValNF(at).copy());
    }
    dictionary.dictAdd("Length", Object(static_cast<int>(kept->size())));
    Object replaced(static_cast<Stream*>(new MemStream(reinterpret_cast<const char*>(kept->data()), 0,
                                                       static_cast<Goffset>(kept->size()), std::move(dictionary))));
    replace(ref, replaced);
    return kept;
}

std::span<const unsigned char> PdfFonts::programOf(const Ref& ref) {
    const std::lock_guard lock(mutex_);
    const std::vector<unsigned char>* bytes = nullptr;
    if (const auto known = streams_.find(ref); known != streams_.end()) {
        bytes = known->second;
    } else {
        Object read = xref_->fetch(ref);
        if (read.isStream())
            bytes = keepStream(ref, read);
    }
    return bytes ? std::span<const unsigned char>(*bytes) : std::span<const unsigned char>();
}

/// A table that holds an object changed in the file's place no longer rebuilds itself where it finds the file
/// damaged, so as not to lose the change, and a page after the damage would be lost: the object kept stands as one read
/// from the file, which a rebuilt table reads again.
void PdfFonts::replace(const Ref& ref, const Object& read) {
    xref_->setModifiedObject(&read, ref);
    xref_->getEntry(ref.num, false)->setFlag(XRefEntry::Updated, false);
    replaced_.emplace(ref.num, ref.gen);
}

/// Poppler gives an object that the table holds in its place for any reference to its number, whatever generation
/// the reference names, where it reads none from the file for a reference to another generation than the table's:
/// the object of a number that fonts name by several generations is left to the file.
void PdfFonts::guard(const Ref& ref) {
    const auto replaced = replaced_.find(ref.num);
    if (replaced == replaced_.end() || replaced->second == ref.gen)
        return;
    // The table then reads it from the file again, and rebuilds itself where the reference leads nowhere.
    const Object none(objNull);
    xref_->setModifiedObject(&none, {ref.num, replaced->second});
    xref_->getEntry(ref.num, false)->setFlag(XRefEntry::Updated, false);
    replaced_.erase(replaced);
}

} // namespace ust::platform
