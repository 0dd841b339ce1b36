/*
 * Tests Tmp3Tag, which holds the fields of an ID3v1 tag. Save packs the fields into a 128-byte
 * block, and SaveToFile writes that block onto the end of a file, replacing a block the file
 * already ends with. Written files are checked by having mutagen parse their last 128 bytes, so an
 * independent reader must accept the block. Other tests inspect the packed bytes directly and
 * check the choice of v1.0 or v1.1 by track number, genre lookup by name and number, the modified
 * flag, and the errors raised when opening or writing fails.
 */
#include "cdengine/mp3Tag.h"

#include "support/ExternalTools.h"
#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"
#include "vcl/core/Exception.h"

#include <QFile>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The ID3v1 fields as mutagen reads them from the file's last 128 bytes.
QMap<QString, QString> ReadId3v1(const QString& path)
{
    // Prints one "key=value" line per frame, with the key cut to four characters so comment keys
    // reduce to "COMM", and the text escaped so that no value can span lines.
    const ToolRun run = RunPython(QStringLiteral(
        "import sys\n"
        "from mutagen.id3 import ParseID3v1\n"
        "data = open(sys.argv[1], 'rb').read()[-128:]\n"
        "for key, frame in sorted((ParseID3v1(data) or {}).items()):\n"
        "    print(key[:4] + '=' + str(frame.text[0]).encode('unicode_escape').decode())\n"),
        {path});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QMap<QString, QString> fields;
    // section from field 1 to the end keeps any later "=" inside the value, so only the first one
    // splits.
    for (const QString& line : run.output.split(u'\n', Qt::SkipEmptyParts))
        fields.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    return fields;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// SetGenre takes a name; "rock" is stored as genre number 17, which the checks below expect
// mutagen to report as TCON "17".
void Fill(Tmp3Tag& tag, int track)
{
    tag.SetTitle(QStringLiteral("Title"));
    tag.SetArtist(QStringLiteral("Artist"));
    tag.SetAlbum(QStringLiteral("Album"));
    tag.SetYear(QStringLiteral("1999"));
    tag.SetComment(QStringLiteral("Comment"));
    tag.SetTrack(track);
    tag.SetGenre(QStringLiteral("rock"));
}

TEST(Mp3TagFile, AppendsOrOverwritesInPlace)
{
    // An old block, "TAG" followed by 125 bytes, 128 in all, which the save must overwrite rather
    // than follow with a second block.
    const QByteArray oldTag = "TAG" + QByteArray(125, 'x');
    // keptPrefix is how many leading bytes must survive unchanged; a file shorter than a tag, or
    // an empty one, simply gets the block appended.
    const struct {
        const char* name;
        QByteArray content;
        qsizetype keptPrefix;
    } cases[] = {
        {"untagged", QByteArray(1000, 'a'), 1000},
        {"tagged", QByteArray(1000, 'a') + oldTag, 1000},
        {"shorter than a tag", QByteArray(50, 'a'), 50},
        {"empty", QByteArray(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString path = folder.Write(QStringLiteral("song.mp3"), c.content);
        Tmp3Tag tag;
        Fill(tag, 5);
        tag.SaveToFile(path);
        QByteArray written = ReadAll(path);
        EXPECT_EQ(written.size(), c.keptPrefix + Tmp3Tag::TagSize);
        EXPECT_EQ(written.left(c.keptPrefix), c.content.left(c.keptPrefix));
        const QMap<QString, QString> fields = ReadId3v1(path);
        EXPECT_EQ(fields.value("TIT2"), "Title");
        EXPECT_EQ(fields.value("TPE1"), "Artist");
        EXPECT_EQ(fields.value("TALB"), "Album");
        EXPECT_EQ(fields.value("TDRC"), "1999");
        EXPECT_EQ(fields.value("COMM"), "Comment");
        EXPECT_EQ(fields.value("TRCK"), "5");
        EXPECT_EQ(fields.value("TCON"), "17");

        // Saving again replaces the block it wrote.
        tag.SetTitle(QStringLiteral("Second"));
        tag.SaveToFile(path);
        // The size is unchanged because the second save found its own block at the end and
        // overwrote it.
        EXPECT_EQ(ReadAll(path).size(), written.size());
        EXPECT_EQ(ReadId3v1(path).value("TIT2"), "Second");
    }
}

TEST(Mp3TagFile, MissingFileRaisesAndCreatesNothing)
{
    TempFolder folder;
    const QString path = folder.File(QStringLiteral("missing.mp3"));
    Tmp3Tag tag;
    // Both ways name the file and the system's reason.
    const QString message = QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(path);
    // The loop runs both file operations and expects each to fail opening with the same exception
    // and message.
    for (const auto& use : {std::function<void()>([&] { tag.SaveToFile(path); }),
                            std::function<void()>([&] { tag.ReadFromFile(path); })}) {
        try {
            use();
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& error) {
            EXPECT_EQ(error.Message(), message);
        }
    }
    // Neither call may create the missing file.
    EXPECT_FALSE(QFile::exists(path));
}

// A disk that fills within the block: the song keeps its bytes, and the next save once there
// is room writes one whole block behind them.
TEST(Mp3TagFile, AFailedTagSaveLeavesTheSongAsItWas)
{
    const QByteArray song(1000, 'a');
    // Room for 0, 50 or 127 of the 128 bytes, so every write falls short.
    for (const qint64 room : {0, 50, 127}) {
        SCOPED_TRACE(room);
        TempFolder folder;
        const QString path = folder.Write(QStringLiteral("song.mp3"), song);
        Tmp3Tag tag;
        Fill(tag, 5);
        try {
            // The limit lives only inside the try block, so it is lifted during unwinding before
            // the catch runs, and the later save has room.
            const FileSizeLimit fullDisk(rlim_t(song.size() + room));
            tag.SaveToFile(path);
            ADD_FAILURE() << "no error";
        } catch (const EWriteError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Cannot write file \"%1\". File too large").arg(path));
        }
        // The song must be byte for byte as before, with no part of the block left behind.
        EXPECT_EQ(ReadAll(path), song);

        tag.SaveToFile(path);
        EXPECT_EQ(ReadAll(path).size(), song.size() + Tmp3Tag::TagSize);
        EXPECT_EQ(ReadId3v1(path).value("TIT2"), "Title");
    }
}

TEST(Mp3TagBlock, TrackChoosesTheVersion)
{
    // Thirty characters, more than the 28 bytes a v1.1 block leaves for the comment.
    const QString comment = QString(30, u'c');
    const struct {
        int track;
        bool v1;
        QByteArray tail; // bytes 97 to 127
    } cases[] = {
        {5, false, QByteArray(28, 'c') + '\0' + '\5' + '\x0d'},
        {0, true, QByteArray(30, 'c') + '\x0d'},
    };
    // Track 5 makes a v1.1 block: the comment is cut to 28 bytes, followed by a zero byte and the
    // track number. Track 0 gives v1.0 with all 30 comment bytes. Both blocks end with genre 13 at
    // byte 127, and the comment starts at 97 = 3 + 3 × 30 + 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.track);
        Tmp3Tag tag;
        // Setting 7 first shows that a later 0 switches back to v1.0 instead of keeping the
        // version already chosen.
        tag.SetTrack(7);
        tag.SetTrack(c.track);
        EXPECT_EQ(tag.v1Tag(), c.v1);
        tag.SetComment(comment);
        // Comment() itself already returns the cut text, not only the packed bytes.
        EXPECT_EQ(tag.Comment().size(), c.v1 ? 30 : 28);
        tag.SetGenreID(13);
        char block[Tmp3Tag::TagSize];
        tag.Save(block, Tmp3Tag::TagSize);
        EXPECT_EQ(QByteArray(block + 97, 31), c.tail);
    }
}

