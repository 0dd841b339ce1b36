/*
 * Tests CueImageDevice::Open and the device it returns, on cue sheets written by WriteCdImage or
 * by hand. The TOC comes back in the READ TOC byte layout, which LbaOf decodes. Sectors are read
 * across several data files and the silence between them, and a read that reaches past the disc or
 * into a cut file fails as a whole. Open refuses with a message naming the cue sheet, and often
 * the line, in these cases: a sheet that cannot be parsed, and data files that are missing, lie
 * outside the sheet's folder, lead out of it through a link, or are not regular files.
 */
#include "platform/cdrom/CueImageDevice.h"
#include "support/CdImageMaker.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns a descriptor's minute, second and frame bytes, at offsets 5 to 7, into a frame count at 75
// frames a second and 60 seconds a minute. For example, 00:04:00 gives (0 × 60 + 4) × 75 + 0 =
// 300.
int LbaOf(const CdRawToc& raw, int descriptor)
{
    const size_t at = size_t(CdTocDescriptorOffset(descriptor));
    return (raw[at + 5] * 60 + raw[at + 6]) * 75 + raw[at + 7];
}

// Returns an empty array when ReadAudio fails, so isEmpty marks a failed read as long as count is
// above 0.
QByteArray Read(ICdDevice& device, int lsn, int count)
{
    QByteArray buffer(count * CdSectorBytes, '\0');
    if (!device.ReadAudio(lsn, count, reinterpret_cast<quint8*>(buffer.data())))
        return {};
    return buffer;
}

TEST(CueImageDevice, ReadsTheTocOfAnImageInTheReadTocLayout)
{
    TempFolder folder;
    // The fourth track is the one marked true, and the check below expects the data flag only at i
    // == 3.
    const CdImage image = WriteCdImage(folder.Path(), {{300}, {4577, false, 75}, {75, false, 0, 150}, {200, true}});
    const CdOpenResult opened = CueImageDevice::Open(image.cueFile);
    ASSERT_TRUE(opened.device) << opened.error.toStdString();
    CdRawToc raw{};
    ASSERT_TRUE(opened.device->ReadToc(raw));
    // Bytes 2 and 3 hold the first and last track numbers.
    EXPECT_EQ(raw[2], 1);
    EXPECT_EQ(raw[3], 4);
    // The length field counts the 2 track-number bytes plus 8 bytes per descriptor. With four
    // tracks and the lead-out that is 2 + 40 = 42.
    EXPECT_EQ(raw[0] * 256 + raw[1], 2 + 8 * 5);
    for (int i = 0; i < 4; ++i) {
        // MSF addresses run 150 frames ahead of sector numbers: the two-second offset at which a
        // disc's first track begins.
        EXPECT_EQ(LbaOf(raw, i), image.trackStarts[size_t(i)] + 150) << i;
        EXPECT_EQ(raw[size_t(CdTocDescriptorOffset(i) + 2)], i + 1);
        EXPECT_EQ(bool(raw[size_t(CdTocDescriptorOffset(i) + 1)] & CdControlDataTrack), i == 3) << i;
    }
    EXPECT_EQ(LbaOf(raw, 4), image.totalSectors + 150);
    // The lead-out descriptor carries track number 0xAA and marks the end of the disc.
    EXPECT_EQ(raw[size_t(CdTocDescriptorOffset(4) + 2)], 0xAA);
    EXPECT_EQ(opened.device->LastSessionStart(), 0);
}

TEST(CueImageDevice, ReadsSectorsAcrossFilesAndSilenceAndFailsPastTheEnd)
{
    TempFolder folder;
    CdImageOptions options;
    options.filePerTrack = true;
    // filePerTrack gives each track its own .bin, so reads must cross file boundaries.
    const CdImage image = WriteCdImage(folder.Path(), {{100}, {50, false, 0, 20}, {30}}, options);
    ASSERT_EQ(image.binFiles.size(), 3);
    const CdOpenResult opened = CueImageDevice::Open(image.cueFile);
    ASSERT_TRUE(opened.device) << opened.error.toStdString();
    ICdDevice& device = *opened.device;
    EXPECT_EQ(Read(device, 95, 13), image.DiscAudio(95, 13)); // file, silence, next file
    EXPECT_EQ(Read(device, 165, 35), image.DiscAudio(165, 35));
    // This read reaches past the disc's end, and the whole read must fail rather than return the
    // sectors before the end.
    EXPECT_TRUE(Read(device, 190, 11).isEmpty());
    // A negative start fails the same way.
    EXPECT_TRUE(Read(device, -1, 2).isEmpty());

    // A file cut short: its sectors fail, the others still read.
    QFile last(image.binFiles[2]);
    // The last file keeps ten whole sectors and 100 bytes of an eleventh.
    ASSERT_TRUE(last.resize(10 * CdSectorBytes + 100));
    // Opening must still succeed with a short file; the cut shows only when its missing sectors
    // are read.
    const CdOpenResult shortened = CueImageDevice::Open(image.cueFile);
    ASSERT_TRUE(shortened.device);
    // A read that stays within the kept sectors succeeds, while one that runs into the cut part
    // fails whole.
    EXPECT_EQ(Read(*shortened.device, 170, 10), image.DiscAudio(170, 10));
    EXPECT_TRUE(Read(*shortened.device, 175, 11).isEmpty());
}

