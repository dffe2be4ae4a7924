#include "core/body_decoder.h"

#include <algorithm>
#include <utility>

namespace bs {

BodyDecoder::BodyDecoder(Kind kind) : kind_(kind) {
    begin(kind == Kind::Gzip ? gzipWindow : zlibWindow);
}

BodyDecoder::~BodyDecoder() {
    inflateEnd(&stream_);
}

bool BodyDecoder::unpack(QByteArray& input, QByteArray& output, qint64 room) {
    while (!input.isEmpty() && room > 0 && !ended_) {
        // A gzip body may hold several members one after the other, however its bytes fall into chunks; what follows
        // the last is not read.
        if (std::exchange(betweenMembers_, false)) {
            if (input.front() != '\x1f') {
                ended_ = true;
                break;
            }
            inflateReset(&stream_);
        }
        const qint64 step = std::min(room, stepBytes);
        const qsizetype start = output.size();
        output.resize(start + step);
        stream_.next_in = reinterpret_cast<Bytef*>(input.data());
        stream_.avail_in = static_cast<uInt>(input.size());
        stream_.next_out = reinterpret_cast<Bytef*>(output.data() + start);
        stream_.avail_out = static_cast<uInt>(step);
        const int result = inflate(&stream_, Z_NO_FLUSH);
        const qint64 made = step - stream_.avail_out;
        output.resize(start + made);
        const qsizetype used = input.size() - stream_.avail_in;
        if (result == Z_DATA_ERROR && kind_ == Kind::Deflate && !begun_) {
            // "deflate" names the zlib format, but some servers send the bare stream.
            inflateEnd(&stream_);
            begin(rawWindow);
            begun_ = true;
            continue;
        }
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return false;
        begun_ = begun_ || used > 0;
        input.remove(0, used);
        room -= made;
        if (result == Z_STREAM_END) {
            betweenMembers_ = kind_ == Kind::Gzip;
            ended_ = !betweenMembers_;
        } else if (made == 0 && used == 0) {
            break;
        }
    }
    if (ended_)
        input.clear();
    return true;
}

void BodyDecoder::begin(int window) {
    stream_ = {};
    inflateInit2(&stream_, window);
}

} // namespace bs
