#include "app/support/unruly_answers.h"

#include "support/deflated.h"
#include "support/folders.h"

#include <cstdlib>
#include <stdexcept>

namespace test {
namespace {

constexpr std::size_t blockSize = std::size_t{1} << 20;

/// A piece of bare deflate that starts the next afresh: the same bytes give the same piece wherever they stand.
std::string flushedPiece(const std::string& bytes, int flush = Z_FULL_FLUSH) {
    return deflated(bytes, bareDeflateWindow, flush);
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

void shortenThePaceRule(const std::string& seconds) {
    static const TempFolder home;
    home.write("lumenquill/lumenquill.conf", "[network]\nslow_answer_seconds=" + seconds + "\n");
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
}

} // namespace test
