/// The body of a page while it is being written. The same writers serve to find where pages end, and then only count.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ust {

/// A text of the book. Written this way it is safe in content, in a quoted attribute value and in a comment.
struct Escaped {
    std::string_view text;
};

class Markup {
public:
    enum class Mode {
        Write,
        /// Only the size is kept, and pictures are not read.
        Measure,
    };

    using Drain = std::function<void(std::string_view)>;

    explicit Markup(Mode mode = Mode::Write) : mode_(mode) {}
    /// A page may be many megabytes, and need not be in memory whole. What is left at the end is for `take`.
    explicit Markup(Drain drain) : drain_(std::move(drain)) {}

    Mode mode() const { return mode_; }
    std::size_t size() const { return text_.size() + counted_; }
    std::string take() { return std::move(text_); }

    /// Hands what has gathered to the drain, if there is one and it is worth a call.
    void drainIfLarge();

    /// Several pieces at the cost of one, which counts where there is a tag for every word.
    template <class... Pieces>
    Markup& append(const Pieces&... pieces) {
        const std::size_t length = (std::string_view(pieces).size() + ...);
        if (mode_ != Mode::Write) {
            counted_ += length;
            return *this;
        }
        text_.resize(text_.size() + length);
        char* end = text_.data() + text_.size() - length;
        ((end = std::copy_n(std::string_view(pieces).data(), std::string_view(pieces).size(), end)), ...);
        return *this;
    }

    Markup& operator<<(std::string_view markup) {
        if (mode_ == Mode::Write)
            text_ += markup;
        else
            counted_ += markup.size();
        return *this;
    }
    Markup& operator<<(Escaped content);

    /// Writes a space and `name="value"`.
    Markup& attribute(std::string_view name, std::string_view value) {
        return *this << " " << name << "=\"" << Escaped{value} << "\"";
    }

    /// Stands for bytes that are not worth producing, unless the mode is Write.
    void count(std::size_t bytes) { counted_ += bytes; }

    /// The book's files that the page carries. Each goes in once, and all of them within a budget of the page's own.
    struct Embedded {
        /// Bytes of "data:" URIs, enough for the largest pictures of real books.
        static constexpr std::size_t budget = 64 << 20;

        /// By path: the number under which the page carries the file, or 0 when it does not.
        std::unordered_map<std::string, std::size_t> numbers;
        std::size_t carried = 0;
        std::size_t bytes = 0;
    };
    Embedded& embedded() { return embedded_; }
    const Embedded& embedded() const { return embedded_; }

private:
    Mode mode_ = Mode::Write;
    Drain drain_;
    std::string text_;
    std::size_t counted_ = 0;
    Embedded embedded_;
};

} // namespace ust
