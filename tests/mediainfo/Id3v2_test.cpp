/*
 * Tests TID3v2 against ID3v2 tags built byte by byte and against tags that external tools write
 * and read. Frame and Tag assemble frames and a tag header with a syncsafe body size, while
 * Encoded and Unsynchronised produce the text encodings and the unsynchronised form. ReadBytes
 * writes the bytes to a temporary file and collects what TID3v2 read. The read tests compare with
 * hand-worked values and with mutagen reading the same files. The write tests check TagBytes byte
 * for byte and use the Id3v2File fixture, an MP3 made by sox and lame, to check that SaveToFile
 * and RemoveFromFile rebuild the file whole, leave it untouched on failure, and leave no other
 * file behind.
 */
#include "mediainfo/Id3v2.h"

#include "support/ExternalTools.h"
#include "support/FileSizeLimit.h"
#include "support/MediaOracles.h"
#include "support/TestSandbox.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Builds a version 2.3 frame: a four-character ID, a four-byte big-endian size, two zero flag
// bytes, then the data. A declaredSize of 0 means the real data size, so a size of zero cannot be
// forced; any other value lets a case misstate the size. Example: Frame("TIT2", Text("A")) is 10 +
// 2 = 12 bytes.
QByteArray Frame(const char* id, const QByteArray& data, quint32 declaredSize = 0)
{
    QByteArray size(4, '\0');
    qToBigEndian<quint32>(declaredSize ? declaredSize : quint32(data.size()), size.data());
    return QByteArray(id) + size + QByteArray(2, '\0') + data;
}

// Prefixes encoding byte 0, ISO-8859-1, and adds no terminating zero.
QByteArray Text(const QByteArray& latin1) { return '\0' + latin1; }

// A declaredBody of -1 takes the real size of frames; any other value lets a case claim a
// different body size. The revision byte after the version is always zero.
QByteArray Tag(const QByteArray& frames, quint8 version = 3, qint64 declaredBody = -1, quint8 flags = 0)
{
    const qint64 body = declaredBody >= 0 ? declaredBody : frames.size();
    QByteArray header = QByteArray("ID3") + char(version) + '\0' + char(flags);
    // Writes the body size as four 7-bit groups, most significant first, the syncsafe form of an
    // ID3v2 header. Example: a body of 20000 gives 0, 1, 0x1C, 0x20, since 1 * 16384 + 28 * 128 +
    // 32 = 20000.
    for (int shift : {21, 14, 7, 0})
        header += char((body >> shift) & 0x7F);
    return header + frames;
}

// What one read reported. read is ReadFromFile's return value, and size is the whole tag with its
// 10-byte header included.
struct ReadResult {
    bool read;
    bool exists;
    int version;
    qint64 size;
    QString title;
    int track;
    QString genre;
    QString comment;
};

ReadResult ReadBytes(const QByteArray& bytes)
{
    // A fresh folder on each call, so every case reads its own file, and the folder is gone when
    // the call returns.
    TempFolder folder;
    TID3v2 tag;
    const bool read = tag.ReadFromFile(folder.Write("song.mp3", bytes));
    return {read, tag.Exists(), tag.VersionID(), tag.Size(), tag.Title(), tag.Track(), tag.Genre(), tag.Comment()};
}