TEST(Mp3TagBlock, TextsAreLatin1CutAndPaddedWithBlanks)
{
    Tmp3Tag tag;
    tag.SetTitle(QString(40, u't'));
    // Texts longer than their 30-byte field are cut when set.
    EXPECT_EQ(tag.Title(), QString(30, u't'));
    tag.SetYear(QStringLiteral("199"));
    tag.SetArtist(QStringLiteral("Café Ünïcode"));
    // Characters ISO-8859-1 cannot hold become one "?" each, also outside the basic plane.
    tag.SetAlbum(QStringLiteral("日本 \U0001F3B5!"));
    char block[Tmp3Tag::TagSize];
    tag.Save(block, Tmp3Tag::TagSize);
    const QByteArray bytes(block, Tmp3Tag::TagSize);
    EXPECT_EQ(bytes.left(3), "TAG");
    EXPECT_EQ(bytes.mid(3, 30), QByteArray(30, 't'));
    // The artist field starts at 33: é, Ü and ï take one Latin-1 byte each, 12 bytes in all,
    // followed by 18 blanks to fill 30.
    EXPECT_EQ(bytes.mid(33, 30), QByteArray("Caf\xE9 \xDCn\xEF" "code") + QByteArray(18, ' '));
    // The two characters before the blank give two "?" marks, and the note, a surrogate pair in
    // UTF-16, gives only one.
    EXPECT_EQ(bytes.mid(63, 30), QByteArray("?? ?!") + QByteArray(25, ' '));
    // The year field is four bytes at 93, so "199" gets one trailing blank.
    EXPECT_EQ(bytes.mid(93, 4), "199 ");
}

