// The MP3 and Ogg roads from the main window: two tracks of a tone disc ripped, encoded and
// tagged, judged by Debian's own tools.

#include "RipperTest.h"

#include "Support/core/Configurazione.h"

#include "cdengine/WavChunks.h"
#include "ripper/ListaFiles.h"
#include "support/CdImageMaker.h"
#include "support/ExternalTools.h"
#include "support/FileSizeLimit.h"
#include "support/Mp3Oracle.h"
#include "vcl/widgets/CheckLst.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/StdCtrls.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

namespace {

constexpr double TrackSeconds = 2.0;
constexpr int CdRate = 44100;
constexpr qint64 TrackFrames = qint64(TrackSeconds * CdRate);
constexpr int Id3v1Size = 128;

// What the user types into the tag panel for each track.
struct TrackTags {
    const char* title;
    const char* trackNumber;
    const char* comment;
    const char* genre;
};
const TrackTags Tracks[] = {
    {"Café au lait", "1", "First track", "Rock"},
    {"Second Song", "2", "Second track", "Jazz"},
};
const QString Artist = QStringLiteral("Ärtist");
const QString Album = QStringLiteral("Album Ünö");
const QString Year = QStringLiteral("1999");

QStringList ExpectedId3v1(const TrackTags& tags)
{
    return {"TIT2=" + QString::fromUtf8(tags.title), "TPE1=" + Artist, "TALB=" + Album, "TDRC=" + Year,
            "COMM=" + QString::fromUtf8(tags.comment), "TRCK=" + QString::fromLatin1(tags.trackNumber),
            "TCON=" + QString::fromLatin1(tags.genre)};
}

QStringList ExpectedComments(const TrackTags& tags)
{
    return {"TRACKNUMBER=" + QString::fromLatin1(tags.trackNumber), "ARTIST=" + Artist, "ALBUM=" + Album,
            "GENRE=" + QString::fromLatin1(tags.genre), "DATE=" + Year, "TITLE=" + QString::fromUtf8(tags.title),
            "COMMENT=" + QString::fromUtf8(tags.comment)};
}

// Rate and length of an Ogg Vorbis stream as mutagen reads them.
std::pair<int, double> OggRateAndLength(const QString& path)
{
    const ToolRun run = RunPython(QStringLiteral("import sys\n"
                                                 "from mutagen.oggvorbis import OggVorbis\n"
                                                 "i = OggVorbis(sys.argv[1]).info\n"
                                                 "print(i.sample_rate, i.length)\n"),
                                  {path});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList values = run.output.split(u' ', Qt::SkipEmptyParts);
    return values.size() == 2 ? std::pair(values[0].toInt(), values[1].toDouble()) : std::pair(0, 0.0);
}

QByteArray WavAudioOf(const QString& path)
{
    QFile file(path);
    TWavAudio audio;
    if (!file.open(QIODevice::ReadOnly) || !FindWavAudio(file, audio) || !file.seek(audio.DataOffset))
        return {};
    return file.read(audio.DataSize);
}

// The options the user sets before a run.
struct RunOptions {
    int format = 0; // index in the format box: MP3, Ogg, WAV
    const char* bitrate = "128";
    const char* maxBitrate = "320";
    const char* frequency = "44100";
    bool vbr = false;
    bool copyright = false;
    bool original = false;
    bool privateBit = false;
};

class VantrelEncodeTest : public RipperTest {
protected:
    explicit VantrelEncodeTest(qint64 trackFrames = TrackFrames)
    {
        // Two tracks cut from one tone, so the track boundary falls inside the tone.
        const QString imageFolder = temp.File("image");
        QDir().mkpath(imageFolder);
        const QString tone = temp.File("image/tone.wav");
        MakeRightToneWav(tone, 2.0 * double(trackFrames) / CdRate, CdRate);
        const QByteArray audio = WavAudioOf(tone);
        const qsizetype trackBytes = trackFrames * 4;
        cd->AddImage(WriteAudioCdImage(imageFolder, {audio.left(trackBytes), audio.mid(trackBytes)}).cueFile);
    }

    void InstallLibrary(const QString& library)
    {
        const QString installed = temp.File("Kestrun/OggVorbis.so");
        QFile::remove(installed);
        ASSERT_TRUE(QFile::copy(library, installed));
    }

