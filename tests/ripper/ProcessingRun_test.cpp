/*
 * Checks the steps of a processing run, from the track list to the files it writes. BuildFileList
 * gives one target per track, with NotSelectedTarget for any unchecked track, and touches no disk.
 * CreateTargetFolders then makes the folders of those targets and throws when one cannot be made.
 * CheckTargets reports targets without a name, targets that coincide and files already there, and
 * MakeProcessingRun copies everything into a run. TargetFolder turns the typed destination into an
 * absolute folder.
 */
#include "ripper/ProcessingRun.h"

#include "ripper/TrackList.h"
#include "support/TestSandbox.h"
#include "vcl/core/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Default templates: files named like "1. Song 1" inside a folder named "Band - Album".
const QString kFileTemplate = QStringLiteral("[TrackNumber]. [TrackTitle]");
const QString kFolderTemplate = QStringLiteral("[CdArtist] - [CdTitle]");

class ProcessingRunTest : public ::testing::Test {
protected:
    ProcessingRunTest()
    {
        // Tracks 1 to 3, titled Song 1 to Song 3, all by Band on Album.
        for (int track = 1; track <= 3; ++track)
            m_tracks.AddTrack(QStringLiteral("Song %1").arg(track),
                              {QStringLiteral("TRACKNUMBER=%1").arg(track), QStringLiteral("TRACKTITLE=Song %1").arg(track),
                               QStringLiteral("CDARTIST=Band"), QStringLiteral("CDTITLE=Album")});
    }

    // The temporary folder as destination, the default file template, the given folder template,
    // and WAV as the extension each target takes.
    TTargetNaming Naming(const QString& folderTemplate = kFolderTemplate) const
    {
        return {m_folder.Path(), kFileTemplate, folderTemplate, QStringLiteral("WAV")};
    }

    // The absolute path of relative inside the temporary folder, used to spell out the expected
    // targets.
    QString InFolder(const QString& relative) const { return m_folder.Path() + QLatin1Char('/') + relative; }

    TempFolder m_folder;
    TTrackList m_tracks;
};

TEST_F(ProcessingRunTest, CheckedTracksGetTargetsTheOthersAreNotSelectedAndOnlyTheStartMakesFolders)
{
    const QStringList targets = BuildFileList(m_tracks, {true, false, true}, Naming());
    EXPECT_EQ(targets, QStringList({InFolder(QStringLiteral("Band - Album/1. Song 1.WAV")), NotSelectedTarget,
                                    InFolder(QStringLiteral("Band - Album/3. Song 3.WAV"))}));
    // Building the list made no folder; only CreateTargetFolders, called next, does.
    EXPECT_TRUE(QDir(m_folder.Path()).isEmpty());
    CreateTargetFolders(targets);
    EXPECT_TRUE(QFileInfo(InFolder(QStringLiteral("Band - Album"))).isDir());
}

TEST_F(ProcessingRunTest, WithoutCheckedTracksNoFolderIsMade)
{
    // An empty checked list leaves every track unchecked, and a list holding only
    // NotSelectedTarget makes no folder.
    const QStringList targets = BuildFileList(m_tracks, {}, Naming());
    EXPECT_EQ(targets, QStringList(3, NotSelectedTarget));
    CreateTargetFolders(targets);
    EXPECT_TRUE(QDir(m_folder.Path()).isEmpty());
}

TEST_F(ProcessingRunTest, FolderTemplatesNestOrNameNoFolder)
{
    // With only the first box given, tracks 2 and 3 count as unchecked. The template's backslash
    // makes Band/Album two nested folders, and both are created.
    const QStringList nested = BuildFileList(m_tracks, {true}, Naming(QStringLiteral("[CdArtist]\\[CdTitle]")));
    EXPECT_EQ(nested.first(), InFolder(QStringLiteral("Band/Album/1. Song 1.WAV")));
    CreateTargetFolders(nested);
    EXPECT_TRUE(QFileInfo(InFolder(QStringLiteral("Band/Album"))).isDir());
    // An empty folder template puts the file straight into the destination.
    EXPECT_EQ(BuildFileList(m_tracks, {true}, Naming(QString())).first(), InFolder(QStringLiteral("1. Song 1.WAV")));
}