// Expected sizes are 10 header bytes plus the frames; the first case holds 17 + 15 + 18 = 50 bytes
// of frames, so 60. The cases expect trailing blanks trimmed from a title, a count after a slash
// ignored, and a letter or 300 as a track read as 0. They also expect (13) alone as a genre read
// as empty, a comment taken after its description's terminator, and each UTF-16 string's own byte
// order mark deciding its byte order.
TEST(Id3v2Read, FramesAndTheirFaults)
{
    const QByteArray audio(3000, '\x11');
    const QByteArray comment300 = QByteArray("\0eng\0", 5) + QByteArray(295, 'c');
    const struct {
        const char* name;
        QByteArray bytes;
        ReadResult expected;
    } cases[] = {
        {"title, track with a count, genre by name",
         Tag(Frame("TIT2", Text("Song  ")) + Frame("TRCK", Text("5/12")) + Frame("TCON", Text("(13)Pop"))) + audio,
         {true, true, 3, 60, "Song", 5, "Pop", ""}},
        {"a letter as track, a genre number alone", Tag(Frame("TRCK", Text("x")) + Frame("TCON", Text("(13)"))) + audio,
         {true, true, 3, 37, "", 0, "", ""}},
        {"a track beyond a byte", Tag(Frame("TRCK", Text("300"))) + audio, {true, true, 3, 24, "", 0, "", ""}},
        {"a comment without description", Tag(Frame("COMM", QByteArray("\0eng\0Hello", 10))) + audio,
         {true, true, 3, 30, "", 0, "", "Hello"}},
        {"a comment after its description", Tag(Frame("COMM", QByteArray("\0engDesc\0Hello", 14))) + audio,
         {true, true, 3, 34, "", 0, "", "Hello"}},
        {"a UTF-16 title and comment",
         Tag(Frame("TIT2", QByteArray("\x01\xFF\xFE\xA9\x03 \0S\0", 9))
             + Frame("COMM", QByteArray("\x01" "eng\xFF\xFE\0\0\xFE\xFF\0H\0i", 14)))
             + audio,
         {true, true, 3, 53, u"\u03A9 S"_qs, 0, "", "Hi"}},
        {"a 300-byte comment", Tag(Frame("COMM", comment300)) + audio,
         {true, true, 3, 320, "", 0, "", QString(245, u'c')}},
        {"padding ends the frames", Tag(Frame("TIT2", Text("A")) + QByteArray(20, '\0') + Frame("TRCK", Text("4")))
                                        + audio,
         {true, true, 3, 54, "A", 0, "", ""}},
        {"a frame larger than the tag", Tag(Frame("TIT2", Text("A")) + Frame("TRCK", Text("4"), 0xFFFFFFFF)) + audio,
         {true, true, 3, 34, "A", 4, "", ""}},
        {"a tag larger than the file", Tag(Frame("TIT2", Text("A")), 3, 100000) + audio,
         {true, true, 3, 0, "", 0, "", ""}},
        {"an ID3v2.4 tag", Tag(Frame("TIT2", QByteArray("\x03Song", 5)), 4) + audio,
         {true, true, 4, 25, "", 0, "", ""}},
        {"no tag", audio, {true, false, 0, 0, "", 0, "", ""}},
        {"fewer than 10 bytes", "ID3\x03", {false, false, 0, 0, "", 0, "", ""}},
    };
    // The remaining cases expect a 300-byte comment frame to read as 245 characters and padding to
    // stop the frames, so the TRCK behind it is not read. A final frame declaring 0xFFFFFFFF bytes
    // still yields its track. A body declared larger than the file gives an existing tag of size 0
    // with no values. A version 2.4 tag keeps its version and size but no values. A file without a
    // tag still reads true, and fewer than 10 bytes read false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult result = ReadBytes(c.bytes);
        EXPECT_EQ(result.read, c.expected.read);
        EXPECT_EQ(result.exists, c.expected.exists);
        EXPECT_EQ(result.version, c.expected.version);
        EXPECT_EQ(result.size, c.expected.size);
        EXPECT_EQ(result.title, c.expected.title);
        EXPECT_EQ(result.track, c.expected.track);
        EXPECT_EQ(result.genre, c.expected.genre);
        EXPECT_EQ(result.comment, c.expected.comment);
    }
}