    // Scans the disc, tags and checks both tracks, sets the options and runs to the end;
    // arrange acts on the shown window first; onceStarted runs when the run has started,
    // before its first track.
    std::unique_ptr<TFormVantrel> Rip(const RunOptions& options,
                                      const std::function<void(TFormVantrel&)>& arrange = {},
                                      const std::function<void()>& onceStarted = {})
    {
        auto window = ShowWindow();
        if (arrange)
            arrange(*window);
        window->EditFormato->setCurrentIndex(options.format);
        emit window->EditFormato->activated(options.format);
        window->BtnScanCD->click();
        for (int i = 0; i < 2; ++i) {
            window->CheckListTracce->setCurrentItem(window->CheckListTracce->topLevelItem(i));
            window->TagTitolo->setText(QString::fromUtf8(Tracks[i].title));
            window->TagTraccia->setText(QString::fromLatin1(Tracks[i].trackNumber));
            window->TagArtista->setText(Artist);
            window->TagAlbum->setText(Album);
            window->TagAnno->setText(Year);
            window->TagGenere->setText(QString::fromLatin1(Tracks[i].genre));
            window->TagCommento->setText(QString::fromUtf8(Tracks[i].comment));
        }
        window->BtnCheckAll->click();
        window->EditBitRate->SetText(QString::fromLatin1(options.bitrate));
        window->EditBitRateMassimo->SetText(QString::fromLatin1(options.maxBitrate));
        window->EditFrequenza->SetText(QString::fromLatin1(options.frequency));
        window->ChkVBR->setChecked(options.vbr);
        window->ChkCopyright->setChecked(options.copyright);
        window->ChkOriginale->setChecked(options.original);
        window->ChkPrivato->setChecked(options.privateBit);
        window->EditDirectory->setText(temp.File("music"));
        QTimer::singleShot(0, [] { FormListaFiles->BtnConferma->click(); });
        window->BtnRipCD->click();
        EXPECT_TRUE(window->Processing());
        if (onceStarted)
            onceStarted(); // the worker waits for this thread to begin
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Processing(); }, 120000)) << "the run did not end";
        return window;
    }

    QString AlbumFolder() const { return temp.File("music/" + Artist + " - " + Album); }
    QString Output(int track, const char* extension) const
    {
        return AlbumFolder() + QStringLiteral("/%1. %2.%3").arg(track).arg(QString::fromUtf8(Tracks[track - 1].title),
                                                                        QLatin1String(extension));
    }
    QStringList FilesOfTheAlbum() const { return QDir(AlbumFolder()).entryList(QDir::Files, QDir::Name); }
};

struct Mp3Case {
    const char* name;
    RunOptions options;
    int sampleRate;
    int bitrate; // kbit/s, 0 for VBR
    const char* flags;
};

void PrintTo(const Mp3Case& c, std::ostream* os)
{
    *os << c.name;
}

class VantrelMp3Test : public VantrelEncodeTest, public ::testing::WithParamInterface<Mp3Case> {};

TEST_P(VantrelMp3Test, TwoTracksBecomeTaggedMp3FilesOfTheTone)
{
    const Mp3Case& c = GetParam();
    const auto window = Rip(c.options);

    // The WAV files go once their MP3 is written.
    EXPECT_EQ(FilesOfTheAlbum(), QStringList({"1. Café au lait.mp3", "2. Second Song.mp3"}));
    for (int track = 1; track <= 2; ++track) {
        SCOPED_TRACE(track);
        const QString mp3 = Output(track, "mp3");
        const Mp3Info info = ReadMp3Info(mp3);
        EXPECT_EQ(info.version, 1);
        EXPECT_EQ(info.layer, 3);
        EXPECT_EQ(info.mode, 0);
        EXPECT_EQ(info.sampleRate, c.sampleRate);
        EXPECT_TRUE(info.crc);
        if (c.bitrate > 0) {
            EXPECT_EQ(info.bitrate, c.bitrate * 1000);
        } else {
            EXPECT_EQ(info.bitrateMode, 2);
            EXPECT_NEAR(info.length, TrackSeconds, 0.1);
        }
        EXPECT_EQ(Mpg123Flags(mp3), QString::fromLatin1(c.flags));
        EXPECT_EQ(PrivateBitOfFirstFrame(mp3), c.options.privateBit);
        EXPECT_EQ(Id3v1Fields(mp3), ExpectedId3v1(Tracks[track - 1]));
        ExpectToneSurvives(mp3, TrackFrames, c.sampleRate, temp.File("decoded.wav"));
    }
    EXPECT_EQ(LogTexts(*window).filter(QStringLiteral("compressed")),
              QStringList({"APP_MSG OK: Track 1 compressed", "APP_MSG OK: Track 2 compressed"}));
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    FromTheWindow, VantrelMp3Test,
    ::testing::Values(
        Mp3Case{"Cbr128", {.format = 0, .bitrate = "128", .copyright = true, .privateBit = true}, 44100, 128,
                "copyright: Yes, original: No"},
        // The ripped WAV is at 44100 Hz; the chosen frequency is the rate of the MP3.
        Mp3Case{"VbrAt32000",
                {.format = 0, .bitrate = "64", .maxBitrate = "256", .frequency = "32000", .vbr = true, .original = true},
                32000, 0, "copyright: No, original: Yes"}),
    [](const auto& info) { return std::string(info.param.name); });

