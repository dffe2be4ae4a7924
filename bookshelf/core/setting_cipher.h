/// Keeps remembered passwords out of plain sight in the settings file: a keyed XOR chain over a randomised payload with
/// an integrity check. It obscures and is no defence against someone who has the key. One thread at a time.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qts {

/// Every failure gives an empty result and sets `lastError`.
class SettingCipher {
public:
    enum class Compression { Automatic, Always, Never };
    enum class Integrity { None, Checksum, Hash };
    enum class Error { None, NoKey, UnknownVersion, IntegrityFailed };

    SettingCipher() = default;
    explicit SettingCipher(quint64 key) : key_(key) {}
    void setKey(quint64 key) { key_ = key; }

    QByteArray encrypt(const QByteArray& plain);
    QByteArray decrypt(const QByteArray& cipher);
    /// The same between a text and the Base64 form of its ciphertext.
    QString encryptText(const QString& plain);
    QString decryptText(const QString& cipherText);

    Error lastError() const { return lastError_; }

    Compression compression = Compression::Automatic;
    Integrity integrity = Integrity::Checksum;

private:
    bool checkKey();
    char keyByte(int position) const;

    std::optional<quint64> key_;
    Error lastError_ = Error::None;
};

} // namespace qts
