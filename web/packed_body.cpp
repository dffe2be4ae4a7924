#include "web/packed_body.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace web {

namespace {

constexpr int zlibWindow = 15;
constexpr int gzipWindow = 15 + 16;
constexpr int rawWindow = -15;

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

bool sameIgnoringCase(std::string_view one, std::string_view other) {
    return std::ranges::equal(one, other, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

std::optional<std::vector<Coding>> codingsOf(std::string_view contentEncoding, bool packedAsked) {
    std::vector<Coding> codings;
    while (!contentEncoding.empty()) {
        const std::size_t comma = contentEncoding.find(',');
        const std::string_view name = trimmed(contentEncoding.substr(0, comma));
        contentEncoding.remove_prefix(comma == std::string_view::npos ? contentEncoding.size() : comma + 1);
        if (name.empty() || sameIgnoringCase(name, "identity"))
            continue;
        if (packedAsked && (sameIgnoringCase(name, "gzip") || sameIgnoringCase(name, "x-gzip")))
            codings.push_back(Coding::Gzip);
        else if (packedAsked && sameIgnoringCase(name, "deflate"))
            codings.push_back(Coding::Deflate);
        else
            return std::nullopt;
    }
    return codings;
}

/// One zlib stream. A gzip body may hold several members one after the other, however its bytes fall into parts; what
/// follows the last is not read.
class PackedBody::Stream {
public:
    explicit Stream(Coding coding) : coding_(coding) { begin(coding == Coding::Gzip ? gzipWindow : zlibWindow); }
    ~Stream() { inflateEnd(&stream_); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool unpack(std::string& input, std::string& output, std::size_t room) {
        std::size_t used = 0;
        while (used < input.size() && room > 0 && !ended_) {
            if (std::exchange(betweenMembers_, false)) {
                if (input[used] != '\x1f') {
                    ended_ = true;
                    break;
                }
                inflateReset(&stream_);
            }
            const std::size_t step = std::min(room, stepBytes);
            const std::size_t start = output.size();
            output.resize(start + step);
            stream_.next_in = reinterpret_cast<Bytef*>(input.data() + used);
            stream_.avail_in = static_cast<uInt>(input.size() - used);
            stream_.next_out = reinterpret_cast<Bytef*>(output.data() + start);
            stream_.avail_out = static_cast<uInt>(step);
            const int result = inflate(&stream_, Z_NO_FLUSH);
            const std::size_t made = step - stream_.avail_out;
            output.resize(start + made);
            const std::size_t taken = input.size() - used - stream_.avail_in;
            if (result == Z_DATA_ERROR && coding_ == Coding::Deflate && !begun_) {
                // "deflate" names the zlib format, but some servers send the bare stream.
                inflateEnd(&stream_);
                begin(rawWindow);
                begun_ = true;
                continue;
            }
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return false;
            begun_ = begun_ || taken > 0;
            used += taken;
            room -= made;
            if (result == Z_STREAM_END) {
                betweenMembers_ = coding_ == Coding::Gzip;
                ended_ = !betweenMembers_;
            } else if (made == 0 && taken == 0) {
                break;
            }
        }
        input.erase(0, ended_ ? input.size() : used);
        return true;
    }

    /// It has come to an end: the end of a member, for gzip, after which another may begin.
    bool complete() const { return ended_ || betweenMembers_; }
    /// It reads nothing more.
    bool done() const { return ended_; }

private:
    void begin(int window) {
        stream_ = {};
        inflateInit2(&stream_, window);
    }

    Coding coding_;
    z_stream stream_{};
    bool begun_ = false;
    bool ended_ = false;
    bool betweenMembers_ = false;
};

PackedBody::PackedBody(const std::vector<Coding>& codings) {
    for (auto coding = codings.rbegin(); coding != codings.rend(); ++coding)
        streams_.push_back(std::make_unique<Stream>(*coding));
    between_.resize(streams_.size());
}

PackedBody::~PackedBody() = default;

bool PackedBody::unpack(std::string& input, std::string& output, std::size_t room) {
    if (streams_.empty()) {
        const std::size_t taken = std::min(room, input.size());
        output.append(input, 0, taken);
        input.erase(0, taken);
        return true;
    }
    return pull(streams_.size() - 1, input, output, room);
}

bool PackedBody::pull(std::size_t stage, std::string& input, std::string& output, std::size_t room) {
    std::string& source = stage == 0 ? input : between_[stage];
    Stream& stream = *streams_[stage];
    while (room > 0 && !stream.done()) {
        if (source.empty() && (stage == 0 || !pull(stage - 1, input, source, stepBytes)))
            return stage == 0;
        if (source.empty())
            break;
        const std::size_t made = output.size();
        const std::size_t left = source.size();
        if (!stream.unpack(source, output, room))
            return false;
        room -= output.size() - made;
        if (output.size() == made && source.size() == left)
            break;
    }
    // What the stages before still hold of their own streams is read to their ends, though nothing more is used.
    if (stream.done() && stage > 0) {
        std::string unused;
        do {
            unused.clear();
            if (!pull(stage - 1, input, unused, stepBytes))
                return false;
        } while (!unused.empty());
    }
    return true;
}

bool PackedBody::holdsMore() const {
    return std::ranges::any_of(between_, [](const std::string& left) { return !left.empty(); });
}

bool PackedBody::ended() const {
    return !holdsMore() && std::ranges::all_of(streams_, [](const auto& stream) { return stream->complete(); });
}

} // namespace web