// mutagen writes a full tag in the case's version and text encoding (0 ISO-8859-1, 1 UTF-16, 3
// UTF-8), converting the frames with update_to_v23 for version 3. For version 2.4 the reader is
// expected to report the version and size but no frame values.
TEST(Id3v2Read, ReadsWhatMutagenWrites)
{
    const struct {
        const char* name;
        int version;
        int encoding;
        QString title;
        bool framesRead;
    } cases[] = {
        {"v2.3 ISO-8859-1", 3, 0, u"Caf\u00E9"_qs, true},
        {"v2.3 UTF-16", 3, 1, u"\u03A9 \u266B"_qs, true},
        {"v2.4", 4, 3, "Song", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString path = folder.Write("song.mp3", QByteArray(2000, '\x11'));
        const ToolRun run = RunPython(
            "import sys\n"
            "from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, TDRC, TCON, COMM\n"
            "e = int(sys.argv[3])\n"
            "t = ID3()\n"
            "t.add(TIT2(encoding=e, text=sys.argv[4]))\n"
            "t.add(TPE1(encoding=e, text='Artist'))\n"
            "t.add(TALB(encoding=e, text='Album'))\n"
            "t.add(TRCK(encoding=e, text='7/9'))\n"
            "t.add(TDRC(encoding=e, text='1999'))\n"
            "t.add(TCON(encoding=e, text='Jazz'))\n"
            "t.add(COMM(encoding=e, lang='eng', desc='Note', text='Hello'))\n"
            "if sys.argv[2] == '3':\n"
            "    t.update_to_v23()\n"
            "t.save(sys.argv[1], v2_version=int(sys.argv[2]))\n",
            {path, QString::number(c.version), QString::number(c.encoding), c.title});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        TID3v2 tag;
        EXPECT_TRUE(tag.ReadFromFile(path));
        EXPECT_TRUE(tag.Exists());
        EXPECT_EQ(tag.VersionID(), c.version);
        // The size must match what Id3v2::TagLength derives from the header mutagen wrote at the
        // start of the file.
        EXPECT_EQ(tag.Size(), Id3v2::TagLength(ReadFile(path).constData()));
        EXPECT_EQ(tag.Title(), c.framesRead ? c.title : QString());
        EXPECT_EQ(tag.Artist(), c.framesRead ? "Artist" : "");
        EXPECT_EQ(tag.Album(), c.framesRead ? "Album" : "");
        EXPECT_EQ(tag.Track(), c.framesRead ? 7 : 0);
        EXPECT_EQ(tag.Year(), c.framesRead ? "1999" : "");
        EXPECT_EQ(tag.Genre(), c.framesRead ? "Jazz" : "");
        EXPECT_EQ(tag.Comment(), c.framesRead ? "Hello" : "");
    }
}

// A string in an ID3v2 text encoding, with its terminating zero when asked.
QByteArray Encoded(quint8 encoding, const QString& text, bool terminated)
{
    QByteArray bytes;
    switch (encoding) {
    case 0:
        bytes = text.toLatin1();
        break;
    case 1:
    case 2:
        // Encoding 1 is UTF-16 with the mark FF FE and little-endian units; encoding 2 is
        // big-endian UTF-16 without a mark. Each QChar is one UTF-16 unit, so a character outside
        // the basic plane passes as its two surrogate units.
        bytes = encoding == 1 ? QByteArray("\xFF\xFE") : QByteArray();
        for (const QChar character : text) {
            char unit[2];
            if (encoding == 1)
                qToLittleEndian<quint16>(character.unicode(), unit);
            else
                qToBigEndian<quint16>(character.unicode(), unit);
            bytes.append(unit, 2);
        }
        break;
    // Any other encoding, as used here for 3, is written as UTF-8.
    default:
        bytes = text.toUtf8();
    }
    if (terminated)
        bytes += QByteArray(encoding == 1 || encoding == 2 ? 2 : 1, '\0');
    return bytes;
}

TEST(Id3v2Read, EveryTextEncodingOfAVersion3TagAsMutagenReadsIt)
{
    const struct {
        quint8 encoding;
        QString title;
        QString artist;
        QString comment;
    } cases[] = {
        {0, "Song", u"Caf\u00E9"_qs, u"Cr\u00E8me"_qs},
        {1, u"\u03A9 Song"_qs, u"Caf\u00E9"_qs, u"Note \u266B"_qs},
        {2, u"\u03A9 Song"_qs, u"Caf\u00E9"_qs, u"Note \u266B"_qs},
        {3, "Song", u"Caf\u00E9"_qs, u"Note \u266B"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        const char encoding = char(c.encoding);
        // Every frame starts with the case's encoding byte. The title is unterminated and the
        // artist terminated, and the comment carries a terminated "Desc" description before its
        // unterminated text, so both ends of a string are exercised in every encoding.
        const QByteArray frames = Frame("TIT2", encoding + Encoded(c.encoding, c.title, false))
                                  + Frame("TPE1", encoding + Encoded(c.encoding, c.artist, true))
                                  + Frame("COMM", encoding + QByteArray("eng") + Encoded(c.encoding, "Desc", true)
                                                      + Encoded(c.encoding, c.comment, false));
        TempFolder folder;
        const QString path = folder.Write("song.mp3", Tag(frames) + QByteArray(2000, '\x11'));

        TID3v2 tag;
        ASSERT_TRUE(tag.ReadFromFile(path));
        EXPECT_EQ(tag.Title(), c.title);
        EXPECT_EQ(tag.Artist(), c.artist);
        EXPECT_EQ(tag.Comment(), c.comment);

        // With translate=False mutagen reads the tag without converting it, so it must see version
        // 3 and the same three texts as TID3v2.
        const ToolValues mutagen = PythonValues(
            "from mutagen.id3 import ID3\n"
            "t = ID3(sys.argv[1], translate=False)\n"
            "print('version=%d' % t.version[1])\n"
            "print('TIT2=' + str(t['TIT2']))\n"
            "print('TPE1=' + str(t['TPE1']))\n"
            "print('COMM=' + str(t.getall('COMM')[0]))\n",
            {path});
        EXPECT_EQ(mutagen["version"], "3");
        EXPECT_EQ(mutagen["TIT2"], tag.Title());
        EXPECT_EQ(mutagen["TPE1"], tag.Artist());
        EXPECT_EQ(mutagen["COMM"], tag.Comment());
    }
}

// As a tagger stores a tag that would hold a false MPEG sync: a zero after every 0xFF that
// comes before a byte of 0xE0 or more, before a zero, or at the end.
QByteArray Unsynchronised(const QByteArray& bytes)
{
    QByteArray stored;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        stored += bytes[i];
        // The end-of-array test comes first, so bytes[i + 1] is read only when it exists. Example:
        // FF FE becomes FF 00 FE, and the FF 00 of a little-endian U+00FF becomes FF 00 00.
        const bool falseSync = i + 1 == bytes.size() || quint8(bytes[i + 1]) >= 0xE0 || bytes[i + 1] == '\0';
        if (quint8(bytes[i]) == 0xFF && falseSync)
            stored += '\0';
    }
    return stored;
}

// Unsynchronised tags, tags with an extended header and both: every text as mutagen reads it,
// frames after the UTF-16 title too.
TEST(Id3v2Read, UnsynchronisedTagsAndTagsWithAnExtendedHeaderAsMutagenReadsThem)
{
    constexpr quint8 unsynchronised = 0x80;
    constexpr quint8 extended = 0x40;
    // U+00FF in the title and comment is stored little-endian as FF 00, which unsynchronisation
    // also escapes.
    const QString title = u"Title \u00FFes \u0418\u0432\u0430\u0440"_qs;
    const QString artist = u"\u0418\u0432\u0430\u0440 \u0421\u0434\u043e\u0440\u0438\u043d"_qs;
    const QString comment = u"Hi \u00FF"_qs;
    const QByteArray frames = Frame("TIT2", '\x01' + Encoded(1, title, true))
                              + Frame("TPE1", '\x01' + Encoded(1, artist, false)) + Frame("TRCK", Text("4"))
                              + Frame("COMM", "\x01" "eng" + Encoded(1, "", true) + Encoded(1, comment, false));
    // Sized and flagged, padding size 0; with a CRC of the frames.
    const QByteArray shortExtended("\0\0\0\x06\0\0\0\0\0\0", 10);
    const QByteArray crcExtended("\0\0\0\x0A\x80\0\0\0\0\0\x12\x34\x56\x78", 14);
    // A frame long enough that its unsynchronisation crosses the pieces a reader takes, with a
    // 0xFF the last byte of the first 64 KiB of the tag's body.
    const QByteArray longFrame = Frame("PRIV", 'x' + QByteArray(70000, '\xFF'));
    const struct {
        const char* name;
        quint8 flags;
        QByteArray body;
    } cases[] = {
        {"unsynchronised", unsynchronised, Unsynchronised(frames)},
        {"unsynchronised, a long frame first", unsynchronised, Unsynchronised(longFrame + frames)},
        {"an extended header", extended, shortExtended + frames},
        {"an extended header with a CRC", extended, crcExtended + frames},
        {"both", unsynchronised | extended, Unsynchronised(crcExtended + longFrame + frames)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Unsynchronised puts a zero inside every FF FE byte order mark, so an unsynchronised body
        // must hold no whole mark while any other body still does; this checks that the flagged
        // cases really are unsynchronised.
        ASSERT_NE(c.body.contains("\xFF\xFE"), bool(c.flags & unsynchronised)) << "no mark left whole";
        TempFolder folder;
        const QString path = folder.Write("song.mp3", Tag(c.body, 3, -1, c.flags) + QByteArray(2000, '\x11'));

        TID3v2 tag;
        ASSERT_TRUE(tag.ReadFromFile(path));
        // The size counts the body as stored, with the zeros from unsynchronisation included, not
        // its decoded length.
        EXPECT_EQ(tag.Size(), 10 + c.body.size());
        EXPECT_EQ(tag.Title(), title);
        EXPECT_EQ(tag.Artist(), artist);
        EXPECT_EQ(tag.Track(), 4);
        EXPECT_EQ(tag.Comment(), comment);

        const ToolValues mutagen = PythonValues(
            "from mutagen.id3 import ID3\n"
            "t = ID3(sys.argv[1], translate=False)\n"
            "print('flags=%d' % t.f_unsynch)\n"
            "print('TIT2=' + str(t['TIT2']))\n"
            "print('TPE1=' + str(t['TPE1']))\n"
            "print('TRCK=' + str(t['TRCK']))\n"
            "print('COMM=' + str(t.getall('COMM')[0]))\n",
            {path});
        // mutagen must see the unsynchronisation flag set for the flagged cases and clear for the
        // others.
        EXPECT_EQ(mutagen["flags"], c.flags & unsynchronised ? "1" : "0");
        EXPECT_EQ(mutagen["TIT2"], tag.Title());
        EXPECT_EQ(mutagen["TPE1"], tag.Artist());
        EXPECT_EQ(mutagen["TRCK"], QString::number(tag.Track()));
        EXPECT_EQ(mutagen["COMM"], tag.Comment());
    }
}

// TagBytes writes a version 2.3 tag with no padding. The Latin title goes out as ISO-8859-1 with
// no terminator, so "Song" gives a body of 10 + 1 + 4 = 15 bytes. SetTitle trims the trailing
// blanks before storing.
TEST(Id3v2Write, TagBytes)
{
    TID3v2 song;
    song.SetTitle("Song   ");
    EXPECT_EQ(song.Title(), "Song");
    EXPECT_EQ(song.TagBytes(), QByteArray("ID3\x03\0\0\0\0\0\x0F" "TIT2\0\0\0\x05\0\0\0Song", 25));

    TID3v2 large;
    // 19989 characters plus 10 frame-header bytes and the encoding byte make a 20000-byte body,
    // whose syncsafe size is checked.
    large.SetTitle(QString(20000 - 11, u'x'));
    EXPECT_EQ(large.TagBytes().mid(6, 4), QByteArray("\0\x01\x1C\x20", 4));

    TID3v2 wide;
    wide.SetTitle(u"\u03A9"_qs);
    wide.SetComment(u"\u266B"_qs);
    // The Greek title and the music sign go out as UTF-16, each string with its own FF FE mark.
    // TIT2 is 1 + 2 + 2 = 5 bytes. COMM is 1 byte of encoding, 3 of language, 4 for the empty
    // terminated description and 4 for the text, 12 in all.
    EXPECT_EQ(wide.TagBytes().mid(10), QByteArray("TIT2\0\0\0\x05\0\0\x01\xFF\xFE\xA9\x03"
                                                  "COMM\0\0\0\x0C\0\0\x01" "eng\xFF\xFE\0\0\xFF\xFE\x6B\x26",
                                                  37));
}

// Fixture giving each test a real MP3 without a tag: one second of a 440 Hz stereo sine made by
// sox and encoded by lame at 128 kbit/s. m_audio keeps those bytes, which rebuilt files are
// compared against.
class Id3v2File : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString wav = m_folder.File("tone.wav");
        ASSERT_EQ(RunTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "1", "sine", "440"}).exitCode,
                  0);
        m_path = m_folder.File("song.mp3");
        ASSERT_EQ(RunTool("lame", {"--quiet", "-b", "128", wav, m_path}).exitCode, 0);
        m_audio = ReadFile(m_path);
        // Removing the WAV leaves song.mp3 alone in the folder, which the FolderEntries checks
        // rely on.
        QFile::remove(wav);
    }

    // Puts mutagen's tag with a picture in front of the audio.
    void TagWithMutagen()
    {
        // The tag holds a UTF-16 title and a 20000-byte picture. The old tag is therefore far
        // larger than any tag these tests write, and also larger than the 4096-byte limit used
        // below.
        const ToolRun run = RunPython(
            "import sys\n"
            "from mutagen.id3 import ID3, TIT2, APIC\n"
            "t = ID3()\n"
            "t.add(TIT2(encoding=1, text='Old title'))\n"
            "t.add(APIC(encoding=0, mime='image/png', type=3, desc='', data=b'\\x89PNG' * 5000))\n"
            "t.save(sys.argv[1], v2_version=3)\n",
            {m_path});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }

    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // show up.
    QStringList FolderEntries() const { return QDir(m_folder.Path()).entryList(QDir::Files | QDir::Hidden); }

    TempFolder m_folder;
    QString m_path;
    QByteArray m_audio;
};

