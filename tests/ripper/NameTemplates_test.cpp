/*
 * Checks how track and disc values fill name templates. A token in square brackets is replaced by
 * the value of the matching NAME=value line, and the result is cleaned into one file name or into
 * folder names joined by slashes. Each table row loads its lines into a TStringList, calls the
 * function under test and prints the row's label on a mismatch. File and folder names differ in
 * where blanks are trimmed and in whether a backslash from the template becomes a separator.
 * IsInsideFolder is checked on plain paths.
 */
#include "ripper/NameTemplates.h"

#include "vcl/core/StringList.h"

#include <gtest/gtest.h>

namespace {

// One row of a table: the label printed when the row fails, the template, the NAME=value lines the
// lookup reads, and the name expected.
struct TemplateCase {
    const char* what;
    QString nameTemplate;
    QStringList values;
    QString expected;
};

// Runs every row through name, which is FileNameFromTemplate or FolderNameFromTemplate; the rows'
// lines are copied into a TStringList because both functions take a TStrings.
void ExpectNames(const std::vector<TemplateCase>& cases, QString (*name)(const QString&, const TStrings&))
{
    for (const TemplateCase& c : cases) {
        TStringList values;
        values.AddStrings(c.values);
        EXPECT_EQ(name(c.nameTemplate, values), c.expected) << c.what;
    }
}

const QStringList kIntro = {QStringLiteral("TRACKNUMBER=1"), QStringLiteral("TRACKTITLE=Intro")};

// Track 1 with the given title, for rows about how a title is cleaned.
QStringList WithTitle(const QString& title)
{
    return {QStringLiteral("TRACKNUMBER=1"), QStringLiteral("TRACKTITLE=") + title};
}

// Disc lines for artist and album; an empty argument still writes the line, with an empty value.
QStringList Disc(const QString& artist, const QString& album)
{
    return {QStringLiteral("CDARTIST=") + artist, QStringLiteral("CDTITLE=") + album};
}

TEST(NameTemplates, VariablesInTheirOrder)
{
    // The token names come back in this order, and a template must use them in exactly this case,
    // as the row with [tracknumber] in the FileNames test shows.
    EXPECT_EQ(TemplateVariables(), QStringList({QStringLiteral("TrackNumber"), QStringLiteral("TrackTitle"),
                                                QStringLiteral("CdArtist"), QStringLiteral("CdTitle"),
                                                QStringLiteral("CdGenre"), QStringLiteral("CdYear")}));
}

TEST(NameTemplates, FileNames)
{
    // A token whose line is missing, or whose case differs, stays as typed. Characters such as / :
    // ? go, so "AC/DC: Live?" becomes "ACDC Live". A value that holds a token is not expanded
    // again. Leading dots and blanks go: "../. .profile" loses its slash, then its leading dots
    // and blank, leaving "profile", and ".." leaves nothing. Dots after "1. " are not leading, so
    // they stay. A trailing blank stays. An escape sequence is removed together with its
    // parameters, leaving "Red Song".
    ExpectNames(
        {
            {"number not padded", QStringLiteral("[TrackNumber]. [TrackTitle]"), kIntro, QStringLiteral("1. Intro")},
            {"every variable",
             QStringLiteral("[CdYear] [CdGenre] [CdArtist] [CdTitle] [TrackNumber] [TrackTitle]"),
             kIntro + Disc(QStringLiteral("Band"), QStringLiteral("Album"))
                 + QStringList{QStringLiteral("CDGENRE=Rock"), QStringLiteral("CDYEAR=1999")},
             QStringLiteral("1999 Rock Band Album 1 Intro")},
            {"line names in any case", QStringLiteral("[TrackTitle]"), {QStringLiteral("tracktitle=Intro")},
             QStringLiteral("Intro")},
            {"token in other case stays", QStringLiteral("[tracknumber]. [TrackTitle]"), kIntro,
             QStringLiteral("[tracknumber]. Intro")},
            {"unknown token and missing line stay", QStringLiteral("[Comment] [CdArtist]"), kIntro,
             QStringLiteral("[Comment] [CdArtist]")},
            {"forbidden characters removed", QStringLiteral("[TrackNumber]. [TrackTitle]"),
             WithTitle(QStringLiteral("AC/DC: Live?")), QStringLiteral("1. ACDC Live")},
            {"a title holding its own token is inserted once", QStringLiteral("[TrackTitle]"),
             WithTitle(QStringLiteral("[TrackTitle] again")), QStringLiteral("[TrackTitle] again")},
            {"leading blanks go, trailing stay", QStringLiteral("  [TrackTitle] "), kIntro, QStringLiteral("Intro ")},
            {"a title climbing folders", QStringLiteral("[TrackNumber]. [TrackTitle]"),
             WithTitle(QStringLiteral("..\\../etc/passwd")), QStringLiteral("1. ....etcpasswd")},
            {"a title of dots only", QStringLiteral("[TrackTitle]"), WithTitle(QStringLiteral("..")), QString()},
            {"line breaks never reach a name", QStringLiteral("[TrackTitle]"),
             WithTitle(QStringLiteral("One\r\nTwo\tThree")), QStringLiteral("OneTwoThree")},
            {"never hidden", QStringLiteral("[TrackTitle]"), WithTitle(QStringLiteral("../. .profile")),
             QStringLiteral("profile")},
            {"an escape sequence goes whole", QStringLiteral("[TrackTitle]"),
             WithTitle(QStringLiteral("\x1B[1;31mRed\x1B[0m \x1B]0;title\x07Song\x1B(B\u009B2J")),
             QStringLiteral("Red Song")},
        },
        &FileNameFromTemplate);
}

TEST(NameTemplates, FolderNames)
{
    // Every folder row uses one disc, Band and Album, unless it builds its own.
    const QStringList band = Disc(QStringLiteral("Band"), QStringLiteral("Album"));
    ExpectNames(
        {
            {"default template", QStringLiteral("[CdArtist] - [CdTitle]"), band, QStringLiteral("Band - Album")},
            {"before a lookup the tokens stay", QStringLiteral("[CdArtist] - [CdTitle]"), kIntro,
             QStringLiteral("[CdArtist] - [CdTitle]")},
            {"the template's backslash nests folders", QStringLiteral("[CdArtist]\\[CdTitle]"), band,
             QStringLiteral("Band/Album")},
            {"blanks trimmed at both ends", QStringLiteral("  [CdArtist] "), band, QStringLiteral("Band")},
            {"forbidden characters removed", QStringLiteral("[CdArtist]"), Disc(QStringLiteral("AC/DC: \"Live\"?"), {}),
             QStringLiteral("ACDC Live")},
            {"a value's backslash nests nothing", QStringLiteral("[CdArtist]\\[CdTitle]"),
             Disc(QStringLiteral("Up\\Down"), QStringLiteral("Album")), QStringLiteral("UpDown/Album")},
            {"a value of .. is no folder", QStringLiteral("[CdArtist]\\[CdTitle]"),
             Disc(QStringLiteral(".."), QStringLiteral("Album")), QStringLiteral("Album")},
            {"a value of ..\\ is no folder", QStringLiteral("[CdArtist]\\[CdTitle]"),
             Disc(QStringLiteral("..\\"), QStringLiteral("../..")), QString()},
            {"never hidden", QStringLiteral("[CdArtist] - [CdTitle]"),
             Disc(QStringLiteral("../../etc/Art/ist"), QStringLiteral("Album")), QStringLiteral("etcArtist - Album")},
            {"no hidden folder inside either", QStringLiteral("[CdArtist]\\.[CdTitle]"), band,
             QStringLiteral("Band/Album")},
            {"an escape sequence goes whole", QStringLiteral("[CdArtist]"),
             Disc(QStringLiteral("\x1B[31mBand\x1B[m"), {}), QStringLiteral("Band")},
            {"no empty or dot segments", QStringLiteral("\\.\\[CdArtist]\\\\..\\"), band, QStringLiteral("Band")},
            {"an empty template names no folder", QString(), band, QString()},
            {"line breaks never reach a name", QStringLiteral("[CdTitle]"), Disc({}, QStringLiteral("A\nB")),
             QStringLiteral("AB")},
        },
        &FolderNameFromTemplate);
}

// Each folder segment is cut on its own. The artist is 300 characters of three bytes each; it
// keeps 85 of them, which is 255 bytes. The album after the separator is left whole.
TEST(NameTemplates, EveryFolderOfATemplateIsCutToFit)
{
    TStringList values;
    values.AddStrings(Disc(QString(300, QChar(0x97F3)), QStringLiteral("Album")));
    EXPECT_EQ(FolderNameFromTemplate(QStringLiteral("[CdArtist]\\[CdTitle]"), values),
              QString(85, QChar(0x97F3)) + QStringLiteral("/Album"));
}

TEST(NameTemplates, InsideFolder)
{
    // A folder with or without a trailing slash gives the same answer. A path climbing out with
    // .., a sibling that only shares the prefix, and the folder itself are outside. A name made
    // only of dots is inside.
    const struct {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"/music/Band/1. Intro.WAV", "/music", true},
        {"/music/Band/1. Intro.WAV", "/music/", true},
        {"/music/../etc/passwd", "/music", false},
        {"/musicians/x.WAV", "/music", false},
        {"/music", "/music", false},
        {"/music/....WAV", "/music", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInsideFolder(QLatin1String(c.path), QLatin1String(c.folder)), c.inside) << c.path;
}

} // namespace
