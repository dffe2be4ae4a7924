#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace ust::XML {

/// An element's attributes in document order. Names keep their prefixes, and case counts.
///
/// A list takes one pointer, and none of it while it is empty; its pairs lie in one block behind that pointer, after
/// their count. Texts keep their elements' lists, and a book may have millions of texts, most with few attributes or
/// none.
class AttributeList {
public:
    using value_type = std::pair<std::string, std::string>;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    AttributeList() = default;
    // Each copy starts from an empty list, so that a pair whose copy fails gives back those made before it.
    AttributeList(std::initializer_list<value_type> pairs) : AttributeList() {
        reserve(pairs.size());
        for (const value_type& pair : pairs)
            emplace_back(pair.first, pair.second);
    }
    AttributeList(const AttributeList& other) : AttributeList() {
        reserve(other.size());
        for (const value_type& pair : other)
            emplace_back(pair.first, pair.second);
    }
    AttributeList(AttributeList&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    AttributeList& operator=(AttributeList other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~AttributeList() { release(block_); }

    /// From names and values in turn, ending with a null name.
    static AttributeList fromArray(const char* const* namesAndValues) {
        std::size_t count = 0;
        while (namesAndValues && namesAndValues[count * 2])
            ++count;
        AttributeList list;
        list.reserve(count);
        for (std::size_t pair = 0; pair < count; ++pair) {
            const char* value = namesAndValues[pair * 2 + 1];
            list.emplace_back(namesAndValues[pair * 2], value ? value : "");
        }
        return list;
    }

    iterator begin() { return block_ ? block_->pairs() : nullptr; }
    iterator end() { return begin() + size(); }
    const_iterator begin() const { return block_ ? block_->pairs() : nullptr; }
    const_iterator end() const { return begin() + size(); }
    std::size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return size() == 0; }

    template <class Name, class Value>
    value_type& emplace_back(Name&& name, Value&& value) {
        if (size() == capacity())
            reserve(capacity() == 0 ? 1 : capacity() * 2);
        value_type* pair =
            new (block_->pairs() + block_->size) value_type(std::forward<Name>(name), std::forward<Value>(value));
        ++block_->size;
        return *pair;
    }

    void push_back(value_type pair) { emplace_back(std::move(pair.first), std::move(pair.second)); }

    void reserve(std::size_t wanted) {
        if (wanted > capacity())
            resize(wanted);
    }

    /// Gives back the room beyond the pairs, or all of it when there are none.
    void shrink_to_fit() {
        if (size() < capacity())
            resize(size());
    }

    friend bool operator==(const AttributeList& a, const AttributeList& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t pair = 0; pair < a.size(); ++pair) {
            if (a.begin()[pair] != b.begin()[pair])
                return false;
        }
        return true;
    }

    /// Null when there is none.
    const std::string* getAttribute(std::string_view name) const {
        for (const auto& [key, value] : *this) {
            if (key == name)
                return &value;
        }
        return nullptr;
    }

    std::string_view getAttributeOrDefault(std::string_view name, std::string_view fallback) const {
        const std::string* value = getAttribute(name);
        return value ? *value : fallback;
    }

    bool hasAttributeValue(std::string_view name, std::string_view value) const {
        const std::string* found = getAttribute(name);
        return found && *found == value;
    }

    /// Empty when there is none.
    const std::string& operator[](std::string_view name) const {
        static const std::string none;
        const std::string* value = getAttribute(name);
        return value ? *value : none;
    }

private:
    /// The count and the room, then the pairs.
    struct Block {
        std::uint32_t size = 0;
        std::uint32_t capacity = 0;

        value_type* pairs() { return std::launder(reinterpret_cast<value_type*>(this + 1)); }
        const value_type* pairs() const { return std::launder(reinterpret_cast<const value_type*>(this + 1)); }
    };
    static_assert(sizeof(Block) % alignof(value_type) == 0);

    std::size_t capacity() const { return block_ ? block_->capacity : 0; }

    /// Moves the pairs to a block of that room, which must hold them.
    void resize(std::size_t room) {
        Block* moved = nullptr;
        if (room > 0) {
            moved = new (::operator new(sizeof(Block) + room * sizeof(value_type)))
                Block{0, static_cast<std::uint32_t>(room)};
            for (value_type& pair : *this) {
                new (moved->pairs() + moved->size) value_type(std::move(pair));
                ++moved->size;
            }
        }
        release(std::exchange(block_, moved));
    }

    static void release(Block* block) noexcept {
        if (!block)
            return;
        for (std::uint32_t pair = 0; pair < block->size; ++pair)
            block->pairs()[pair].~value_type();
        block->~Block();
        ::operator delete(block);
    }

    Block* block_ = nullptr;
};

} // namespace ust::XML