TEST_F(Id3v2File, SavedTagReadsTheSameInEveryTool)
{
    TagWithMutagen();
    TID3v2 tag;
    tag.SetTitle(u"Tr\u00E8s \u266B"_qs);
    tag.SetArtist("The Artist");
    tag.SetAlbum("The Album");
    tag.SetTrack(7);
    tag.SetYear("2001");
    tag.SetGenre("Jazz");
    tag.SetComment("Hello");
    ASSERT_TRUE(tag.SaveToFile(m_path));
    // The saved file is exactly the new tag followed by the audio: mutagen's old tag, picture
    // included, is gone, and no padding is added.
    EXPECT_EQ(ReadFile(m_path), tag.TagBytes() + m_audio);

    TID3v2 back;
    EXPECT_TRUE(back.ReadFromFile(m_path));
    EXPECT_EQ(back.Title(), tag.Title());
    EXPECT_EQ(back.Comment(), "Hello");
    EXPECT_EQ(back.Track(), 7);

    // mutagen, ffprobe and mediainfo must each report every saved field; for version 2.3 mutagen
    // finds the year as TYER.
    const ToolValues mutagen = PythonValues(
        "from mutagen.id3 import ID3\n"
        "t = ID3(sys.argv[1], translate=False)\n"
        "print('version=%d' % t.version[1])\n"
        "for k in ('TIT2', 'TPE1', 'TALB', 'TRCK', 'TYER', 'TCON'):\n"
        "    print(k + '=' + str(t[k]))\n"
        "print('COMM=' + str(t.getall('COMM')[0]))\n",
        {m_path});
    EXPECT_EQ(mutagen["version"], "3");
    EXPECT_EQ(mutagen["TIT2"], tag.Title());
    EXPECT_EQ(mutagen["TPE1"], "The Artist");
    EXPECT_EQ(mutagen["TALB"], "The Album");
    EXPECT_EQ(mutagen["TRCK"], "7");
    EXPECT_EQ(mutagen["TYER"], "2001");
    EXPECT_EQ(mutagen["TCON"], "Jazz");
    EXPECT_EQ(mutagen["COMM"], "Hello");

    const ToolValues probe = FfprobeValues(m_path);
    EXPECT_EQ(probe["TAG:title"], tag.Title());
    EXPECT_EQ(probe["TAG:artist"], "The Artist");
    EXPECT_EQ(probe["TAG:album"], "The Album");
    EXPECT_EQ(probe["TAG:track"], "7");
    EXPECT_EQ(probe["TAG:date"], "2001");
    EXPECT_EQ(probe["TAG:genre"], "Jazz");
    EXPECT_EQ(probe["TAG:comment"], "Hello");

    const ToolValues info = MediainfoValues(m_path);
    EXPECT_EQ(info["General.Title"], tag.Title());
    EXPECT_EQ(info["General.Performer"], "The Artist");
    EXPECT_EQ(info["General.Album"], "The Album");
    EXPECT_EQ(info["General.Track_Position"], "7");
    EXPECT_EQ(info["General.Recorded_Date"], "2001");
    EXPECT_EQ(info["General.Genre"], "Jazz");
    EXPECT_EQ(info["General.Comment"], "Hello");
    // No temporary file is left after a successful save.
    EXPECT_EQ(FolderEntries(), QStringList{"song.mp3"});
}

