/*
 * Tests the letter cipher TSimpleCrypt, the two-key EncryptString and DecryptString built on it,
 * the file digest TSecHash, and the configuration stores that use all three to keep secrets in
 * their ini files. The cipher turns each clear byte into two letters from a to p, and
 * EncryptString yields four letters per UTF-8 byte. The store tests show that a store's install
 * key comes from the digest of Support.dat in the program folder. They also show that the fixed
 * key can come from the application store's settings. Known answers pin the exact letters, so any
 * change to the cipher, the key set-up or the digest makes stored secrets unreadable.
 */
#include "ConfigTestFixture.h"

#include "Support/core/SecHash.h"
#include "Support/core/SimpleCrypt.h"
#include "vcl/core/IniFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

namespace {

// Thirty-two characters, but only the second to sixteenth count, as the test near the end of the
// EncryptStrings cases shows.
const QString kInstallKey = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
// Sixteen characters, which is exactly the number of key bytes the cipher uses.
const QString kFixedKey = QStringLiteral("Qx7!pL2#vR9$tM4&");

// The star also matches an empty text, so the empty parameter of the round-trip suite passes this
// check.
bool OnlyLettersAToP(const QString& text)
{
    return QRegularExpression(QStringLiteral("^[a-p]*$")).match(text).hasMatch();
}

// Three clear bytes give six letters, two letters per byte.
TEST(SimpleCrypt, RoundTripOfThreeBytesGivesSixLetters)
{
    TSimpleCrypt cipher;
    const QByteArray letters = cipher.Encrypt("key", "abc");
    EXPECT_EQ(letters.size(), 6);
    EXPECT_TRUE(OnlyLettersAToP(QString::fromLatin1(letters)));
    EXPECT_EQ(cipher.Decrypt("key", letters), QByteArray("abc"));
    // A different key changes the letters. Encrypting the same input twice gives the same letters,
    // so no random value or counter enters the result.
    EXPECT_NE(cipher.Encrypt("other key", "abc"), letters);
    EXPECT_EQ(cipher.Encrypt("key", "abc"), letters); // no state survives a call
}

// Known answers of the cipher and of the stores' two-key encryption: a change of either makes
// every stored secret unreadable. The letters were computed by a separate Python script written
// from the cipher's step-by-step description (key set-up, Code, Assemble, Encrypt), not from
// this code; the install key of the last case from Python's hashlib SHA-1 of the file.
TEST(SimpleCrypt, GivesTheKnownLetters)
{
    struct Case {
        QByteArray key, clear, letters;
    };
    const Case cases[] = {
        {"Qx7!pL2#vR9$tM4&", "Sorvell", "magacfnmachogh"},
        {"key", "abc", "pdecja"},
    };
    TSimpleCrypt cipher;
    for (const Case& c : cases) {
        EXPECT_EQ(cipher.Encrypt(c.key, c.clear), c.letters) << c.clear.toStdString();
        EXPECT_EQ(cipher.Decrypt(c.key, c.letters), c.clear) << c.clear.toStdString();
    }
}

// The second case has 14 UTF-8 bytes (ä and ö take two each, € takes three), and so gives 56
// letters; "password" has 8 bytes and gives 32.
TEST(EncryptStrings, GiveTheKnownLetters)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("password"), QStringLiteral("bidopidgfhngabillgefacmdfjhknpac")},
        {QStringLiteral("pässwörd €"), QStringLiteral("bidopcmeiihdfpbaeaipdpkkjlggkommogakikcpjmaefhlcikkcnjda")},
    };
    for (const auto& [clear, letters] : cases) {
        EXPECT_EQ(EncryptString(clear, kInstallKey, kFixedKey), letters) << clear.toStdString();
        EXPECT_EQ(DecryptString(letters, kInstallKey, kFixedKey), clear) << clear.toStdString();
    }
}

// A 23-byte key encrypts like its first 16 bytes. Changing only the 16th byte changes the result,
// so that byte still counts.
TEST(SimpleCrypt, KeysCountUpToSixteenBytes)
{
    TSimpleCrypt cipher;
    EXPECT_EQ(cipher.Encrypt("0123456789abcdefIGNORED", "text"), cipher.Encrypt("0123456789abcdef", "text"));
    EXPECT_NE(cipher.Encrypt("0123456789abcde", "text"), cipher.Encrypt("0123456789abcdeX", "text"));
}

// Each clear byte needs one whole pair of letters. Nine letters still give the four bytes of
// "abcd", five letters give only two bytes, and no letters give an empty result.
TEST(SimpleCrypt, DecryptReadsWholePairsOnly)
{
    TSimpleCrypt cipher;
    const QByteArray letters = cipher.Encrypt("key", "abcd");
    EXPECT_EQ(cipher.Decrypt("key", letters + "p"), QByteArray("abcd"));
    EXPECT_EQ(cipher.Decrypt("key", letters.left(5)), QByteArray("ab"));
    EXPECT_EQ(cipher.Decrypt("key", QByteArray()), QByteArray());
}