TEST(CueImageDevice, AnImageHasADiscWhileItsFilesExistAndNoDoor)
{
    TempFolder folder;
    const CdImage image = WriteCdImage(folder.Path(), {{10}});
    const CdOpenResult opened = CueImageDevice::Open(image.cueFile);
    ASSERT_TRUE(opened.device);
    EXPECT_TRUE(opened.device->MediaPresent());
    // An image has no door, so locking and ejecting simply report success.
    EXPECT_TRUE(opened.device->LockDoor(true));
    EXPECT_TRUE(opened.device->Eject().ok);
    QFile::remove(image.binFile);
    // Presence follows the data file: once it is removed there is no disc.
    EXPECT_FALSE(opened.device->MediaPresent());
}

TEST(CueImageDevice, SaysWhyAnImageCannotBeUsed)
{
    TempFolder folder;
    const QString missingCue = folder.File(QStringLiteral("missing.cue"));
    // The system's reason is appended after the cue sheet's path.
    EXPECT_EQ(CueImageDevice::Open(missingCue).error,
              QStringLiteral("The disc image \"%1\" cannot be used: No such file or directory").arg(missingCue));

    const QString bad = folder.Write(QStringLiteral("bad.cue"), "TRACK nonsense\n");
    // A parse error gives the cue sheet's line number.
    EXPECT_EQ(CueImageDevice::Open(bad).error,
              QStringLiteral("The disc image \"%1\" cannot be used: Line 1: expected \"TRACK nn AUDIO\"").arg(bad));

    // CRLF line ends are accepted. The missing file is reported with its absolute path and the
    // line of its FILE command.
    const QString noBin = folder.Write(QStringLiteral("nobin.cue"), "REM\r\nFILE \"other.bin\" BINARY\r\nTRACK 01 AUDIO\r\nINDEX 01 00:00:00\r\n");
    EXPECT_EQ(CueImageDevice::Open(noBin).error,
              QStringLiteral("The disc image \"%1\" cannot be used: the file \"%2\" (line 2) cannot be opened: No such file or directory")
                  .arg(noBin, folder.File(QStringLiteral("other.bin"))));
    // A .bin named like the cue sheet is not what the cue sheet names.
    folder.Write(QStringLiteral("nobin.bin"), QByteArray(2352, '\0'));
    EXPECT_FALSE(CueImageDevice::Open(noBin).device);

    folder.Write(QStringLiteral("outside.bin"), QByteArray(2352, '\0'));
    QDir().mkpath(folder.File(QStringLiteral("inner")));
    const QString escaping = folder.Write(QStringLiteral("inner/escape.cue"),
                                          "FILE \"../outside.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    // outside.bin exists, yet a name that climbs into the parent folder is refused at its FILE
    // line.
    EXPECT_EQ(CueImageDevice::Open(escaping).error,
              QStringLiteral("The disc image \"%1\" cannot be used: Line 1: the file \"../outside.bin\" does not lie beside the cue sheet")
                  .arg(escaping));
}

// A FILE that is a symbolic link is judged by where it leads: out of the cue sheet's folder it
// is refused with its line, as a name out of the folder is; a link that stays beside the cue
// sheet is read as the file it leads to.
TEST(CueImageDevice, AFileThatIsALinkOutOfTheCueSheetsFolderIsRefusedWithItsLine)
{
    TempFolder folder;
    QByteArray audio(3 * CdSectorBytes, '\0');
    // Varied bytes, so a read from the wrong file or offset shows up.
    for (qsizetype i = 0; i < audio.size(); ++i)
        audio[i] = char(i * 7);
    // secret.bin is filled with bytes unlike the audio.
    folder.Write(QStringLiteral("secret.bin"), QByteArray(3 * CdSectorBytes, 's'));
    folder.Write(QStringLiteral("disc/real.bin"), audio);
    folder.Write(QStringLiteral("disc/below/real.bin"), audio);
    const QString cue = folder.Write(QStringLiteral("disc/disc.cue"),
                                     "REM a link\nFILE \"link.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    const QString link = folder.File(QStringLiteral("disc/link.bin"));
    // hop.bin sits beside the cue sheet but leads out of the folder, so a link to it is a chain of
    // two.
    ASSERT_TRUE(QFile::link(QStringLiteral("../secret.bin"), folder.File(QStringLiteral("disc/hop.bin"))));
    // Messages name a link's target by its canonical path, so the expectations use that form too.
    const QString secret = QFileInfo(folder.File(QStringLiteral("secret.bin"))).canonicalFilePath();
    // A non-empty leadsTo marks a case that must be refused, with that canonical target named. A
    // file in a folder below counts as outside as well, so only files directly beside the cue
    // sheet are accepted.
    const struct {
        const char* name;
        QString target;
        QString leadsTo; // empty: beside the cue sheet
    } cases[] = {
        {"out of the folder", QStringLiteral("../secret.bin"), secret},
        {"out of the folder by an absolute path", folder.File(QStringLiteral("secret.bin")), secret},
        {"to a system file", QStringLiteral("/etc/passwd"), QStringLiteral("/etc/passwd")},
        {"through a link beside it that leads out", QStringLiteral("hop.bin"), secret},
        {"into a folder below", QStringLiteral("below/real.bin"),
         QFileInfo(folder.File(QStringLiteral("disc/below/real.bin"))).canonicalFilePath()},
        {"to a file beside it", QStringLiteral("real.bin"), {}},
        {"to a file beside it by an absolute path", folder.File(QStringLiteral("disc/real.bin")), {}},
        {"to a file beside it by way of the folder above", QStringLiteral("../disc/real.bin"), {}},
    };
    // link.bin is replaced in each case and the cue sheet is opened afresh.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(test.target, link));
        const CdOpenResult opened = CueImageDevice::Open(cue);
        if (!test.leadsTo.isEmpty()) {
            EXPECT_FALSE(opened.device);
            EXPECT_EQ(opened.error, QStringLiteral("The disc image \"%1\" cannot be used: Line 2: the file \"link.bin\" leads "
                                                   "to \"%2\", which does not lie beside the cue sheet")
                                        .arg(cue, test.leadsTo));
            continue;
        }
        ASSERT_TRUE(opened.device) << opened.error.toStdString();
        // An accepted link is read as the file it leads to.
        EXPECT_EQ(Read(*opened.device, 0, 3), audio);
    }

    // A folder reached through a link holds its own files.
    ASSERT_TRUE(QFile::link(QStringLiteral("disc"), folder.File(QStringLiteral("via"))));
    // link.bin still holds the last case's target, ../disc/real.bin. Opened through the folder
    // link, the sheet must still be accepted and its data read.
    const CdOpenResult throughTheFolderLink = CueImageDevice::Open(folder.File(QStringLiteral("via/disc.cue")));
    ASSERT_TRUE(throughTheFolderLink.device) << throughTheFolderLink.error.toStdString();
    EXPECT_EQ(Read(*throughTheFolderLink.device, 0, 3), audio);
}

// Replaces path with a FIFO that nobody writes to.
void MakeFifo(const QString& path)
{
    // mkfifo fails on an existing path, so any file there is removed first.
    QFile::remove(path);
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

// Opens cueFile; should the open hang on fifo, a writer that comes and goes frees it.
CdOpenResult OpenBeside(const QString& cueFile, const QString& fifo)
{
    // Open runs on its own thread so that a hang can be detected.
    auto opening = std::async(std::launch::async, [cueFile] { return CueImageDevice::Open(cueFile); });
    // Opening a FIFO for reading blocks until a writer appears. A brief non-blocking writer
    // releases such an open, so the test fails instead of hanging.
    if (opening.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
        ADD_FAILURE() << "opening the image waits for " << fifo.toStdString();
        ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
    }
    // After release, the open returns and its result is still checked by the caller.
    return opening.get();
}

TEST(CueImageDevice, RefusesACueSheetOrDataFileThatIsNoRegularFile)
{
    TempFolder folder;
    const CdImage image = WriteCdImage(folder.Path(), {{10}});
    // The data file becomes a FIFO, and the refusal names it with the line of its FILE command.
    MakeFifo(image.binFile);
    EXPECT_EQ(OpenBeside(image.cueFile, image.binFile).error,
              QStringLiteral("The disc image \"%1\" cannot be used: the file \"%2\" (line 1) cannot be opened: it is not a regular file")
                  .arg(image.cueFile, image.binFile));

    // Now the cue sheet itself is the FIFO.
    MakeFifo(image.cueFile);
    EXPECT_EQ(OpenBeside(image.cueFile, image.cueFile).error,
              QStringLiteral("The disc image \"%1\" cannot be used: it is not a regular file").arg(image.cueFile));

    const QString folderAsCue = folder.File(QStringLiteral("folder.cue"));
    // A folder with a .cue name is refused with the same message as a FIFO.
    QDir().mkpath(folderAsCue);
    EXPECT_EQ(CueImageDevice::Open(folderAsCue).error,
              QStringLiteral("The disc image \"%1\" cannot be used: it is not a regular file").arg(folderAsCue));
}

} // namespace
