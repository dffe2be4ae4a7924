#include "core/setting_cipher.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace qts {

namespace {

constexpr char version = 3;
constexpr int headerBytes = 2;
constexpr int bestCompression = 9;

enum Flag : char { Compressed = 0x01, HasChecksum = 0x02, HasHash = 0x04 };

QByteArray integrityField(char flags, const QByteArray& payload) {
    if (flags & HasChecksum) {
        const quint16 checksum = qChecksum(payload.constData(), static_cast<uint>(payload.size()));
        return QByteArray().append(static_cast<char>(checksum >> 8)).append(static_cast<char>(checksum));
    }
    return flags & HasHash ? QCryptographicHash::hash(payload, QCryptographicHash::Sha1) : QByteArray();
}

} // namespace

bool SettingCipher::checkKey() {
    if (!key_) {
        qWarning("No key set.");
        lastError_ = Error::NoKey;
    }
    return key_.has_value();
}

char SettingCipher::keyByte(int position) const {
    return static_cast<char>(*key_ >> (8 * (position % 8)));
}

QByteArray SettingCipher::encrypt(const QByteArray& plain) {
    if (!checkKey())
        return {};
    char flags = integrity == Integrity::Checksum ? HasChecksum : integrity == Integrity::Hash ? HasHash : 0;
    QByteArray payload = plain;
    if (compression != Compression::Never) {
        const QByteArray packed = qCompress(plain, bestCompression);
        if (compression == Compression::Always || packed.size() < plain.size()) {
            payload = packed;
            flags |= Compressed;
        }
    }

    const auto salt = static_cast<char>(QRandomGenerator::global()->generate());
    QByteArray block = salt + integrityField(flags, payload) + payload;
    char previous = 0;
    for (int i = 0; i < block.size(); ++i) {
        previous = static_cast<char>(block.at(i) ^ keyByte(i) ^ previous);
        block[i] = previous;
    }
    lastError_ = Error::None;
    return block.prepend(flags).prepend(version);
}

QByteArray SettingCipher::decrypt(const QByteArray& cipher) {
    if (!checkKey() || cipher.size() <= headerBytes)
        return {};
    if (cipher.at(0) != version) {
        qWarning("Invalid version or not a cyphertext.");
        lastError_ = Error::UnknownVersion;
        return {};
    }

    const char flags = cipher.at(1);
    QByteArray block = cipher.mid(headerBytes);
    char previous = 0;
    for (int i = 0; i < block.size(); ++i) {
        const char enciphered = block.at(i);
        block[i] = static_cast<char>(enciphered ^ keyByte(i) ^ std::exchange(previous, enciphered));
    }

    const int fieldBytes = integrityField(flags, {}).size();
    const QByteArray payload = block.mid(1 + fieldBytes);
    if (block.mid(1, fieldBytes) != integrityField(flags, payload)) {
        lastError_ = Error::IntegrityFailed;
        return {};
    }
    lastError_ = Error::None;
    return flags & Compressed ? qUncompress(payload) : payload;
}

} // namespace qts