TEST_F(ProcessingRunTest, ValuesFromOutsideStayInsideTheTargetFolder)
{
    // The values are changed in place through this pointer, so the next BuildFileList sees them.
    TStringList* values = m_tracks.ValueList(0);
    values->SetValues(QStringLiteral("CDARTIST"), QStringLiteral(".."));
    values->SetValues(QStringLiteral("CDTITLE"), QStringLiteral("..\\..\\"));
    values->SetValues(QStringLiteral("TRACKTITLE"), QStringLiteral("../../outside"));
    // Both folder values clean to nothing, so no folder is added. The title loses its slashes but
    // keeps its dots, since after "1. " they are not leading.
    const QString target = BuildFileList(m_tracks, {true}, Naming(QStringLiteral("[CdArtist]\\[CdTitle]"))).first();
    EXPECT_EQ(target, InFolder(QStringLiteral("1. ....outside.WAV")));
}

TEST_F(ProcessingRunTest, LongTitlesGiveNamesTheFileSystemTakes)
{
    // Both cuts follow from bytes. The folder keeps 85 characters, 255 bytes. The file name "1. "
    // plus 82 characters plus ".WAV" is 3 + 246 + 4 = 253 bytes, and an 83rd character would make
    // 256.
    const QString longText = QString(200, QChar(0x97F3)); // 600 bytes
    TStringList* values = m_tracks.ValueList(0);
    values->SetValues(QStringLiteral("CDARTIST"), longText);
    values->SetValues(QStringLiteral("TRACKTITLE"), longText);
    const QString target = BuildFileList(m_tracks, {true}, Naming(QStringLiteral("[CdArtist]"))).first();

    EXPECT_EQ(target, InFolder(longText.left(85) + "/1. " + longText.left(82) + ".WAV"));
    CreateTargetFolders({target});
    // Creating a file with this name, with a .wav extension, shows the cut names are accepted on
    // disk.
    QFile wav(target.chopped(4) + ".wav");
    EXPECT_TRUE(wav.open(QIODevice::WriteOnly)) << wav.errorString().toStdString();
}

// The destination as typed: "~" is the home folder, blanks around it are no part of it, and
// anything not absolute would land under the working folder, so it is refused by name.
TEST(TargetFolder, IsTheTypedFolderInFullWithTildeForTheHomeFolder)
{
    const QString home = QDir::homePath();
    const struct {
        const char* typed;
        QString folder;
    } accepted[] = {
        {"/music/rips", "/music/rips"},
        {"  /music/my rips \t", "/music/my rips"},
        {"~", home},
        {"~/Music", home + "/Music"},
        {" ~/Music/ ", home + "/Music/"},
        {"/music/~/rips", "/music/~/rips"},
    };
    for (const auto& c : accepted)
        EXPECT_EQ(TargetFolder(QString::fromUtf8(c.typed)), c.folder) << c.typed;

    // Each refused entry must throw an Exception whose message quotes the trimmed text. A tilde
    // counts only at the start, alone or followed by a slash, so ~other/Music and Music/~ are
    // refused.
    for (const char* typed : {"Music", " ./Music", "../Music", "~other/Music", "Music/~"}) {
        const QString named = QStringLiteral("\"%1\"").arg(QString::fromUtf8(typed).trimmed());
        try {
            TargetFolder(QString::fromUtf8(typed));
            // Reached only if TargetFolder returned instead of throwing.
            ADD_FAILURE() << typed << " was taken";
        } catch (const Exception& refused) {
            EXPECT_TRUE(refused.Message().contains(named)) << refused.Message().toStdString();
        }
    }
}