TEST_F(Id3v2File, RemoveLeavesExactlyTheAudio)
{
    TID3v2 tag;
    // On an untagged file, RemoveFromFile reports false and leaves the bytes as they were.
    EXPECT_FALSE(tag.RemoveFromFile(m_path));
    EXPECT_EQ(ReadFile(m_path), m_audio);
    TagWithMutagen();
    EXPECT_TRUE(tag.RemoveFromFile(m_path));
    EXPECT_EQ(ReadFile(m_path), m_audio);
    // A missing file also gives false rather than an exception.
    EXPECT_FALSE(tag.RemoveFromFile(m_folder.File("missing.mp3")));
}

// Run by a user without privileges, whom a read-only file does refuse.
TEST_F(Id3v2File, AReadOnlyFileBecomesOwnerWritableAndKeepsItsOtherBits)
{
    // The song is copied into a folder the unprivileged user can use, handed to that user and made
    // read-only for everyone. The TAG_AS_USER program then saves the title Song to it as that
    // user.
    const UnprivilegedFolder folder;
    const QString song = folder.File(QStringLiteral("song.mp3"));
    ASSERT_TRUE(QFile::copy(m_path, song));
    ASSERT_TRUE(folder.GiveToUser(song));
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(song, readOnly));
    const QString program = folder.Install(QStringLiteral(TAG_AS_USER));
    ASSERT_FALSE(program.isEmpty());

    const ToolRun run = RunUnprivileged(program, {song, QStringLiteral("Song")});

    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The save is expected to add only the owner's write bit to the 0444 mode, giving 0644.
    EXPECT_EQ(UnixMode(song), 0644);
    TID3v2 tag;
    tag.SetTitle("Song");
    EXPECT_EQ(ReadFile(song), tag.TagBytes() + m_audio);
}

