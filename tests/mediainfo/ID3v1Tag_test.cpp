/*
 * Checks that two ID3v1 readers, TID3v1Tag and the Tmp3Tag component, parse the same 128-byte
 * block at the end of a stream into the same fields. Block builds that block after some filler
 * audio, ExpectRead feeds it to a reader through an in-memory QBuffer and compares the result with
 * an Expected record, and every case runs through both readers. Further tests check that a second
 * read clears the first tag, that a tag written by the mutagen Python library reads back, and that
 * Tmp3Tag throws on a file it cannot open.
 */
#include "cdengine/mp3Tag.h"
#include "mediainfo/ID3v1Tag.h"

#include "support/ExternalTools.h"
#include "support/TestSandbox.h"
#include "vcl/core/Exception.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Text longer than width is cut (the true argument) and shorter text is padded with pad, so every
// field has exactly its block width.
QByteArray Field(const QByteArray& text, int width, char pad)
{
    return text.leftJustified(width, pad, true);
}

QByteArray Block(const QByteArray& title, const QByteArray& comment, char byte125, char byte126, char genre,
                 char pad = ' ')
{
    return "TAG" + Field(title, 30, pad) + Field("Artist", 30, pad) + Field("Album", 30, pad) + Field("1999", 4, pad)
        + Field(comment, 28, pad) + byte125 + byte126 + genre;
}

// One case's expected reader state. v1Tag is true for plain ID3v1 and false for ID3v1.1, genreID
// is the raw genre byte, and genre is its name, empty where the cases give none.
struct Expected {
    bool present;
    bool v1Tag;
    QString title;
    QString comment;
    int track;
    int genreID;
    QString genre;
};

// Both readers of the block read the same values.
template <typename Reader> void ExpectRead(Reader& reader, const QByteArray& bytes, const Expected& expected)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The cases place the block in the last 128 bytes of the stream, whose whole size is passed
    // here.
    reader.ReadFromStream(buffer, buffer.size());
    EXPECT_EQ(reader.TagPresent(), expected.present);
    EXPECT_EQ(reader.Title(), expected.title);
    EXPECT_EQ(reader.Comment(), expected.comment);
    EXPECT_EQ(reader.Track(), expected.track);
    EXPECT_EQ(reader.Genre(), expected.genre);
    // Without a tag, only the fields above are checked, and the cases expect them empty or zero;
    // artist, album, year, genre ID and v1Tag go unchecked then.
    if (!expected.present)
        return;
    EXPECT_EQ(reader.v1Tag(), expected.v1Tag);
    EXPECT_EQ(reader.Artist(), "Artist");
    EXPECT_EQ(reader.Album(), "Album");
    EXPECT_EQ(reader.Year(), "1999");
    EXPECT_EQ(reader.GenreID(), expected.genreID);
}

