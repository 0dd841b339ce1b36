#pragma once
// The PC1 stream cipher with a 128-bit key, as the stores use it for encrypted settings: each
// byte of the encrypted data becomes two letters "a" to "p". One object serves one call at a
// time; any thread.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class TSimpleCrypt {
public:
    // Only the first 16 bytes of a key count; a shorter key is filled with zero bytes.
    QByteArray Encrypt(const QByteArray& key, const QByteArray& input);
    // Reads whole letter pairs (a final single letter is ignored) and stops at the first zero
    // byte of the clear text. Letters outside "a" to "p" give other bytes, never an error.
    QByteArray Decrypt(const QByteArray& key, const QByteArray& letters);

private:
    void Start(const QByteArray& key);
    void Code();
    void Assemble();
    void MixKey(uint8_t clearByte);
    uint8_t KeyStream() const;

    std::array<uint8_t, 16> m_key{};
    std::array<uint16_t, 8> m_words{};
    uint16_t m_sum = 0;
    uint16_t m_multiplier = 0;
    uint16_t m_step = 0;
    uint16_t m_result = 0;
    uint16_t m_mix = 0;
};

// The stores' two-key encryption of a text's UTF-8 bytes: first with key2 (the fixed key),
// then with the second to sixteenth characters of key1 (the install key text).
QString EncryptString(const QString& text, const QString& key1, const QString& key2);
QString DecryptString(const QString& text, const QString& key1, const QString& key2);
