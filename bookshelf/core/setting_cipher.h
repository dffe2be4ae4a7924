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

    // A ciphertext as a QByteArray is in its byte form, as a QString in its Base64 form; a plain text is taken and
    // given as UTF-8, and given up to its first zero byte.
    QByteArray encrypt(const QByteArray& plain);
    QByteArray encrypt(const QString& plain) { return encrypt(plain.toUtf8()); }
    QByteArray decrypt(const QByteArray& cipher);
    QByteArray decrypt(const QString& cipherText) { return decrypt(QByteArray::fromBase64(cipherText.toLatin1())); }
    QString encryptText(const QByteArray& plain) { return QString::fromLatin1(encrypt(plain).toBase64()); }
    QString encryptText(const QString& plain) { return encryptText(plain.toUtf8()); }
    QString decryptText(const QByteArray& cipher) { return QString::fromUtf8(decrypt(cipher).constData()); }
    QString decryptText(const QString& cipherText) { return QString::fromUtf8(decrypt(cipherText).constData()); }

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