// The cases cover ID3v1.1 and plain ID3v1, zero padding, trailing blanks and control characters
// trimmed from a title, ISO-8859-1 text, and genre bytes 148 and 255 that keep their ID but have
// no name. Two streams carry no block: one shorter than 128 bytes, and one whose last 128 bytes do
// not start with TAG.
TEST(Id3v1Block, BothReadersParseTheBlockAlike)
{
    const QByteArray audio(1000, 'a');
    const struct {
        const char* name;
        QByteArray bytes;
        Expected expected;
    } cases[] = {
        {"ID3v1.1 with a 28-character comment and track 7",
         audio + Block("Song", "c234567890123456789012345678", 0, 7, 17),
         {true, false, "Song", "c234567890123456789012345678", 7, 17, "Rock"}},
        {"ID3v1 whose comment fills 30 bytes", audio + Block("Song", "c234567890123456789012345678", '9', '0', 0),
         {true, true, "Song", "c23456789012345678901234567890", 0, 0, "Blues"}},
        {"title padded with zeros", audio + Block("Zeros", "", 0, 0, 13, '\0'), {true, true, "Zeros", "", 0, 13, "Pop"}},
        {"title padded with blanks and control characters", audio + Block("Song \t\r", "", 0, 1, 147),
         {true, false, "Song", "", 1, 147, "Synthpop"}},
        {"ISO-8859-1 texts", audio + Block("Caf\xE9 \xBD", "", 0, 0, 0), {true, true, u"Caf\u00E9 \u00BD"_qs, "", 0, 0,
                                                                            "Blues"}},
        {"genre 148", audio + Block("Song", "", 0, 0, char(148)), {true, true, "Song", "", 0, 148, ""}},
        {"genre 255", audio + Block("Song", "", 0, 0, char(255)), {true, true, "Song", "", 0, 255, ""}},
        {"a file of 100 bytes", QByteArray(100, 'T'), {false, true, "", "", 0, 0, ""}},
        {"no TAG", audio + QByteArray(128, 'x'), {false, true, "", "", 0, 0, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TID3v1Tag v1;
        ExpectRead(v1, c.bytes, c.expected);
        Tmp3Tag component;
        ExpectRead(component, c.bytes, c.expected);
        // Reading alone must not mark the component's tag as edited.
        EXPECT_FALSE(component.TagModified());
        if (!c.expected.present) {
            // With no tag, the component's genre ID is UnknownGenreID, not the zero that the cases
            // read as Blues.
            EXPECT_EQ(component.GenreID(), Tmp3Tag::UnknownGenreID);
        }
    }
}

TEST(Id3v1Block, ANewReadForgetsThePreviousTag)
{
    // Both arrays share the 500-byte filler; only the first ends with a block, whose byte126 of 3
    // makes it ID3v1.1.
    const QByteArray tagged = QByteArray(500, 'a') + Block("Song", "Note", 0, 3, 17);
    const QByteArray untagged(500, 'a');
    const Expected none{false, true, "", "", 0, 0, ""};
    TID3v1Tag v1;
    ExpectRead(v1, tagged, {true, false, "Song", "Note", 3, 17, "Rock"});
    ExpectRead(v1, untagged, none);
    Tmp3Tag component;
    ExpectRead(component, tagged, {true, false, "Song", "Note", 3, 17, "Rock"});
    // An unsaved edit made before the second read must be dropped together with the old tag, so
    // TagModified is false afterwards.
    component.SetTitle("Edited");
    ExpectRead(component, untagged, none);
    EXPECT_FALSE(component.TagModified());
}

TEST(Id3v1Block, ReadsWhatMutagenWrites)
{
    TempFolder folder;
    const QString path = folder.Write("song.mp3", QByteArray(2000, 'a'));
    // The script stores an ID3v2 and an ID3v1 tag (v1=2), then deletes only the ID3v2 one, leaving
    // the filler followed by mutagen's ID3v1 block.
    const ToolRun run = RunPython(
        "import sys\n"
        "from mutagen.id3 import ID3, TIT2, TPE1, TALB, TDRC, COMM, TRCK, TCON\n"
        "t = ID3()\n"
        "t.add(TIT2(encoding=0, text=u'Ca\\xe7\\xe3o do mar'))\n"
        "t.add(TPE1(encoding=0, text='An Artist'))\n"
        "t.add(TALB(encoding=0, text='An Album'))\n"
        "t.add(TDRC(encoding=0, text='2004'))\n"
        "t['COMM'] = COMM(encoding=0, lang='eng', desc='', text='A comment')\n"
        "t.add(TRCK(encoding=0, text='12'))\n"
        "t.add(TCON(encoding=0, text='Jazz'))\n"
        "t.save(sys.argv[1], v1=2)\n"
        "t.delete(sys.argv[1], delete_v1=False, delete_v2=True)\n",
        {path});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The file must still start with the filler, showing that no ID3v2 tag was left in front of
    // it.
    ASSERT_EQ(ReadFile(path).left(3), "aaa");
    Tmp3Tag component;
    component.ReadFromFile(path);
    TID3v1Tag v1;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    v1.ReadFromStream(file, file.size());
    const auto check = [](const auto& tag) {
        EXPECT_TRUE(tag.TagPresent());
        // Track 12 makes the block ID3v1.1, so v1Tag is false; the title's accented letters come
        // through as ISO-8859-1.
        EXPECT_FALSE(tag.v1Tag());
        EXPECT_EQ(tag.Title(), u"Ca\u00E7\u00E3o do mar"_qs);
        EXPECT_EQ(tag.Artist(), "An Artist");
        EXPECT_EQ(tag.Album(), "An Album");
        EXPECT_EQ(tag.Year(), "2004");
        EXPECT_EQ(tag.Comment(), "A comment");
        EXPECT_EQ(tag.Track(), 12);
        EXPECT_EQ(tag.Genre(), "Jazz");
    };
    check(component);
    check(v1);
}

TEST(Id3v1Block, Mp3TagRaisesForAFileItCannotOpen)
{
    TempFolder folder;
    Tmp3Tag component;
    // A path that does not exist makes ReadFromFile throw EFOpenError rather than return.
    EXPECT_THROW(component.ReadFromFile(folder.File("missing.mp3")), EFOpenError);
}

} // namespace
