/*
 * Checks the file-association helpers and the tray-icon quadrant picker through examples.
 * BuildAssociationEntries is checked by its exact comma-text line and by reading that line back
 * with SetCommaText. NormalizedExtension is checked against a table of typed text and the
 * extension kept. WriteAssociations and ReadAssociations are checked by a round trip, a
 * hand-edited file and a missing file. TrayQuadrantImage is checked with points in and around a
 * 22-pixel icon.
 */
#include "player/Associations.h"
#include "player/TrayQuadrant.h"

#include "platform/desktop/ShellCommandInterface.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

namespace {

// Keeps the given order, which the expected entries and file contents depend on.
std::unique_ptr<TStringList> Lines(const QStringList& lines)
{
    auto list = std::make_unique<TStringList>();
    for (const QString& line : lines)
        list->Add(line);
    return list;
}

TEST(AssociationEntries, OneCommaTextLinePerExtensionWithBothVerbs)
{
    const auto entries = BuildAssociationEntries(*Lines({"mp3", "ogg"}));
    ASSERT_EQ(entries->Count(), 2);
    // Items holding spaces or quotes are wrapped in double quotes with the inner quotes doubled,
    // as the readback at items[5] shows.
    EXPECT_EQ((*entries)[0].toStdString(), "Name=Pollwick.audio.mp3,\"Desc=mp3 audio file\",Exts=mp3,Owns=True,Icon=0,"
                                           "\"cmds=\"\"Enqueue in Pollwick\"\",\",\"cmds=Open,\"");
    // The component reads the items back as written.
    TStringList items;
    items.SetCommaText((*entries)[1]);
    EXPECT_EQ(items.Values("Name"), "Pollwick.audio.ogg");
    EXPECT_EQ(items.Values("Desc"), "ogg audio file");
    EXPECT_EQ(items.Values("Exts"), "ogg");
    // Items 5 and 6 share the key cmds, so Values cannot tell them apart and they are reached by
    // index.
    EXPECT_EQ(items[5].toStdString(), "cmds=\"Enqueue in Pollwick\",");
    EXPECT_EQ(items[6].toStdString(), "cmds=Open,");
}

struct ExtensionCase {
    const char* typed;
    const char* kept; // empty: refused
};

class ExtensionRule : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionRule, KeepsPlainExtensionsOnly)
{
    EXPECT_EQ(TShellCommandInterface::NormalizedExtension(QString::fromUtf8(GetParam().typed)),
              QString::fromUtf8(GetParam().kept));
}

// Fifteen characters are kept and sixteen refused. Surrounding spaces and one leading dot are
// dropped and letter case is kept. Separators, line breaks, inner spaces, quotes, path parts and
// non-ASCII text are refused.
INSTANTIATE_TEST_SUITE_P(
    Typed, ExtensionRule,
    ::testing::Values(ExtensionCase{"mp3", "mp3"}, ExtensionCase{" .OGG ", "OGG"}, ExtensionCase{"c++", "c++"},
                      ExtensionCase{"a_b-c", "a_b-c"}, ExtensionCase{"123456789012345", "123456789012345"},
                      ExtensionCase{"1234567890123456", ""}, ExtensionCase{"", ""}, ExtensionCase{".", ""},
                      ExtensionCase{"..mp3", ""}, ExtensionCase{"mp3;x", ""}, ExtensionCase{"mp3\nExec=x", ""},
                      ExtensionCase{"m p3", ""}, ExtensionCase{"../x", ""}, ExtensionCase{"mp3\"", ""},
                      ExtensionCase{"è", ""}));

TEST(AssociationsFile, WrittenOneALineWithCrLfAndReadBackWithoutBadLines)
{
    const TempFolder temp;
    const QString path = temp.File("Associations.cfg");
    WriteAssociations(path, *Lines({"mp3", "ogg"}));
    EXPECT_EQ(ReadFile(path), QByteArray("mp3\r\nogg\r\n"));
    EXPECT_EQ(ReadAssociations(path)->ToStringList(), (QStringList{"mp3", "ogg"}));

    // A hand-edited file cannot bring lines into the desktop's files.
    temp.Write("Edited.cfg", "mp3\n\nExec=evil\n.flac\nwav\n");
    // The blank line and the Exec line are dropped, and .flac loses its leading dot.
    EXPECT_EQ(ReadAssociations(temp.File("Edited.cfg"))->ToStringList(), (QStringList{"mp3", "flac", "wav"}));
    // A missing file gives an empty list, not an error.
    EXPECT_EQ(ReadAssociations(temp.File("Absent.cfg"))->Count(), 0);

    // An empty list writes an empty file.
    WriteAssociations(path, TStringList());
    EXPECT_TRUE(ReadFile(path).isEmpty());
}

struct QuadrantCase {
    const char* name;
    QPoint point;
    bool playing;
    TTrayImage image;
};

class TrayQuadrant : public ::testing::TestWithParam<QuadrantCase> {};

TEST_P(TrayQuadrant, PicksTheQuarterOfTheIconUnderThePoint)
{
    // A 22-pixel icon at (100, 4), as trays give it.
    EXPECT_EQ(TrayQuadrantImage(QRect(100, 4, 22, 22), GetParam().point, GetParam().playing), GetParam().image);
}

// The lambda names each generated test after the case's name field.
INSTANTIATE_TEST_SUITE_P(
    Points, TrayQuadrant,
    ::testing::Values(QuadrantCase{"TopLeftStops", {100, 4}, false, tiStop},
                      QuadrantCase{"TopRightPlays", {121, 14}, false, tiPlay},
                      QuadrantCase{"TopRightPausesWhilePlaying", {111, 4}, true, tiPause},
                      QuadrantCase{"BottomLeftStepsBack", {110, 15}, true, tiPrevious},
                      QuadrantCase{"BottomRightStepsOn", {121, 25}, false, tiNext},
                      QuadrantCase{"OutsideIsPlain", {122, 10}, false, tiPlain},
                      QuadrantCase{"AboveIsPlain", {105, 3}, true, tiPlain}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
