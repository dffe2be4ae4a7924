#include "support/deflated.h"

#include <stdexcept>

namespace test {

std::string deflated(std::string_view bytes, int window, int flush) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, window, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::invalid_argument("zlib takes no such window");
    // The bound leaves out the marks of a flush, and the header of gzip.
    std::string packed(deflateBound(&stream, bytes.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const int outcome = deflate(&stream, flush);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    if (outcome == Z_STREAM_ERROR || stream.avail_in != 0)
        throw std::runtime_error("zlib did not pack it all");
    return packed;
}

} // namespace test
