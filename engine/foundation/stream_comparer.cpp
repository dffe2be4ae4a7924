#include "foundation/stream_comparer.h"

#include "foundation/log.h"

#include <algorithm>

namespace ust {
namespace {

struct Outcome {
    long long result;
    long long before;
    long long after;

    bool operator==(const Outcome&) const = default;
};

template <class Operation>
Outcome observe(ustream& stream, Operation operation) {
    const long long before = stream.tell();
    const long long result = operation();
    return {result, before, stream.tell()};
}

void logFailure(const char* operation, const Outcome& first, const Outcome& second) {
    ustLog(LogLevel::Error, operation, "FAIL: (%s: %lld, tell: %lld, %lld)-(%s: %lld, tell: %lld, %lld)", operation,
           first.result, first.before, first.after, operation, second.result, second.before, second.after);
}

template <class Value>
Value agreed(const char* operation, Value first, Value second) {
    if (first != second)
        ustLog(LogLevel::Error, operation, "s1: %lld, s2: %lld", static_cast<long long>(first),
               static_cast<long long>(second));
    return first;
}

} // namespace

bool ustreamComparer::open() {
    return agreed("open", stream1_->ensureOpen(), stream2_->ensureOpen());
}

bool ustreamComparer::isOpen() {
    return agreed("isOpen", stream1_->isOpen(), stream2_->isOpen());
}

void ustreamComparer::close() {
    stream1_->close();
    stream2_->close();
}

bool ustreamComparer::seek(std::int64_t offset, Whence whence) {
    const Outcome first = observe(*stream1_, [&] { return stream1_->seek(offset, whence); });
    const Outcome second = observe(*stream2_, [&] { return stream2_->seek(offset, whence); });
    if (first != second)
        logFailure("seek", first, second);
    return first.result;
}

std::int64_t ustreamComparer::len() {
    return agreed("len", stream1_->len(), stream2_->len());
}

std::int64_t ustreamComparer::tell() {
    return agreed("tell", stream1_->tell(), stream2_->tell());
}

std::int64_t ustreamComparer::read(void* buffer, std::int64_t length) {
    constexpr std::size_t dumpedBytes = 64;
    std::string other(std::max<std::int64_t>(length, 0), '\0');
    const Outcome first = observe(*stream1_, [&] { return stream1_->read(buffer, length); });
    const Outcome second = observe(*stream2_, [&] { return stream2_->read(other.data(), length); });
    const std::string_view bytes(static_cast<const char*>(buffer), first.result);
    other.resize(second.result);
    if (first != second || bytes != other) {
        logFailure("read", first, second);
        hexDump(LogLevel::Error, "ust::ustreamComparer::read->Stream1", bytes.substr(0, dumpedBytes));
        hexDump(LogLevel::Error, "ust::ustreamComparer::read->Stream2", other.substr(0, dumpedBytes));
    }
    return first.result;
}

} // namespace ust