// Values 1 to 255 are covered; zero is not in the array.
TEST(SimpleCrypt, EveryByteValueRoundTrips)
{
    QByteArray all;
    for (int value = 1; value < 256; ++value)
        all.append(char(value));
    TSimpleCrypt cipher;
    EXPECT_EQ(cipher.Decrypt("key", cipher.Encrypt("key", all)), all);
}

class EncryptStrings : public ::testing::TestWithParam<const char*> {};

TEST_P(EncryptStrings, RoundTripWithBothKeys)
{
    const QString clear = QString::fromUtf8(GetParam());
    const QString letters = EncryptString(clear, kInstallKey, kFixedKey);
    // Four letters per UTF-8 byte, so "è" (two bytes) gives 8 letters and the empty text gives
    // none.
    EXPECT_EQ(letters.size(), 4 * clear.toUtf8().size());
    EXPECT_TRUE(OnlyLettersAToP(letters));
    EXPECT_EQ(DecryptString(letters, kInstallKey, kFixedKey), clear);
    // An empty text gives no letters whatever the keys, so the key checks below only apply to
    // non-empty texts.
    if (!clear.isEmpty()) {
        // Dropping the first two characters and prepending "X" shifts every character of positions
        // 2 to 16, so this install key must give other letters.
        EXPECT_NE(letters, EncryptString(clear, QStringLiteral("X") + kInstallKey.mid(2), kFixedKey));
        // A wrong fixed key returns some other text instead of raising an error.
        EXPECT_NE(DecryptString(letters, kInstallKey, QStringLiteral("another fixed!!!")), clear);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, EncryptStrings,
                         ::testing::Values("", "abc", "password with blanks, commas = and \"quotes\"", "è",
                                           "perché sì: ÀÉÌÒÙ € 日本"));

TEST(EncryptStrings, OnlyTheSecondToSixteenthCharactersOfTheInstallKeyCount)
{
    const QString letters = EncryptString(QStringLiteral("abc"), kInstallKey, kFixedKey);
    // The first character and everything after the sixteenth are replaced, and the length also
    // changes, yet the letters stay the same.
    EXPECT_EQ(EncryptString(QStringLiteral("abc"), QStringLiteral("Z") + kInstallKey.mid(1, 15) + QStringLiteral("whatever"), kFixedKey),
              letters);
}

// The expected words are the well-known SHA-1 digests of "abc" and of empty input, given as five
// 32-bit words.
TEST(SecHash, StandardDigestWords)
{
    TempFolder temp;
    const TSecHashDigest abc = TSecHash().ComputeFileDigest(temp.Write("abc", "abc"));
    EXPECT_EQ(abc, (TSecHashDigest{0xA9993E36, 0x4706816A, 0xBA3E2571, 0x7850C26C, 0x9CD0D89D}));
    const TSecHashDigest empty = TSecHash().ComputeFileDigest(temp.Write("empty", QByteArray()));
    EXPECT_EQ(empty, (TSecHashDigest{0xDA39A3EE, 0x5E6B4B0D, 0x3255BFEF, 0x95601890, 0xAFD80709}));
}

// A missing file raises ESecHashException with this exact message, not an empty digest.
TEST(SecHash, MissingFileRaises)
{
    TempFolder temp;
    try {
        TSecHash().ComputeFileDigest(temp.File("missing"));
        FAIL() << "no exception";
    } catch (const ESecHashException& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("File not found !"));
    }
}

