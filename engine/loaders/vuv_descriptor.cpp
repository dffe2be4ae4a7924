#include "loaders/vuv_descriptor.h"

#include "foundation/serializer.h"

namespace ust {

bool readVuvDescriptor(const StreamPtr& stream, VuvDescriptor& descriptor) {
    constexpr std::uint32_t vuvMagic = 0x767576;
    constexpr std::uint8_t vuvVersion = 16;

    serializer::StreamReader reader(stream);
    descriptor.magic = reader.readUInt32();
    if (descriptor.magic != vuvMagic)
        return false;
    descriptor.version = reader.readUInt8();
    if (descriptor.version != vuvVersion)
        return false;
    descriptor.flags = reader.readUInt8();
    for (std::string* text : {&descriptor.mediaType, &descriptor.userName, &descriptor.password, &descriptor.contentId,
                              &descriptor.serviceUrl, &descriptor.extra, &descriptor.serviceKind})
        *text = reader.readString();
    return !reader.exhausted();
}

} // namespace ust
