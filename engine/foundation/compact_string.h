/// A string that takes one pointer while it is empty, and reads as a std::string. For the fields that a book's items
/// mostly leave empty: a book may have millions of items, and an empty std::string takes four pointers in each.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ust {

class CompactString {
public:
    CompactString() = default;
    CompactString(std::string text) { assign(std::move(text)); }
    CompactString(std::string_view text) { assign(std::string(text)); }
    CompactString(const char* text) { assign(text); }
    CompactString(const CompactString& other) { assign(other.str()); }
    CompactString(CompactString&&) noexcept = default;
    ~CompactString() = default;

    CompactString& operator=(const CompactString& other) {
        if (this != &other)
            assign(other.str());
        return *this;
    }
    CompactString& operator=(CompactString&&) noexcept = default;
    CompactString& operator=(std::string text) {
        assign(std::move(text));
        return *this;
    }
    CompactString& operator=(std::string_view text) { return *this = std::string(text); }
    CompactString& operator=(const char* text) { return *this = std::string(text); }

    const std::string& str() const {
        static const std::string none;
        return text_ ? *text_ : none;
    }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }

    bool empty() const { return !text_; }
    std::size_t size() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }

    friend bool operator==(const CompactString& a, const CompactString& b) { return a.str() == b.str(); }
    friend bool operator==(const CompactString& a, std::string_view b) { return std::string_view(a.str()) == b; }
    friend bool operator==(const CompactString& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const CompactString& a, const char* b) { return std::string_view(a.str()) == b; }

private:
    void assign(std::string text) {
        if (text.empty())
            text_.reset();
        else if (text_)
            *text_ = std::move(text);
        else
            text_ = std::make_unique<std::string>(std::move(text));
    }

    std::unique_ptr<std::string> text_;
};

} // namespace ust
