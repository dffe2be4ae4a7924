#include "document/history.h"

#include "document/relative_position.h"

#include <algorithm>
#include <cmath>

namespace ust {
namespace {

constexpr std::uint32_t magic = 0x20304050;
constexpr std::uint8_t version = 1;
constexpr std::uint32_t trailer = 0x05040302;
constexpr DocumentPosition History::Places::*fileOrder[] = {&History::Places::current, &History::Places::lastPlay,
                                                            &History::Places::secondLastPlay};

enum RecordKind : std::uint8_t { TextRecord = 0xE1, AudioRecord = 0xE2, EmptyRecord = 0xEF };

void writeRecord(serializer::Writer& out, const DocumentPosition& position) {
    const Event* event = position ? position.event() : nullptr;
    out.writeUInt8(!event ? EmptyRecord : position.text() ? TextRecord : AudioRecord);
    out.writeString(event ? position.section->id : "Invalid sync type");
    out.writeUInt32(event ? event->index : 0);
    if (position.audio())
        out.writeUInt32(static_cast<std::uint32_t>(std::clamp(position.offset, 0.0, 0x1p31)));
    else
        out.writeUInt32(position.fragment ? position.fragment->index : 0);
}

/// Within a long paragraph, whose pieces are made only as they are reached, only the one that holds it is made.
TextFragment* fragmentOfIndex(SyncItem& item, std::uint32_t index) {
    TextFragment* found = nullptr;
    const auto isIt = [&](const TextFragment& part) { return part.index == index; };
    item.traverseMade<TextFragment>([&](TextFragment& part) {
        const DeferredPieces* waiting = Document::waitingPieces(part);
        if (part.index == index)
            found = &part;
        else if (waiting && index > part.index && index <= part.index + waiting->count())
            found = part.find<TextFragment>(isIt);
        return !found;
    });
    return found;
}

/// A record of a section that the book lacks leaves the position as it is.
void readRecord(serializer::Reader& in, const DocumentPtr& document, DocumentPosition& position) {
    const std::uint8_t kind = in.readUInt8();
    const Section* section = document->findSectionById(in.readString());
    const std::uint32_t index = in.readUInt32();
    const std::uint32_t detail = in.readUInt32();
    if (!section || in.exhausted())
        return;
    position = DocumentPosition::at(document, eventByIndex(*document, *section, index));
    if (position.text() && kind == TextRecord)
        position.fragment = fragmentOfIndex(*position.item, detail);
    else if (position.audio() && kind == AudioRecord)
        position.offset = detail;
    else
        position = {};
}

} // namespace

History::Places History::places() const {
    const std::lock_guard lock(mutex_);
    return places_;
}

void History::clear() {
    const std::lock_guard lock(mutex_);
    places_ = {};
    playbackStopped_ = false;
}

bool History::addStep(const DocumentPosition& position, bool byTime) {
    constexpr double sameMomentSeconds = 2;
    const std::lock_guard lock(mutex_);
    const DocumentPosition& last = places_.lastPlay;
    if (!position || position == last ||
        (last && byTime && std::abs(position.audioTime() - last.audioTime()) <= sameMomentSeconds))
        return false;
    places_.secondLastPlay = last;
    places_.lastPlay = position;
    return true;
}

void History::setCurrent(const DocumentPosition& position, bool byTime, bool playbackStopped) {
    const std::lock_guard lock(mutex_);
    if (playbackStopped_)
        addStep(places_.current, byTime);
    playbackStopped_ = playbackStopped;
    places_.current = position;
}

bool History::write(serializer::Writer& out) const {
    const Places written = places();
    out.raw = false;
    out.writeUInt32(magic);
    out.writeUInt8(version);
    for (const auto place : fileOrder)
        writeRecord(out, written.*place);
    out.writeUInt32(trailer);
    return out.flush();
}

bool History::read(serializer::Reader& in, const DocumentPtr& document) {
    if (in.readUInt32() != magic || in.readUInt8() != version)
        return false;
    Places read = places();
    for (const auto place : fileOrder)
        readRecord(in, document, read.*place);
    const bool isWhole = in.readUInt32() == trailer;
    const std::lock_guard lock(mutex_);
    places_ = std::move(read);
    return isWhole;
}

} // namespace ust