TEST_F(Id3v2File, AFailedRebuildLeavesTheOriginal)
{
    TagWithMutagen();
    const QByteArray original = ReadFile(m_path);
    // A file named like a backup of the song must survive, so the rebuild may neither use nor
    // remove that name.
    const QString userFile = m_folder.Write("song.mp3~", "the user's own file");
    TID3v2 tag;
    tag.SetTitle("Song");
    {
        // While the 4096-byte limit holds, no rebuilt file can be written, so both the save and
        // the removal must fail.
        const FileSizeLimit limit(4096);
        EXPECT_FALSE(tag.SaveToFile(m_path));
        EXPECT_FALSE(tag.RemoveFromFile(m_path));
    }
    EXPECT_EQ(ReadFile(m_path), original);
    EXPECT_EQ(ReadFile(userFile), "the user's own file");
    // Both the original and the user's file are unchanged, and no temporary file remains.
    EXPECT_EQ(FolderEntries(), (QStringList{"song.mp3", "song.mp3~"}));
    // A folder where the file should be cannot be rebuilt either.
    EXPECT_TRUE(QDir(m_folder.Path()).mkdir("folder.mp3"));
    // A save to a path that is a directory must fail.
    EXPECT_FALSE(tag.SaveToFile(m_folder.File("folder.mp3")));
}

