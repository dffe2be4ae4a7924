/// A body packed as its Content-Encoding says, unpacked a bounded step at a time, so that a small packed part never
/// becomes a large allocation, and told whole only once every coding has come to its end. One for each answer, on the
/// thread that reads it.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

enum class Coding { Gzip, Deflate };

/// What a request asks for as Accept-Encoding when it takes packed answers: every coding that `PackedBody` unpacks.
inline constexpr char packedCodings[] = "gzip, deflate";

/// The codings of a Content-Encoding header, in the order they were applied; none for an answer as it is. Nothing for
/// a coding that was not asked for: any at all when `packedAsked` is false, and any but gzip and deflate otherwise.
std::optional<std::vector<Coding>> codingsOf(std::string_view contentEncoding, bool packedAsked);

class PackedBody {
public:
    /// The most that one step unpacks.
    static constexpr std::size_t stepBytes = 64 * 1024;

    /// In the order they were applied, as `codingsOf` gives them.
    explicit PackedBody(const std::vector<Coding>& codings);
    ~PackedBody();
    PackedBody(const PackedBody&) = delete;
    PackedBody& operator=(const PackedBody&) = delete;

    /// Unpacks from `input`, taking what it uses off its front, and appends at most `room` bytes to `output`. False
    /// when the body is not in its codings.
    bool unpack(std::string& input, std::string& output, std::size_t room);
    /// Each coding has come to its end: a body that ends before is cut short.
    bool ended() const;
    /// What was taken in holds more than the room of a step gave out: more is unpacked without more input.
    bool holdsMore() const;

private:
    class Stream;

    /// One step of the stream at `stage`, which reads `input` at the first stage and what the stage before it made
    /// at the others.
    bool pull(std::size_t stage, std::string& input, std::string& output, std::size_t room);

    /// The last coding applied comes first.
    std::vector<std::unique_ptr<Stream>> streams_;
    /// What each stage after the first has still to unpack.
    std::vector<std::string> between_;
};

} // namespace web
