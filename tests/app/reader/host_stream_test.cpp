#include "reader/stream_registry.h"

#include <gmock/gmock.h>
#include <ust/stream.h>

namespace lq {
namespace {

TEST(HostStreams, SeekBackwardsFromTheEndAndNeverBeyondIt) {
    NSDataReadStream stream(std::string(100, 'a'));
    const std::tuple<int, SeekOrigin, int> steps[] = {{10, SeekOrigin::End, 90},
                                                      {-5, SeekOrigin::Current, 85},
                                                      {1, SeekOrigin{7}, 85},
                                                      {101, SeekOrigin::Start, 100}};
    for (const auto& [offset, origin, position] : steps) {
        stream.seek(offset, origin);
        EXPECT_EQ(stream.tell(), position);
    }
    char byte = 0;
    EXPECT_EQ(stream.read({&byte, 1}), 0);
}

TEST(HostStreams, CarryBytesThroughTheEngineAndAreLetGoAfterwards) {
    registerHostStreamCallbacks();
    const std::string bytes(100000, 'x');
    const auto input = std::make_shared<NSDataReadStream>(bytes);
    const auto output = std::make_shared<NSStringWriteStream>();
    EXPECT_TRUE(ust_stream_copyTo(StreamHandle(lendReadStream(input)).get(), StreamHandle::writingTo(output).get()));
    EXPECT_EQ(output->take(), bytes);
    EXPECT_EQ(input.use_count(), 1);
    EXPECT_EQ(output.use_count(), 1);
}

TEST(UrlCoding, GivesTheLengthFirstAndCopiesNoTerminator) {
    std::string buffer = "....";
    EXPECT_EQ(onUrlEncode("a/ ", nullptr, 0, false), 5);
    EXPECT_EQ(onUrlEncode("a/ ", buffer.data(), 3, false), 3);
    EXPECT_EQ(buffer, "a/%.");
    EXPECT_EQ(onUrlEncode("%C3%A9", buffer.data(), 4, true), 2);
    EXPECT_EQ(buffer, "é%.");
    EXPECT_EQ(onUrlEncode("100%", nullptr, 0, true), 0);
}

TEST(UrlCoding, DecodesANameToItsBytesWhateverTheirEncodingButNeverToANul) {
    std::string buffer(16, '.');
    for (const auto& [address, name] : {std::pair{"caf%E9%20shore.png", "caf\xe9 shore.png"}, {"%2e%2E/a", "../a"}}) {
        const int length = onUrlEncode(address, buffer.data(), static_cast<unsigned>(buffer.size()), true);
        EXPECT_EQ(buffer.substr(0, std::max(length, 0)), name) << address;
    }
    EXPECT_EQ(onUrlEncode("a%00b", nullptr, 0, true), 0);
}

} // namespace
} // namespace lq
