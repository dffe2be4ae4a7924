#include "document/snapshot.h"

#include <algorithm>
#include <ranges>

namespace ust {
namespace {

constexpr std::uint32_t version = 0x00010001;
constexpr std::uint32_t itemMagic = 0x5F545375;
constexpr std::uint8_t fullRecord = 0;

enum Marker : std::uint8_t {
    TextRecord = 241,
    AudioRecord = 242,
    ParRecord = 243,
    SeqRecord = 244,
    ChildFollows = 250,
    NoChild = 251,
    SiblingFollows = 252,
    NoSibling = 253,
};

/// A record holds its children and then its next sibling, and only after those its own three links.
class SnapshotWriter {
public:
    explicit SnapshotWriter(serializer::Writer& out) : out_(out) {}

    void writeSiblings(const std::vector<const SyncItem*>& siblings, const SyncItem* parent) {
        std::vector<const SyncItem*> lastChildren;
        for (const SyncItem* item : siblings) {
            out_.writeUInt32(itemMagic);
            out_.writeUInt8(fullRecord);
            out_.writeUInt32(serialOf(item));
            writePayload(*item);
            out_.writeString(item->id());

            std::vector<const SyncItem*> children;
            item->forEachChild<SourceItem>([&](const SyncItem& child) { children.push_back(&child); });
            out_.writeUInt8(children.empty() ? NoChild : ChildFollows);
            writeSiblings(children, item);
            lastChildren.push_back(children.empty() ? nullptr : children.back());
            out_.writeUInt8(item == siblings.back() ? NoSibling : SiblingFollows);
        }
        for (std::size_t index = siblings.size(); index-- > 0;) {
            for (const SyncItem* link : {lastChildren[index], index > 0 ? siblings[index - 1] : nullptr, parent})
                out_.writeUInt32(serialOf(link));
        }
    }

private:
    /// The absent link has a number too.
    std::uint32_t serialOf(const SyncItem* item) {
        constexpr std::uint32_t firstSerial = 16;
        return serials_.try_emplace(item, firstSerial + serials_.size()).first->second;
    }

    void writeSeconds(double seconds) {
        out_.writeUInt64(static_cast<std::uint64_t>(std::clamp(seconds, 0.0, 0x1p62)));
    }

    void writePayload(const SyncItem& item) {
        if (const auto* text = item.as<Text>()) {
            out_.writeUInt8(TextRecord);
            // The text fields in the order of the format.
            const ItemId fragment = text->srcFragment();
            const std::string src = text->src();
            for (const std::string_view field :
                 {std::string_view(src), std::string_view(text->region()), std::string_view(text->srcFile),
                  fragment.view(), std::string_view(text->content), std::string_view(text->element)})
                out_.writeString(field);
            out_.writeUInt32(text->attributes.size());
            for (const auto& [name, value] : text->attributes) {
                out_.writeString(name);
                out_.writeString(value);
            }
        } else if (const auto* clip = item.as<Audio>()) {
            out_.writeUInt8(AudioRecord);
            out_.writeString(clip->src);
            writeSeconds(clip->clipBegin);
            // The format has always stored a clip without an end as one that ends at 0.
            writeSeconds(clip->endsWithItsFile() ? 0 : clip->clipEnd);
        } else if (const auto* par = item.as<Par>()) {
            out_.writeUInt8(ParRecord);
            out_.writeUInt8(par->endSyncFlag);
            out_.writeUInt8(par->classFlags);
        } else if (const auto* seq = item.as<Seq>()) {
            out_.writeUInt8(SeqRecord);
            out_.writeUInt8(static_cast<std::uint8_t>(seq->kind));
            writeSeconds(seq->duration);
        }
    }

    serializer::Writer& out_;
    std::unordered_map<const SyncItem*, std::uint32_t> serials_;
};

/// The links follow from the nesting of the records, so the stored ones are not trusted. Neither is a reference to an
/// earlier item, which no tree needs and which could only make a loop.
class SnapshotReader {
public:
    SnapshotReader(serializer::Reader& in, Document& document) : in_(in), document_(document) {}

