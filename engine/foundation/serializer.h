/// The primitives of the engine's binary files: little-endian integers, and texts behind a 32-bit length.
#pragma once

#include "foundation/filestream.h"

#include <string_view>

namespace ust::serializer {

class Writer {
public:
    virtual ~Writer() = default;

    /// Texts are written without their length.
    bool raw = false;

    bool write(std::string_view bytes);
    bool writeString(std::string_view text);
    bool writeUInt8(std::uint8_t value) { return writeInteger(value, sizeof value); }
    bool writeUInt16(std::uint16_t value) { return writeInteger(value, sizeof value); }
    bool writeUInt32(std::uint32_t value) { return writeInteger(value, sizeof value); }
    bool writeUInt64(std::uint64_t value) { return writeInteger(value, sizeof value); }
    /// Copies from the source's position to its end, and flushes. False also when reading failed.
    bool writeStream(ustream& source, std::size_t bufferSize = 1 << 20);

    /// Pushes out what is buffered. False when that, or any write since the last flush, failed, so a record can be
    /// written whole and checked once.
    bool flush();

protected:
    virtual bool writeBytes(std::string_view bytes) = 0;
    virtual bool flushBytes() { return true; }

private:
    bool writeInteger(std::uint64_t value, std::size_t size);

    bool failed_ = false;
};

class FileWriter : public Writer {
public:
    explicit FileWriter(std::string path) : path_(std::move(path)) {}

    /// Creates or empties the file.
    bool open();

private:
    bool writeBytes(std::string_view bytes) override;
    bool flushBytes() override { return file_ && std::fflush(file_.get()) == 0; }

    std::string path_;
    FilePtr file_;
};

/// A write that does not fit is dropped whole.
class MemoryWriter : public Writer {
public:
    explicit MemoryWriter(std::size_t capacity = SIZE_MAX) : capacity_(capacity) {}

    const std::string& bytes() const { return bytes_; }

private:
    bool writeBytes(std::string_view bytes) override;

    std::size_t capacity_;
    std::string bytes_;
};

/// For inspection: texts go to standard output as they are, and other data in hexadecimal.
class StdoutWriter : public Writer {
    bool writeBytes(std::string_view bytes) override;
};

/// What lies beyond the end of the data reads as 0 or as an empty text.
class Reader {
public:
    virtual ~Reader() = default;

    std::string readString();
    std::uint8_t readUInt8() { return readInteger(sizeof(std::uint8_t)); }
    std::uint16_t readUInt16() { return readInteger(sizeof(std::uint16_t)); }
    std::uint32_t readUInt32() { return readInteger(sizeof(std::uint32_t)); }
    std::uint64_t readUInt64() { return readInteger(sizeof(std::uint64_t)); }

    /// Whether any read so far met the end of the data.
    bool exhausted() const { return exhausted_; }

protected:
    virtual std::int64_t readBytes(void* buffer, std::int64_t length) = 0;

private:
    bool readExactly(void* buffer, std::int64_t length);
    std::uint64_t readInteger(std::size_t size);

    bool exhausted_ = false;
};

/// Neither opens nor positions the stream, but closes it at its end.
class StreamReader : public Reader {
public:
    explicit StreamReader(StreamPtr stream) : stream_(std::move(stream)) {}
    ~StreamReader() override { stream_->close(); }

private:
    std::int64_t readBytes(void* buffer, std::int64_t length) override { return stream_->readFully(buffer, length); }

    StreamPtr stream_;
};

} // namespace ust::serializer