// Making a store creates Support.dat. It holds a whole number of little-endian 32-bit values,
// between 1024 and 1535 of them, each from 50 to 23703.
TEST_F(ConfigTest, SupportFileIsCreatedOnceWithRandomValues)
{
    const auto store = MakeStore();
    QFile file(ProgramFolder() + "Support.dat");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    ASSERT_EQ(bytes.size() % 4, 0);
    EXPECT_GE(bytes.size() / 4, 1024);
    EXPECT_LE(bytes.size() / 4, 1535);
    for (qsizetype i = 0; i < bytes.size(); i += 4) {
        const qint32 value = qFromLittleEndian<qint32>(bytes.constData() + i);
        ASSERT_GE(value, 50);
        ASSERT_LE(value, 23703);
    }
    // A second store made in another folder leaves the file byte for byte the same, so the file is
    // only made when it is absent.
    MakeStore("second/");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

TEST_F(ConfigTest, EncryptedSettingsAreStoredAsLettersAndReadBackInClear)
{
    const auto store = MakeStore();
    const QString section = QStringLiteral("CDDB"), key = QStringLiteral("Password");
    ASSERT_TRUE(store->WriteCryptedString(section, key, QStringLiteral("perché")));
    const QString stored = TIniFile(store->GetIniFileName()).ReadString(section, key, QString());
    EXPECT_TRUE(OnlyLettersAToP(stored));
    // "perché" is 7 UTF-8 bytes, so 28 letters are stored.
    EXPECT_EQ(stored.size(), 4 * QStringLiteral("perché").toUtf8().size());
    EXPECT_EQ(store->ReadCryptedString(section, key, QString()), QStringLiteral("perché"));
    // A missing key gives back the default, not the decryption of an empty value.
    EXPECT_EQ(store->ReadCryptedString(section, QStringLiteral("Missing"), QString()), QString());
}

// The whole chain: install file, its digest words in the key's order, the built-in fixed key.
TEST_F(ConfigTest, AKnownInstallFileGivesTheKnownStoredLetters)
{
    // Writing Support.dat before any store exists makes the store use this file rather than make a
    // random one, which fixes the install key.
    QFile support(ProgramFolder() + "Support.dat");
    ASSERT_TRUE(support.open(QIODevice::WriteOnly));
    support.write("An install file of fixed contents.\n");
    support.close();
    const auto store = MakeStore();
    const QString section = QStringLiteral("CDDB"), key = QStringLiteral("Password");
    ASSERT_TRUE(store->WriteCryptedString(section, key, QStringLiteral("perché")));
    // ReadString returns the raw stored letters: 28 of them for the 7 bytes of "perché".
    EXPECT_EQ(store->ReadString(section, key, QString()), QStringLiteral("pbbbbieeihkodmjmbbdbdjjfeaon"));
    // Letters written without encryption are decrypted by ReadCryptedString, so both paths share
    // one encoding.
    store->WriteString(section, key, QStringLiteral("pbbbbieacbdalljdcnmpccljamhafpaj"));
    EXPECT_EQ(store->ReadCryptedString(section, key, QString()), QStringLiteral("password"));
}

TEST_F(ConfigTest, AnotherInstallationStoresOtherLetters)
{
    TempFolder otherProgram;
    const QString clear = QStringLiteral("segreto");
    const auto store = MakeStore();
    store->WriteCryptedString(QStringLiteral("S"), QStringLiteral("K"), clear);
    const QString here = store->ReadString(QStringLiteral("S"), QStringLiteral("K"), QString());
    QString there;
    {
        // Inside this block the program folder and name are overridden, so the other store gets
        // its own Support.dat and therefore its own install key; the override ends with the block.
        const ScopedFolderOverrides other({.appDir = otherProgram.Path(), .programName = QStringLiteral("Kestrun")});
        const auto otherStore = MakeStore("other/");
        otherStore->WriteCryptedString(QStringLiteral("S"), QStringLiteral("K"), clear);
        there = otherStore->ReadString(QStringLiteral("S"), QStringLiteral("K"), QString());
        EXPECT_EQ(otherStore->ReadCryptedString(QStringLiteral("S"), QStringLiteral("K"), QString()), clear);
    }
    EXPECT_NE(here, there);
}

TEST_F(ConfigTest, EncryptedSettingsFailWithoutTheSupportFile)
{
    const auto store = MakeStore();
    // The file is removed after the store exists, yet both calls still fail, so the digest is
    // needed at each encrypted read and write.
    QFile::remove(ProgramFolder() + "Support.dat");
    EXPECT_THROW(store->WriteCryptedString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("x")), ESecHashException);
    EXPECT_THROW(store->ReadCryptedString(QStringLiteral("S"), QStringLiteral("K"), QString()), ESecHashException);
}

TEST_F(ConfigTest, TheFixedKeyIsASettingOfTheApplicationStore)
{
    // The application store for "Grelvant\Sorvell" supplies the fixed key from its section
    // "Cifratura", key "ChiaveFissa". Without that setting the built-in default applies.
    InitConfigurations(QStringLiteral("Grelvant\\Sorvell"));
    TConfigurazione* store = GetUserConfig();
    const QString section = QStringLiteral("CDDB"), key = QStringLiteral("Password");
    store->WriteCryptedString(section, key, QStringLiteral("abc"));
    const QString withDefault = store->ReadString(section, key, QString());

    // Changing the setting on disk takes effect at the next call, so old letters no longer decrypt
    // and new writes give other letters.
    TIniFile(ProgramFolder() + "Config/Grelvant/Sorvell.ini")
        .WriteString(QStringLiteral("Cifratura"), QStringLiteral("ChiaveFissa"), QStringLiteral("another fixed!!!"));
    EXPECT_NE(store->ReadCryptedString(section, key, QString()), QStringLiteral("abc"));
    store->WriteCryptedString(section, key, QStringLiteral("abc"));
    EXPECT_NE(store->ReadString(section, key, QString()), withDefault);
    EXPECT_EQ(store->ReadCryptedString(section, key, QString()), QStringLiteral("abc"));
    // Frees the application store before a standalone store is made.
    FreeConfigurations();

    // A store made on its own uses the same default key as the application store.
    const auto standalone = MakeStore("store/");
    standalone->WriteString(section, key, withDefault);
    EXPECT_EQ(standalone->ReadCryptedString(section, key, QString()), QStringLiteral("abc"));
}

} // namespace
