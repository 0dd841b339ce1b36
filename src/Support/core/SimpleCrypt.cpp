/*
 * Start loads up to 16 key bytes and clears the schedule state. For each byte, Assemble runs eight
 * rounds of Code over the key and folds each round's result into m_mix, and KeyStream turns m_mix
 * into one byte. The clear byte is then XORed into every key byte by MixKey, so each keystream
 * byte depends on all earlier clear bytes. Decrypt must mix in the bytes it recovers in the same
 * order to stay in step.
 */
#include "Support/core/SimpleCrypt.h"

#include <algorithm>
#include <utility>

namespace {

QByteArray InstallKey(const QString& key1)
{
    // The second to sixteenth characters as UTF-8; Start keeps at most 16 of those bytes.
    return key1.mid(1, 15).toUtf8();
}

} // namespace

void TSimpleCrypt::Start(const QByteArray& key)
{
    // Zero-filling first pads a short key: a 10-byte key leaves bytes 10 to 15 at zero.
    m_key.fill(0);
    const auto length = std::min<qsizetype>(key.size(), qsizetype(m_key.size()));
    for (qsizetype i = 0; i < length; ++i)
        m_key[size_t(i)] = uint8_t(key[i]);
    m_sum = 0;
    m_multiplier = 0;
    m_step = 0;
}

// One round of the key schedule; all arithmetic is modulo 65536.
void TSimpleCrypt::Code()
{
    uint16_t d = uint16_t(m_sum + m_step);
    uint16_t a = m_words[m_step];
    uint16_t c = 0x015A;
    const uint16_t b = 0x4E35;
    // The net effect of the swaps, with w the round's word: the new word is w*0x4E35+1,
    // m_multiplier becomes w*0x015A, and the new sum is (sum+step)*0x4E35 + w*0x015A + the old
    // multiplier. m_result is the new word XOR the new sum.
    std::swap(a, m_multiplier);
    std::swap(a, d);
    if (a != 0)
        a = uint16_t(a * b);
    std::swap(a, c);
    if (a != 0) {
        a = uint16_t(a * m_multiplier);
        c = uint16_t(a + c);
    }
    std::swap(a, m_multiplier);
    a = uint16_t(a * b);
    d = uint16_t(c + d);
    a = uint16_t(a + 1);
    m_sum = d;
    m_words[m_step] = a;
    m_result = a ^ d;
    ++m_step;
}

void TSimpleCrypt::Assemble()
{
    // Word 0 is key bytes 0 and 1, high byte first. Each later word j XORs the previous word,
    // already changed by Code, with key bytes 2j and 2j+1, so eight words cover all 16 bytes.
    m_words[0] = uint16_t(m_key[0] * 256 + m_key[1]);
    Code();
    m_mix = m_result;
    for (size_t j = 1; j < m_words.size(); ++j) {
        m_words[j] = m_words[j - 1] ^ uint16_t(m_key[2 * j] * 256 + m_key[2 * j + 1]);
        Code();
        m_mix ^= m_result;
    }
    // Reset so that the next byte's rounds use steps 0 to 7 again; m_words, m_sum and m_multiplier
    // carry over from byte to byte.
    m_step = 0;
}

void TSimpleCrypt::MixKey(uint8_t clearByte)
{
    for (uint8_t& keyByte : m_key)
        keyByte ^= clearByte;
}

uint8_t TSimpleCrypt::KeyStream() const
{
    // The high and low halves of m_mix XORed: 0x1234 gives 0x12 ^ 0x34 = 0x26.
    return uint8_t((m_mix >> 8) ^ (m_mix & 0xFF));
}

QByteArray TSimpleCrypt::Encrypt(const QByteArray& key, const QByteArray& input)
{
    Start(key);
    QByteArray letters;
    letters.reserve(input.size() * 2);
    for (const char byte : input) {
        Assemble();
        const auto clear = uint8_t(byte);
        // MixKey changes only the key for the next byte; KeyStream still uses the m_mix of this
        // Assemble.
        MixKey(clear);
        const auto coded = uint8_t(clear ^ KeyStream());
        // High nibble first: 0x3C becomes 'd' then 'm'.
        letters.append(char('a' + (coded >> 4)));
        letters.append(char('a' + (coded & 0x0F)));
    }
    return letters;
}

QByteArray TSimpleCrypt::Decrypt(const QByteArray& key, const QByteArray& letters)
{
    Start(key);
    QByteArray clearText;
    clearText.reserve(letters.size() / 2);
    for (qsizetype i = 0; i + 1 < letters.size(); i += 2) {
        // Letters outside a to p wrap modulo 256 through the uint8_t casts.
        const auto coded = uint8_t((uint8_t(letters[i]) - 'a') * 16 + (uint8_t(letters[i + 1]) - 'a'));
        Assemble();
        const auto clear = uint8_t(coded ^ KeyStream());
        // A zero clear byte ends the text and is not mixed into the key, so a clear text that
        // holds a zero byte decrypts short.
        if (clear == 0)
            break;
        MixKey(clear);
        clearText.append(char(clear));
    }
    return clearText;
}

QString EncryptString(const QString& text, const QString& key1, const QString& key2)
{
    TSimpleCrypt cipher;
    // The letters of the inner pass are the clear text of the outer pass, so n UTF-8 bytes become
    // 4n letters.
    const QByteArray inner = cipher.Encrypt(key2.toUtf8(), text.toUtf8());
    return QString::fromLatin1(cipher.Encrypt(InstallKey(key1), inner));
}

QString DecryptString(const QString& text, const QString& key1, const QString& key2)
{
    TSimpleCrypt cipher;
    // The passes are undone in reverse order: the install key first, then the fixed key.
    const QByteArray inner = cipher.Decrypt(InstallKey(key1), text.toUtf8());
    return QString::fromUtf8(cipher.Decrypt(key2.toUtf8(), inner));
}
