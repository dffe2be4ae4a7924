/// The streams that the application lends to the reading engine. Each is used by one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lq {

/// `End` counts backwards: the position is the size less the offset.
enum class SeekOrigin { Start = 0, Current = 1, End = 2 };

class Stream {
public:
    virtual ~Stream() = default;

    virtual bool open() { return true; }
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    virtual bool seek(std::int64_t /*offset*/, SeekOrigin) { return false; }
    virtual std::int64_t size() const = 0;
    virtual std::int64_t tell() const = 0;
    /// The number of bytes copied; 0 at the end, and -1 for an error.
    virtual std::int64_t read(std::span<char>) { return 0; }
    virtual bool write(std::string_view) { return false; }

protected:
    /// Where a seek leads, unclamped. An unknown origin leads nowhere new.
    std::int64_t seekTarget(std::int64_t offset, SeekOrigin origin) const;
};

/// Reads a block of memory.
class NSDataReadStream : public Stream {
public:
    explicit NSDataReadStream(std::optional<std::string> data = {}) : data_(std::move(data)) {}

    bool isOpen() const override { return data_.has_value(); }
    void close() override { data_.reset(); }
    bool seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t size() const override { return data_ ? std::ssize(*data_) : 0; }
    std::int64_t tell() const override { return position_; }
    std::int64_t read(std::span<char> buffer) override;

protected:
    std::optional<std::string> data_;

private:
    std::int64_t position_ = 0;
};

/// Collects a generated page.
class NSStringWriteStream final : public Stream {
public:
    bool isOpen() const override { return buffer_.has_value(); }
    void close() override { buffer_.reset(); }
    std::int64_t size() const override { return buffer_ ? std::ssize(*buffer_) : 0; }
    std::int64_t tell() const override { return size(); }
    bool write(std::string_view bytes) override;

    /// Gives up what was written, and closes.
    std::string take();

private:
    std::optional<std::string> buffer_{std::in_place};
};

} // namespace lq