    Seq* readRoot() {
        std::vector<SourceItem*> roots;
        return readSiblings(0, roots) && roots.size() == 1 ? roots.front()->as<Seq>() : nullptr;
    }

private:
    bool readSiblings(int depth, std::vector<SourceItem*>& siblings) {
        constexpr int deepestTree = 256;
        std::uint8_t marker = SiblingFollows;
        while (marker == SiblingFollows) {
            SourceItem* item = depth < deepestTree ? readItem() : nullptr;
            if (!item || !readChildren(depth, *item))
                return false;
            siblings.push_back(item);
            marker = in_.readUInt8();
        }
        for (std::size_t link = 0; link < 3 * siblings.size(); ++link)
            in_.readUInt32();
        return marker == NoSibling && !in_.exhausted();
    }

    bool readChildren(int depth, SyncItem& parent) {
        const std::uint8_t marker = in_.readUInt8();
        std::vector<SourceItem*> children;
        if (marker != ChildFollows || !readSiblings(depth + 1, children))
            return marker == NoChild;
        for (SourceItem* child : children)
            parent.addChild(*child);
        return true;
    }

    SourceItem* readItem() {
        if (in_.readUInt32() != itemMagic || in_.readUInt8() != fullRecord)
            return nullptr;
        in_.readUInt32();
        SourceItem* item = readPayload();
        if (!item)
            return nullptr;
        item->setId(in_.readString());
        // Most texts take their own id, which is then kept once.
        if (auto* text = item->as<Text>(); text && !text->givenId().empty() && text->srcFragment() == text->givenId())
            text->setSrcFragmentToId();
        return item;
    }

    SourceItem* readPayload() {
        switch (in_.readUInt8()) {
        case TextRecord:
            return readText();
        case AudioRecord: {
            auto& clip = document_.items.make<Audio>();
            clip.src = in_.readString();
            clip.clipBegin = static_cast<double>(in_.readUInt64());
            clip.clipEnd = static_cast<double>(in_.readUInt64());
            return &clip;
        }
        case ParRecord: {
            auto& par = document_.items.make<Par>();
            par.endSyncFlag = static_cast<std::int8_t>(in_.readUInt8());
            par.classFlags = in_.readUInt8();
            return &par;
        }
        case SeqRecord: {
            auto& seq = document_.items.make<Seq>();
            seq.kind = static_cast<Seq::Role>(in_.readUInt8());
            seq.duration = static_cast<double>(in_.readUInt64());
            return &seq;
        }
        default:
            return nullptr;
        }
    }

    Text* readText() {
        auto& text = document_.items.make<Text>();
        text.setSrc(in_.readString());
        text.setRegion(in_.readString());
        text.srcFile = in_.readString();
        text.setSrcFragment(in_.readString());
        text.content = in_.readString();
        text.element = in_.readString();
        for (std::uint32_t left = in_.readUInt32(); left > 0 && !in_.exhausted(); --left) {
            std::string name = in_.readString();
            text.attributes.emplace_back(std::move(name), in_.readString());
        }
        return &text;
    }

    serializer::Reader& in_;
    Document& document_;
};

} // namespace

bool writeDocument(serializer::Writer& writer, const Document& document) {
    if (!std::ranges::all_of(document.sections, &Section::mainSeq))
        return false;
    SnapshotWriter items(writer);
    writer.writeUInt32(version);
    writer.writeUInt64(document.sections.size());
    for (const Section& section : document.sections) {
        writer.writeString(section.id);
        items.writeSiblings({section.mainSeq}, nullptr);
    }
    return writer.flush();
}

DocumentPtr readDocument(serializer::Reader& reader) {
    if (reader.readUInt32() != version)
        return nullptr;
    auto document = std::make_shared<Document>();
    for (std::uint64_t left = reader.readUInt64(); left > 0; --left) {
        std::string id = reader.readString();
        if (reader.exhausted())
            break;
        Section& section = document->addSection(std::move(id));
        section.mainSeq = SnapshotReader(reader, *document).readRoot();
        if (!section.mainSeq)
            break;
        section.mainSeq->section = &section;
        section.mainSeq->traverse([&](SyncItem& item) { document->syncIndex.set(section.id, item.id(), item); });
    }
    return document;
}

} // namespace ust
