#include "app/support/unruly_answers.h"

#include <zlib.h>

#include <stdexcept>

namespace test {
namespace {

constexpr std::size_t blockSize = std::size_t{1} << 20;

/// Raw deflate of `bytes`, ended by a full flush, which starts the next piece afresh: the same bytes give the same
/// piece wherever they stand.
std::string flushedPiece(const std::string& bytes, int flush = Z_FULL_FLUSH) {
    z_stream stream{};
    constexpr int rawWindow = -15;
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, rawWindow, 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&stream, bytes.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, flush);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

void appendLittleEndian(std::string& to, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        to += static_cast<char>((value >> shift) & 0xFF);
}

} // namespace

std::string gzipOf(const std::string& prefix, char fill, std::uint64_t size) {
    if (size < prefix.size())
        throw std::invalid_argument("the prefix is longer than the whole");
    std::string packed("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    packed += flushedPiece(prefix);
    std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(prefix.data()), static_cast<uInt>(prefix.size()));

    const std::string block(blockSize, fill);
    const std::string piece = flushedPiece(block);
    const auto blockCrc = crc32(0, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(block.size()));
    std::uint64_t left = size - prefix.size();
    for (; left >= blockSize; left -= blockSize) {
        packed += piece;
        crc = crc32_combine(crc, blockCrc, blockSize);
    }
    const std::string rest(left, fill);
    packed += flushedPiece(rest, Z_FINISH);
    crc = crc32_combine(crc, crc32(0, reinterpret_cast<const Bytef*>(rest.data()), static_cast<uInt>(rest.size())),
                        static_cast<z_off_t>(rest.size()));
    appendLittleEndian(packed, crc);
    appendLittleEndian(packed, static_cast<std::uint32_t>(size));
    return packed;
}

HttpReply gzipBomb(std::uint64_t size, const std::string& prefix) {
    return {.body = gzipOf(prefix, prefix.empty() ? '\0' : ' ', size), .headers = {{"Content-Encoding", "gzip"}}};
}

HttpReply hugeReply(std::uint64_t size) {
    HttpReply reply{.body = std::string(blockSize, 'x')};
    reply.repeat = size / blockSize;
    return reply;
}

HttpReply endlessReply() {
    HttpReply reply = hugeReply(std::uint64_t{1} << 50);
    reply.withoutLength = true;
    return reply;
}

} // namespace test