TEST_F(ProcessingRunTest, AFolderThatCannotBeMadeRaises)
{
    // A plain file where the folder should go makes the folder impossible to create, so
    // CreateTargetFolders throws.
    QFile blocker(InFolder(QStringLiteral("Band - Album")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(CreateTargetFolders(BuildFileList(m_tracks, {true}, Naming())), Exception);
}

TEST_F(ProcessingRunTest, TargetsThatCoincideOrHaveNoNameConflictNamingTheirTracks)
{
    for (int track = 4; track <= 5; ++track)
        m_tracks.AddTrack(QStringLiteral(".."), {QStringLiteral("TRACKTITLE=..")});
    TTargetNaming naming = Naming();
    naming.FileTemplate = QStringLiteral("[TrackTitle]");
    // Track 3 now shares track 1's title, so with the title-only template both target Song 1.WAV.
    m_tracks.ValueList(2)->SetValues(QStringLiteral("TRACKTITLE"), QStringLiteral("Song 1"));
    QStringList targets = BuildFileList(m_tracks, {true, true, true, true, false}, naming);
    // A renamed entry with another extension still writes the same WAV.
    targets[1] = InFolder(QStringLiteral("Band - Album/Song 1.mine"));
    // Targets are compared by the WAV they write, so track 2's renamed .mine entry joins tracks 1
    // and 3 in one message that gives the WAV path. Track 4's missing name is reported first.
    // Unchecked track 5 is neither reported nor marked.
    const TTargetCheck check = CheckTargets(targets, QStringLiteral("MP3"), false);
    EXPECT_EQ(check.Conflicts, QStringList({QStringLiteral("La traccia 4 non ha un nome di file"),
                                            QStringLiteral("Le tracce 1, 2, 3 hanno lo stesso file di destinazione: ")
                                                + InFolder(QStringLiteral("Band - Album/Song 1.WAV"))}));
    EXPECT_EQ(check.Conflicting, std::vector<bool>({true, true, true, true, false}));
    EXPECT_FALSE(check.HasExisting());

    // The default template gives three different names, so there is no conflict.
    EXPECT_TRUE(CheckTargets(BuildFileList(m_tracks, {true, true, true}, Naming()), QStringLiteral("MP3"), false).Conflicts.isEmpty());
}

TEST_F(ProcessingRunTest, ExistingFilesOfATargetAreFoundWhicheverTheRunWrites)
{
    const QStringList targets = BuildFileList(m_tracks, {true, true, true}, Naming());
    CreateTargetFolders(targets);
    m_folder.Write(QStringLiteral("Band - Album/1. Song 1.mp3"), "an earlier MP3");
    m_folder.Write(QStringLiteral("Band - Album/3. Song 3.wav"), "an earlier WAV, the MP3 run's intermediate");
    // An MP3 run counts both the MP3 and its intermediate WAV as existing, whatever the case of
    // the extension on disk. The question lists the tracks by number. An OGG run ignores the MP3
    // and counts only the WAV.
    const TTargetCheck check = CheckTargets(targets, QStringLiteral("MP3"), false);
    EXPECT_TRUE(check.Conflicts.isEmpty());
    EXPECT_EQ(check.Existing, std::vector<bool>({true, false, true}));
    EXPECT_EQ(check.ReplaceQuestion(), QStringLiteral("I file delle tracce 1, 3 esistono già. Sostituirli?"));
    EXPECT_EQ(CheckTargets(targets, QStringLiteral("OGG"), false).Existing, std::vector<bool>({false, false, true}));
}

// A run that deletes its WAV files keeps none: an earlier WAV is neither replaced nor asked about.
TEST_F(ProcessingRunTest, DeletedWavIsNoTarget)
{
    const QStringList targets = BuildFileList(m_tracks, {true, true, true}, Naming());
    CreateTargetFolders(targets);
    m_folder.Write(QStringLiteral("Band - Album/1. Song 1.mp3"), "an earlier MP3");
    m_folder.Write(QStringLiteral("Band - Album/3. Song 3.wav"), "an earlier WAV rip");
    // With deleteWav set, an encoding run does not look at the WAV. With it cleared the WAV counts
    // too. A WAV run counts only the WAV and ignores the MP3.
    const struct {
        const char* format;
        bool deleteWav;
        std::vector<bool> existing;
    } rows[] = {
        {"MP3", true, {true, false, false}},
        {"OGG", true, {false, false, false}},
        {"MP3", false, {true, false, true}},
        // Nothing is encoded, so the WAV is the result whatever the option says.
        {"WAV", true, {false, false, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.format) + (row.deleteWav ? " deleting the WAV" : " keeping the WAV"));
        const TTargetCheck check = CheckTargets(targets, QString::fromLatin1(row.format), row.deleteWav);
        EXPECT_TRUE(check.Conflicts.isEmpty());
        EXPECT_EQ(check.Existing, row.existing);
    }
}

// Writing a name replaces the link there, also one that leads nowhere: it is marked and asked about.
TEST_F(ProcessingRunTest, DanglingLinkIsATargetToMarkAndAskAbout)
{
    const QStringList targets = BuildFileList(m_tracks, {true, true, true}, Naming());
    CreateTargetFolders(targets);
    // Each link points to a file that does not exist, yet CheckTargets still counts the target as
    // existing, so the link itself is what is checked.
    ASSERT_TRUE(QFile::link(InFolder(QStringLiteral("gone.mp3")), InFolder(QStringLiteral("Band - Album/1. Song 1.mp3"))));
    ASSERT_TRUE(QFile::link(InFolder(QStringLiteral("gone.wav")), InFolder(QStringLiteral("Band - Album/3. Song 3.wav"))));
    const TTargetCheck check = CheckTargets(targets, QStringLiteral("MP3"), false);
    EXPECT_TRUE(check.Conflicts.isEmpty());
    EXPECT_EQ(check.Existing, std::vector<bool>({true, false, true}));
    EXPECT_EQ(check.ReplaceQuestion(), QStringLiteral("I file delle tracce 1, 3 esistono già. Sostituirli?"));
}

TEST_F(ProcessingRunTest, TheRunIsASnapshotOfTheTracks)
{
    // The targets are given directly rather than built, so the run takes them as they are.
    const QStringList targets = {QStringLiteral("/music/1. Song 1.WAV"), NotSelectedTarget, NotSelectedTarget};
    TProcessingRun options;
    options.Format = QStringLiteral("WAV");
    options.SegnalaAlTermine = true;
    options.ReadSettings.LetturaSettori = 7;
    // The checked list covers two of the three tracks, so the third comes out unchecked. The title
    // is changed after the run is made, to show the run keeps its own copy of the values.
    const TProcessingRun run = MakeProcessingRun(m_tracks, {true, false}, targets, options);
    m_tracks.ValueList(0)->SetValues(QStringLiteral("TRACKTITLE"), QStringLiteral("Changed later"));

    ASSERT_EQ(run.Tracks.size(), 3u);
    EXPECT_TRUE(run.Tracks[0].Checked);
    EXPECT_FALSE(run.Tracks[1].Checked);
    EXPECT_FALSE(run.Tracks[2].Checked);
    EXPECT_EQ(run.Tracks[0].Target, targets[0]);
    EXPECT_TRUE(run.Tracks[0].Values.contains(QStringLiteral("TRACKTITLE=Song 1")));
    EXPECT_EQ(run.Format, QStringLiteral("WAV"));
    EXPECT_TRUE(run.SegnalaAlTermine);
    EXPECT_EQ(run.ReadSettings.LetturaSettori, 7);
    // A newly made run holds no track data yet.
    EXPECT_FALSE(run.Tracks[0].Data);
}

} // namespace
