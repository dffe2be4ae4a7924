/// A string that never changes once made, takes one pointer, none of it while it is empty, and reads as a std::string.
/// Copies share it. For the fields of the items that a book may have millions of: most leave such a field empty, or
/// give it what many others have too, as the name of their file or element, where an empty std::string takes four
/// pointers in each and a name beyond fifteen bytes a copy of its own.
#pragma once

#include <atomic>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace ust {

class CompactString {
public:
    CompactString() = default;
    CompactString(std::string text) { make(std::move(text)); }
    CompactString(std::string_view text) { make(std::string(text)); }
    CompactString(const char* text) { make(text); }
    CompactString(const CompactString& other) noexcept : shared_(other.shared_) {
        if (shared_)
            shared_->owners.fetch_add(1, std::memory_order_relaxed);
    }
    CompactString(CompactString&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)) {}
    ~CompactString() { release(); }

    CompactString& operator=(CompactString other) noexcept {
        std::swap(shared_, other.shared_);
        return *this;
    }
    CompactString& operator=(std::string text) { return *this = CompactString(std::move(text)); }
    CompactString& operator=(std::string_view text) { return *this = CompactString(text); }
    CompactString& operator=(const char* text) { return *this = CompactString(text); }

    const std::string& str() const {
        static const std::string none;
        return shared_ ? shared_->text : none;
    }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }

    bool empty() const { return !shared_; }
    std::size_t size() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }

    friend bool operator==(const CompactString& a, const CompactString& b) { return a.str() == b.str(); }
    friend bool operator==(const CompactString& a, std::string_view b) { return std::string_view(a.str()) == b; }
    friend bool operator==(const CompactString& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const CompactString& a, const char* b) { return std::string_view(a.str()) == b; }
    friend std::ostream& operator<<(std::ostream& out, const CompactString& text) { return out << text.str(); }

private:
    struct Shared {
        explicit Shared(std::string text) : text(std::move(text)) {}
        std::atomic<std::size_t> owners = 1;
        const std::string text;
    };

    void make(std::string text) {
        if (!text.empty())
            shared_ = new Shared(std::move(text));
    }

    void release() noexcept {
        if (shared_ && shared_->owners.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete shared_;
        shared_ = nullptr;
    }

    Shared* shared_ = nullptr;
};

} // namespace ust
