#pragma once

#include "foundation/ustream.h"

#include <string_view>

namespace ust {

/// Bytes in memory, either borrowed or owned. It is open whenever it has data.
class memorystream : public ustream {
public:
    memorystream() = default;
    explicit memorystream(std::string bytes) { adopt(std::move(bytes)); }

    /// The caller keeps the bytes alive.
    void setData(std::string_view data);
    void adopt(std::string bytes);
    std::string_view getData() const { return data_; }

    bool open() override;
    bool isOpen() override { return data_.data() != nullptr; }
    void close() override { position_ = 0; }
    bool seek(std::int64_t offset, Whence whence = Whence::Start) override;
    std::int64_t len() override { return std::ssize(data_); }
    std::int64_t tell() override { return position_; }
    std::int64_t read(void* buffer, std::int64_t length) override;

private:
    std::string owned_;
    std::string_view data_;
    std::int64_t position_ = 0;
};

/// A text that is written, flushed once and then read.
class stringstream : public memorystream {
public:
    stringstream& operator<<(std::string_view text) {
        text_ += text;
        return *this;
    }

    void writeXmlEscaped(std::string_view text);
    void flush() { adopt(text_); }

    bool open() override;

private:
    std::string text_;
};

} // namespace ust
