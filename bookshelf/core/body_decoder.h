/// Unpacks a body of one Content-Encoding, gzip or deflate, a bounded step at a time, so that a small packed chunk
/// never becomes a large allocation. One for each answer, on the thread that reads it.
#pragma once

#include <QByteArray>

#include <zlib.h>

namespace bs {

class BodyDecoder {
public:
    enum class Kind { Gzip, Deflate };

    /// The most that one step unpacks.
    static constexpr qint64 stepBytes = 64 * 1024;

    explicit BodyDecoder(Kind kind);
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder&) = delete;
    BodyDecoder& operator=(const BodyDecoder&) = delete;

    /// Unpacks from `input`, taking what it uses off its front, and appends at most `room` bytes to `output`. False
    /// when the body is not in its encoding.
    bool unpack(QByteArray& input, QByteArray& output, qint64 room);

private:
    static constexpr int zlibWindow = 15;
    static constexpr int gzipWindow = 15 + 16;
    static constexpr int rawWindow = -15;

    void begin(int window);

    Kind kind_;
    z_stream stream_{};
    bool begun_ = false;
    bool ended_ = false;
    bool betweenMembers_ = false;
};

} // namespace bs