// An earlier WAV rip of the album is none of the targets of a run that deletes its WAV files:
// nothing asks to replace it, and it stays as it was.
TEST_F(VantrelEncodeTest, DeletedWavIsNoTargetOfTheFileList)
{
    const QByteArray earlier = "an earlier WAV rip";
    const auto window = Rip({.format = 0}, [&](TFormVantrel&) {
        ASSERT_TRUE(QDir().mkpath(AlbumFolder()));
        for (const int track : {1, 2}) {
            QFile wav(Output(track, "wav"));
            ASSERT_TRUE(wav.open(QIODevice::WriteOnly) && wav.write(earlier) == earlier.size());
        }
    });

    EXPECT_TRUE(window->ChkDeleteWav->isChecked());
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->boxes.value(0).text.toStdString();
    EXPECT_EQ(FilesOfTheAlbum(),
              QStringList({"1. Café au lait.mp3", "1. Café au lait.wav", "2. Second Song.mp3", "2. Second Song.wav"}));
    for (const int track : {1, 2})
        EXPECT_EQ(ReadFile(Output(track, "wav")), earlier);
    EXPECT_TRUE(LogTexts(*window).filter(QStringLiteral("KO:")).isEmpty());
}

struct OggCase {
    const char* name;
    RunOptions options;
    int sampleRate;
    double nominalKbps; // 0: whatever the encoder takes at that rate
};

void PrintTo(const OggCase& c, std::ostream* os)
{
    *os << c.name;
}

class VantrelOggTest : public VantrelEncodeTest, public ::testing::WithParamInterface<OggCase> {};