// The disk fills in the last piece of the copy, which a buffered save would still hold when it
// renames its temporary over the song: 70,000 bytes behind the tag, full at 68,000.
TEST_F(Id3v2File, ADiskFullNearTheEndLeavesTheSongWhole)
{
    // The bytes i * 7 give varied content, and "MP3" at the start keeps the file from beginning
    // with ID3, so all of it counts as audio.
    QByteArray song(70000, '\0');
    for (int i = 0; i < song.size(); ++i)
        song[i] = char(i * 7);
    song.replace(0, 3, "MP3");
    ASSERT_TRUE(QFile::remove(m_path));
    m_folder.Write("song.mp3", song);
    TID3v2 tag;
    tag.SetTitle("Song");
    bool saved = true;
    {
        const FileSizeLimit fullDisk(68000);
        // The new file would be 25 + 70000 bytes, beyond the 68000-byte limit.
        saved = tag.SaveToFile(m_path);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(m_path), song);
    EXPECT_EQ(FolderEntries(), QStringList{"song.mp3"});
    // With room on the disk the same save goes through.
    ASSERT_TRUE(tag.SaveToFile(m_path));
    // With no old tag, the new tag goes in front of all 70000 bytes.
    EXPECT_EQ(ReadFile(m_path), tag.TagBytes() + song);
}

} // namespace
