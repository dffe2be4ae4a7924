#include "foundation/zip_layout.h"

#include <algorithm>
#include <vector>

namespace ust {
namespace {

constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t end64LocatorSignature = 0x07064b50;
constexpr std::uint32_t end64Signature = 0x06064b50;
constexpr std::uint32_t entrySignature = 0x02014b50;
constexpr std::int64_t endSize = 22;
constexpr std::int64_t end64LocatorSize = 20;
constexpr std::int64_t end64Size = 56;
constexpr std::int64_t entrySize = 46;
constexpr std::int64_t localHeaderSize = 30;
constexpr std::int64_t longestComment = 0xffff;
constexpr std::uint16_t zip64ExtraId = 0x0001;

/// Little-endian fields of a record in memory; reading past its end gives 0 and marks it short.
class Fields {
public:
    explicit Fields(std::string_view bytes) : bytes_(bytes) {}

    template <class Integer>
    Integer next() {
        Integer value = 0;
        if (at_ + sizeof value > bytes_.size()) {
            short_ = true;
            at_ = bytes_.size();
            return 0;
        }
        for (std::size_t i = 0; i < sizeof value; ++i)
            value |= Integer(static_cast<unsigned char>(bytes_[at_ + i])) << 8 * i;
        at_ += sizeof value;
        return value;
    }

    std::string_view take(std::size_t length) {
        if (at_ + length > bytes_.size()) {
            short_ = true;
            length = bytes_.size() - at_;
        }
        const std::string_view taken = bytes_.substr(at_, length);
        at_ += length;
        return taken;
    }

    bool isShort() const { return short_; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool short_ = false;
};

std::optional<std::string> readAt(ustream& stream, std::int64_t offset, std::int64_t length) {
    if (offset < 0 || length < 0 || !stream.seek(offset))
        return std::nullopt;
    std::string bytes(length, '\0');
    if (stream.readFully(bytes.data(), length) != length)
        return std::nullopt;
    return bytes;
}

struct Directory {
    std::int64_t offset = 0;
    std::int64_t size = 0;
};

std::optional<Directory> locateDirectory(ustream& archive) {
    const std::int64_t length = archive.len();
    const std::int64_t tailStart = std::max<std::int64_t>(0, length - endSize - longestComment);
    const auto tail = readAt(archive, tailStart, length - tailStart);
    if (!tail || std::ssize(*tail) < endSize)
        return std::nullopt;
    for (std::int64_t at = std::ssize(*tail) - endSize; at >= 0; --at) {
        Fields end(std::string_view(*tail).substr(at));
        if (end.next<std::uint32_t>() != endSignature)
            continue;
        end.take(6);
        const std::uint16_t entries = end.next<std::uint16_t>();
        Directory directory{.size = end.next<std::uint32_t>()};
        directory.offset = end.next<std::uint32_t>();
        if (entries != 0xffff && directory.size != 0xffffffff && directory.offset != 0xffffffff)
            return directory;
        // The real figures are in the 64-bit record, which a locator just before this one points at.
        const auto locator = readAt(archive, tailStart + at - end64LocatorSize, end64LocatorSize);
        if (!locator)
            return std::nullopt;
        Fields where(*locator);
        if (where.next<std::uint32_t>() != end64LocatorSignature)
            return std::nullopt;
        where.take(4);
        const auto record = readAt(archive, static_cast<std::int64_t>(where.next<std::uint64_t>()), end64Size);
        if (!record)
            return std::nullopt;
        Fields end64(*record);
        if (end64.next<std::uint32_t>() != end64Signature)
            return std::nullopt;
        end64.take(36);
        directory.size = static_cast<std::int64_t>(end64.next<std::uint64_t>());
        directory.offset = static_cast<std::int64_t>(end64.next<std::uint64_t>());
        return directory;
    }
    return std::nullopt;
}

struct Span {
    std::int64_t start;
    std::int64_t end;
    std::string_view name;
};

/// The 64-bit figures stand in the extra field, in this order, for those that the header marks as too large.
void readZip64Figures(std::string_view extra, std::uint32_t uncompressed, std::uint64_t& compressed,
                      std::uint64_t& offset) {
    Fields fields(extra);
    while (!fields.isShort()) {
        const std::uint16_t id = fields.next<std::uint16_t>();
        Fields data(fields.take(fields.next<std::uint16_t>()));
        if (fields.isShort() || id != zip64ExtraId)
            continue;
        if (uncompressed == 0xffffffff)
            data.next<std::uint64_t>();
        if (compressed == 0xffffffff)
            compressed = data.next<std::uint64_t>();
        if (offset == 0xffffffff)
            offset = data.next<std::uint64_t>();
        return;
    }
}

std::optional<std::vector<Span>> readSpans(std::string_view directory) {
    std::vector<Span> spans;
    Fields fields(directory);
    while (true) {
        const std::string_view header = fields.take(entrySize);
        if (header.empty())
            return spans;
        Fields entry(header);
        if (entry.next<std::uint32_t>() != entrySignature || fields.isShort())
            return std::nullopt;
        entry.take(16);
        std::uint64_t compressed = entry.next<std::uint32_t>();
        const std::uint32_t uncompressed = entry.next<std::uint32_t>();
        const std::uint16_t nameLength = entry.next<std::uint16_t>();
        const std::uint16_t extraLength = entry.next<std::uint16_t>();
        const std::uint16_t commentLength = entry.next<std::uint16_t>();
        entry.take(8);
        std::uint64_t offset = entry.next<std::uint32_t>();
        const std::string_view name = fields.take(nameLength);
        readZip64Figures(fields.take(extraLength), uncompressed, compressed, offset);
        fields.take(commentLength);
        if (fields.isShort() || offset > INT64_MAX / 2 || compressed > INT64_MAX / 2)
            return std::nullopt;
        const auto start = static_cast<std::int64_t>(offset);
        // The local header's own extra field is not counted, so that only bytes that are surely shared are found.
        spans.push_back({start, start + localHeaderSize + nameLength + static_cast<std::int64_t>(compressed), name});
    }
}

} // namespace

std::optional<std::pair<std::string, std::string>> findOverlappingEntries(ustream& archive) {
    const auto directory = locateDirectory(archive);
    if (!directory || directory->size > archive.len())
        return std::nullopt;
    const auto bytes = readAt(archive, directory->offset, directory->size);
    auto spans = bytes ? readSpans(*bytes) : std::nullopt;
    if (!spans)
        return std::nullopt;
    std::vector<const Span*> byStart;
    byStart.reserve(spans->size());
    for (const Span& span : *spans)
        byStart.push_back(&span);
    std::ranges::sort(byStart, {}, [](const Span* span) { return std::pair(span->start, span); });
    for (std::size_t index = 1; index < byStart.size(); ++index) {
        const Span* earlier = byStart[index - 1];
        const Span* later = byStart[index];
        if (later->start < earlier->end) {
            const auto [first, second] = std::minmax(earlier, later);
            return std::pair(std::string(first->name), std::string(second->name));
        }
    }
    return std::nullopt;
}

} // namespace ust