TEST_P(VantrelOggTest, TwoTracksBecomeOggFilesWithCommentsAndAnId3v1Block)
{
    const OggCase& c = GetParam();
    InstallLibrary(QStringLiteral(OGGVORBIS_LIBRARY));
    const auto window = Rip(c.options);

    // No .tag file and no WAV is left.
    EXPECT_EQ(FilesOfTheAlbum(), QStringList({"1. Café au lait.ogg", "2. Second Song.ogg"}));
    for (int track = 1; track <= 2; ++track) {
        SCOPED_TRACE(track);
        const QString ogg = Output(track, "ogg");
        EXPECT_EQ(Id3v1Fields(ogg), ExpectedId3v1(Tracks[track - 1]));

        // The Ogg stream itself, without the ID3v1 block the run appends.
        const QString stream = temp.File(QStringLiteral("stream%1.ogg").arg(track));
        ASSERT_TRUE(QFile::copy(ogg, stream));
        ASSERT_TRUE(QFile::resize(stream, QFileInfo(ogg).size() - Id3v1Size));
        const ToolRun info = RunTool(QStringLiteral("ogginfo"), {stream});
        EXPECT_EQ(info.exitCode, 0) << info.output.toStdString();
        if (c.nominalKbps > 0) {
            EXPECT_DOUBLE_EQ(
                QRegularExpression("Nominal bitrate: ([0-9.]+) kb/s").match(info.output).captured(1).toDouble(),
                c.nominalKbps);
        }
        const ToolRun comments = RunTool(QStringLiteral("vorbiscomment"), {"-l", stream});
        EXPECT_EQ(comments.output.split(u'\n', Qt::SkipEmptyParts), ExpectedComments(Tracks[track - 1]));
        const auto [rate, length] = OggRateAndLength(stream);
        EXPECT_EQ(rate, c.sampleRate);
        EXPECT_NEAR(length, TrackSeconds, 0.1);
    }
    EXPECT_EQ(LogTexts(*window).filter(QStringLiteral("compressed")),
              QStringList({"APP_MSG OK: Track 1 compressed", "APP_MSG OK: Track 2 compressed"}));
    EXPECT_EQ(window->ProgressBar->Position(), 0);
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    FromTheWindow, VantrelOggTest,
    ::testing::Values(OggCase{"At128", {.format = 1, .bitrate = "128"}, 44100, 128.0},
                      OggCase{"At22050", {.format = 1, .bitrate = "128", .frequency = "22050"}, 22050, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct OggFailureCase {
    const char* name;
    const char* library; // installed as OggVorbis.so; empty: none
    const char* box;     // the box of each track, empty: none
    const char* status;  // the failed status of each track before the track's error, empty: none
};

void PrintTo(const OggFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class VantrelOggFailureTest : public VantrelEncodeTest, public ::testing::WithParamInterface<OggFailureCase> {};

TEST_P(VantrelOggFailureTest, KeepsTheWavAndWritesNoTag)
{
    const OggFailureCase& c = GetParam();
    if (*c.library)
        InstallLibrary(QString::fromUtf8(c.library));
    const auto window = Rip({.format = 1});

    // The WAV is the only good copy of each track: it stays, although the run deletes WAVs.
    EXPECT_EQ(FilesOfTheAlbum(), QStringList({"1. Café au lait.wav", "2. Second Song.wav"}));
    EXPECT_TRUE(WavAudioOf(Output(1, "wav")).startsWith(WavAudioOf(temp.File("image/tone.wav")).left(4096)));
    QStringList boxTexts;
    for (const RecordedBox& box : boxes->boxes) {
        boxTexts << box.text;
        EXPECT_EQ(box.caption, QStringLiteral("Library error"));
    }
    EXPECT_EQ(boxTexts, *c.box ? QStringList({c.box, c.box}) : QStringList());

    QStringList expected;
    for (const int track : {1, 2}) {
        if (*c.status)
            expected << QStringLiteral("APP_MSG KO: ") + QString::fromLatin1(c.status).arg(track);
        expected << QStringLiteral("APP_MSG KO: The rip of track %1 is kept in %2").arg(track).arg(Output(track, "wav"))
                 << QStringLiteral("APP_MSG KO: Error extracting track %1").arg(track);
    }
    expected << QStringLiteral("APP_MSG KO: Tracks not extracted: 1, 2");
    EXPECT_EQ(LogTexts(*window).filter(QStringLiteral("KO:")), expected);
    EXPECT_EQ(window->ProgressBar->Position(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    FromTheWindow, VantrelOggFailureTest,
    ::testing::Values(
        OggFailureCase{"LibraryMissing", "", "Cannot find the library 'OggVorbis.so'", ""},
        OggFailureCase{"ConvertMissing", OGG_LIBRARY_WITHOUT_CONVERT, "Error calling the library 'OggVorbis.so'", ""},
        OggFailureCase{"ConvertFails", OGG_LIBRARY_THAT_FAILS, "", "Error compressing track %1 (code 6)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A full disk, stood for by a file size limit: what fits is kept whole under its final
// name, nothing cut short is, and only the first failure of the run opens a box.
struct FullDiskCase {
    const char* name;
    RunOptions options;
    rlim_t limit;
    const char* failedExtension; // of the file each track could not write
    QStringList kept;            // in the album folder, hidden files included
};

void PrintTo(const FullDiskCase& c, std::ostream* os)
{
    *os << c.name;
}

// Frames: WAV files of 2,398 bytes; at 32 kHz and 320 kbit/s an MP3 file is larger, as an
// Ogg file always is.
constexpr qint64 OneSector = 588;

class VantrelFullDiskTest : public VantrelEncodeTest, public ::testing::WithParamInterface<FullDiskCase> {
protected:
    VantrelFullDiskTest() : VantrelEncodeTest(OneSector) {}
};

TEST_P(VantrelFullDiskTest, LeavesNoFileCutShortOneBoxAndEveryFailureInTheLog)
{
    const FullDiskCase& c = GetParam();
    InstallLibrary(QStringLiteral(OGGVORBIS_LIBRARY));
    std::optional<FileSizeLimit> fullDisk;
    const auto window = Rip(c.options, {}, [&] { fullDisk.emplace(c.limit); });
    fullDisk.reset();

    EXPECT_EQ(QDir(AlbumFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name), c.kept);
    for (const QString& wav : c.kept)
        EXPECT_EQ(WavAudioOf(AlbumFolder() + "/" + wav).size(), OneSector * 4) << wav.toStdString();
    QStringList failures;
    for (const int track : {1, 2})
        failures << QStringLiteral("APP_MSG KO: Cannot write file \"%1\". File too large").arg(Output(track, c.failedExtension));
    const QStringList log = LogTexts(*window);
    EXPECT_EQ(log.filter(QStringLiteral("Cannot write")), failures);
    EXPECT_EQ(log.last(), QStringLiteral("APP_MSG KO: Tracks not extracted: 1, 2"));
    EXPECT_EQ(window->ProgressBar->Position(), 0);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(QStringLiteral("APP_MSG KO: ") + boxes->boxes[0].text, failures[0]);
}

const QStringList BothWavs = {"1. Café au lait.wav", "2. Second Song.wav"};

INSTANTIATE_TEST_SUITE_P(
    FromTheWindow, VantrelFullDiskTest,
    ::testing::Values(FullDiskCase{"Mp3NoRoomForTheWav", {.format = 0}, 1000, "wav", {}},
                      FullDiskCase{"Mp3NoRoomForTheMp3", {.format = 0, .bitrate = "320", .frequency = "32000"}, 2500, "mp3", BothWavs},
                      FullDiskCase{"OggNoRoomForTheWav", {.format = 1}, 1000, "wav", {}},
                      FullDiskCase{"OggNoRoomForTheOgg", {.format = 1}, 2500, "ogg", BothWavs}),
    [](const auto& info) { return std::string(info.param.name); });

struct CancelCase {
    const char* name;
    int format;
    const char* output; // extension of the file the first track ends as
    bool encodes;       // cancelled during the encoding, else in the pause after the track
};

void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}

class VantrelCancelTest : public VantrelEncodeTest, public ::testing::WithParamInterface<CancelCase> {
protected:
    // At the encoder's first progress: the bar rises for the raw read, drops to 0 when it is
    // whole, and rises again.
    static void CancelAtTheFirstEncoderProgress(TFormVantrel& window)
    {
        QObject::connect(window.ProgressBar, &QProgressBar::valueChanged, &window,
                         [&window, rises = 0, low = true](int value) mutable {
                             if (low && value > 0 && ++rises == 2)
                                 QTest::mouseClick(window.BtnCancel, Qt::LeftButton);
                             low = value == 0;
                         });
    }

    // In the pause after track 1, once its notice is the status.
    static void CancelAfterTheFirstTrack(TFormVantrel& window)
    {
        auto* poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, &window, [&window, poll] {
            if (LogTexts(window).last().startsWith(QStringLiteral("APP_MSG OK: Track 1 was extracted successfully"))) {
                poll->stop();
                QTest::mouseClick(window.BtnCancel, Qt::LeftButton);
            }
        });
        poll->start(1);
    }
};

// The track in work when the user cancels still finishes its encoding and tagging; the run
// then says it was cancelled.
TEST_P(VantrelCancelTest, ACancelAfterTheFirstRawReadEndsOnTheCancel)
{
    const CancelCase& c = GetParam();
    InstallLibrary(QStringLiteral(OGGVORBIS_LIBRARY));
    const auto window = Rip({.format = c.format}, [&c](TFormVantrel& w) {
        GetUserConfig()->WriteBool(QStringLiteral("RipAndEncode"), QStringLiteral("SegnalaAdOgniTraccia"), true);
        ReadSettings(w);
        if (c.encodes)
            CancelAtTheFirstEncoderProgress(w);
        else
            CancelAfterTheFirstTrack(w);
    });

    EXPECT_EQ(FilesOfTheAlbum(), QStringList({QStringLiteral("1. Café au lait.") + QLatin1String(c.output)}));
    const QStringList log = LogTexts(*window);
    EXPECT_EQ(log.last(), QStringLiteral("APP_MSG KO: Operation interrupted by the user"));
    EXPECT_EQ(log.filter(QStringLiteral("interrupted")).size(), 1);
    EXPECT_TRUE(log.filter(QStringLiteral("track 2")).isEmpty());
    const auto at = [&log](const QString& start) {
        return log.indexOf(QRegularExpression(QRegularExpression::escape(start) + ".*"));
    };
    EXPECT_GE(at("APP_MSG OK: Track 1 was extracted successfully"), 0);
    if (c.encodes) {
        EXPECT_EQ(log.filter(QStringLiteral("Waiting for the operation to stop")).size(), 1);
        EXPECT_LT(at("APP_MSG WT: Waiting for the operation to stop"), at("APP_MSG OK: Track 1 compressed"));
    }
    EXPECT_EQ(window->ProgressBar->Position(), 0);
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(FromTheWindow, VantrelCancelTest,
                         ::testing::Values(CancelCase{"Mp3", 0, "mp3", true}, CancelCase{"Ogg", 1, "ogg", true},
                                           CancelCase{"Wav", 2, "wav", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