TEST(Mp3TagBlock, SmallBufferRaises)
{
    Tmp3Tag tag;
    char block[127];
    try {
        // One byte short of a whole block.
        tag.Save(block, sizeof block);
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "TID3v1Tag.Save: Buffer too small");
    }
}

TEST(Mp3TagGenres, ByNameAndByNumber)
{
    Tmp3Tag tag;
    // A new tag starts at genre 0.
    EXPECT_EQ(tag.GenreID(), 0);
    EXPECT_EQ(tag.Genre(), "Blues");
    const struct {
        QString name;
        int id;
        quint8 byte;
    } byName[] = {{"rock", 17, 17}, {"SYNTHPOP", 147, 147}, {"No Such Genre", -1, 255}};
    // Names match regardless of case, so "SYNTHPOP" finds 147; Genre() gives back the name as it
    // was set, and an unknown name leaves the number at -1, packed as byte 255.
    for (const auto& c : byName) {
        SCOPED_TRACE(c.name.toStdString());
        tag.SetGenre(c.name);
        EXPECT_EQ(tag.GenreID(), c.id);
        EXPECT_EQ(tag.Genre(), c.name);
        char block[Tmp3Tag::TagSize];
        tag.Save(block, Tmp3Tag::TagSize);
        EXPECT_EQ(quint8(block[127]), c.byte);
    }
    const struct {
        int id;
        QString name;
    } byNumber[] = {{81, "Folk/Rock"}, {123, "Acapella"}, {136, "Christian Gangs"}, {140, "Contemporary Ch?"},
                    {141, "Cristian Rock"}, {148, ""}, {0, "Blues"}};
    // The expected names are the tag's table entries as stored; 148 is accepted but has an empty
    // name, while 149 and -1 throw below.
    for (const auto& c : byNumber) {
        tag.SetGenreID(c.id);
        EXPECT_EQ(tag.Genre(), c.name) << c.id;
    }
    EXPECT_EQ(tag.Genres().Count(), Tmp3Tag::GenreCount);
    EXPECT_THROW(tag.SetGenreID(149), Exception);
    EXPECT_THROW(tag.SetGenreID(-1), Exception);
    // The refused numbers leave the last accepted one, 0, in place.
    EXPECT_EQ(tag.GenreID(), 0);
}

TEST(Mp3TagState, SettersMarkChangesAndSavingClearsThem)
{
    Tmp3Tag tag;
    EXPECT_FALSE(tag.TagModified());
    EXPECT_FALSE(tag.TagPresent());
    EXPECT_FALSE(tag.v1Tag());
    // Setting a field to the value it already holds does not mark the tag modified.
    tag.SetTitle(QString());
    tag.SetTrack(0);
    EXPECT_FALSE(tag.TagModified());
    tag.SetTitle(QStringLiteral("x"));
    EXPECT_TRUE(tag.TagModified());
    char block[Tmp3Tag::TagSize];
    tag.Save(block, Tmp3Tag::TagSize);
    // Packing a block clears the flag just as writing a file does.
    EXPECT_FALSE(tag.TagModified());
    // Switching the version counts as a change.
    tag.SetV1Tag(true);
    EXPECT_TRUE(tag.TagModified());
}

} // namespace
