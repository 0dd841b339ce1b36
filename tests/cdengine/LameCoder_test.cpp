/*
 * Drives TLameCoder end to end on real files. The fixture writes a two-second tone WAV into a
 * temporary folder before each test. Each test configures the coder, encodes one or more inputs,
 * and then checks the result with external tools: an MP3 reader for the frame headers, flags and
 * private bit, and a decoder plus sox for the length, channels and surviving tone. Parameterised
 * cases cover the header fields under several settings. Separate tests cover VBR bounds, WAV chunk
 * layouts, raw PCM, channel mixing, refused formats, event order, empty audio, failures that stop
 * a list, setting defaults and the encoder version.
 */
#include "cdengine/LameCoder.h"

#include "support/ExternalTools.h"
#include "support/Mp3Oracle.h"
#include "support/TestSandbox.h"
#include "vcl/core/Paths.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

constexpr double ToneSeconds = 2.0;
constexpr int CdRate = 44100;

// Each test gets a fresh temporary folder, a source.wav written by SetUp before the test body
// runs, and a coder with its default settings.
class LameCoderTest : public ::testing::Test {
protected:
    // The tone goes into the right channel only; the mono mixing test relies on channel 2 carrying
    // it and channel 1 being silent.
    void SetUp() override { MakeRightToneWav(m_source, ToneSeconds, CdRate); }

    // Both lists are cleared before adding, so a coder reused within one test encodes exactly this
    // one pair. The output is named explicitly instead of being derived from the input.
    void EncodeOne(const QString& input, const QString& output)
    {
        m_coder.InputFiles().Clear();
        m_coder.InputFiles().Add(input);
        m_coder.OutputFiles().Clear();
        m_coder.OutputFiles().Add(output);
        m_coder.Encode();
    }

    // 2.0 × 44100 = 88200, the frame count the decoded tone is measured against.
    qint64 SourceFrames() const { return qint64(ToneSeconds * CdRate); }
    // Every decode in a test writes to this one path, so each decode replaces the last.
    QString Decoded() const { return m_folder.File(QStringLiteral("decoded.wav")); }

    // The folder is declared before the path members, so it is constructed first and their
    // initialisers call File on a live folder; moving it below them would break that.
    TempFolder m_folder;
    QString m_source = m_folder.File(QStringLiteral("source.wav"));
    QString m_mp3 = m_folder.File(QStringLiteral("out.mp3"));
    TLameCoder m_coder;
};

// One row of the parameterised test. configure changes the coder from its defaults; the other
// fields are what the written MP3 must show.
struct EncodeCase {
    const char* name;
    std::function<void(TLameCoder&)> configure;
    // The MPEG header's channel-mode field: 0 for stereo, 1 for joint stereo, 3 for mono.
    int mode;
    int sampleRate;
    int bitrate; // kbit/s, 0 for VBR
    bool crc;
    // Compared verbatim with the text Mpg123Flags returns for the file.
    const char* flags;
    bool privateBit;
};

// gtest calls this overload to print a parameter, so a failure shows the case name instead of a
// byte dump of a struct that holds a std::function.
void PrintTo(const EncodeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Combines the fixture with the parameter, so each EncodeCase gets its own fresh folder, source
// and coder.
class EncodeSettings : public LameCoderTest, public ::testing::WithParamInterface<EncodeCase> {};

TEST_P(EncodeSettings, ReachTheFileAndKeepTheAudio)
{
    const EncodeCase& c = GetParam();
    // Runs before EncodeOne so the settings apply to this encode; Defaults leaves the coder as
    // constructed.
    c.configure(m_coder);
    EncodeOne(m_source, m_mp3);

    const Mp3Info info = ReadMp3Info(m_mp3);
    // MPEG-1 Layer III is expected in every case, including the 32000 Hz one, because 32 kHz is
    // one of the MPEG-1 rates.
    EXPECT_EQ(info.version, 1);
    EXPECT_EQ(info.layer, 3);
    EXPECT_EQ(info.mode, c.mode);
    EXPECT_EQ(info.sampleRate, c.sampleRate);
    EXPECT_EQ(info.crc, c.crc);
    // A constant-bitrate case compares kbit/s, for example 192000 / 1000 = 192. For VBR the
    // per-frame bitrate varies, so the header mode and the length are checked instead.
    if (c.bitrate > 0) {
        EXPECT_EQ(info.bitrate / 1000, c.bitrate);
    } else {
        EXPECT_EQ(info.bitrateMode, 2);
        // The header frame carries the real frame count, so the length is exact.
        EXPECT_NEAR(info.length, ToneSeconds, 0.1);
    }
    EXPECT_EQ(Mpg123Flags(m_mp3), QString::fromLatin1(c.flags));
    EXPECT_EQ(PrivateBitOfFirstFrame(m_mp3), c.privateBit);
    // Checks the tone at the MP3's own rate, so for ChosenRateResamples the decode is judged at
    // 32000 Hz against the source's 88200 frames.
    ExpectToneSurvives(m_mp3, SourceFrames(), c.sampleRate, Decoded());
}

// The final lambda turns each case's name into the test-name suffix, for example .../Defaults.
INSTANTIATE_TEST_SUITE_P(
    LameCoder, EncodeSettings,
    ::testing::Values(
        EncodeCase{"Defaults", [](TLameCoder&) {}, 0, 44100, 128, true, "copyright: No, original: No", false},
        EncodeCase{"FlagsAndJointStereo",
                   [](TLameCoder& coder) {
                       coder.SetBitrate(192);
                       coder.SetMode(JSTEREO);
                       coder.SetCRC(false);
                       coder.SetCopyright(true);
                       coder.SetOriginal(true);
                       coder.SetPrivate(true);
                   },
                   1, 44100, 192, false, "copyright: Yes, original: Yes", true},
        EncodeCase{"Vbr",
                   [](TLameCoder& coder) {
                       // Enabling VBR also switches on WriteVBRHeader, as
                       // DefaultsAndTheirCouplings shows; the exact length check in the VBR branch
                       // depends on that header frame.
                       coder.SetEnableVBR(true);
                       coder.SetVBRQuality(2);
                   },
                   0, 44100, 0, true, "copyright: No, original: No", false},
        // The WAV says 44100 Hz; the chosen rate is the rate of the MP3.
        EncodeCase{"ChosenRateResamples", [](TLameCoder& coder) { coder.SetSampleRate(32000); }, 0, 32000, 128, true,
                   "copyright: No, original: No", false}),
    [](const auto& info) { return std::string(info.param.name); });

// With VBR on, Bitrate sets the floor and MaxBitrate the ceiling. The bitrate the reader reports
// must fall between 60000 and 96000 bit/s.
TEST_F(LameCoderTest, VbrKeepsItsBitrateBetweenMinimumAndMaximum)
{
    m_coder.SetEnableVBR(true);
    m_coder.SetBitrate(64);
    m_coder.SetMaxBitrate(96);
    EncodeOne(m_source, m_mp3);
    const Mp3Info info = ReadMp3Info(m_mp3);
    EXPECT_GE(info.bitrate, 60000);
    EXPECT_LE(info.bitrate, 96000);
}

// A WAV header laid out as another writer would: a longer format chunk, chunks before the audio.
QByteArray Rewrap(const QByteArray& sourceWav, int formatSize, const QByteArray& chunksBeforeData)
{
    // Expects the canonical 44-byte layout: the format body at bytes 20 to 35 and audio from byte
    // 44. The body is zero-padded to formatSize, so 18 gives 16 copied bytes, 2 zero bytes and a
    // size field of 18.
    const QByteArray format = sourceWav.mid(20, 16) + QByteArray(formatSize - 16, '\0');
    // For a header-only input this is empty, giving a data chunk of size 0.
    const QByteArray pcm = sourceWav.mid(44);
    // Little-endian, as RIFF requires: 0x12345678 is written as the bytes 78 56 34 12.
    auto dword = [](quint32 value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    // chunksBeforeData is inserted verbatim, so any pad byte must already be part of it.
    QByteArray body = "WAVE" + QByteArray("fmt ") + dword(quint32(format.size())) + format + chunksBeforeData
        + QByteArray("data") + dword(quint32(pcm.size())) + pcm;
    // The RIFF size counts everything after its own 8-byte header, which means the body starting
    // with "WAVE".
    return "RIFF" + dword(quint32(body.size())) + body;
}

// Each layout moves the data chunk away from offset 36, so the coder must walk the chunks instead
// of assuming the canonical header.
TEST_F(LameCoderTest, FindsTheAudioByItsChunks)
{
    QFile source(m_source);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray wav = source.readAll();
    // Confirms the canonical layout that Rewrap's fixed offsets depend on.
    ASSERT_EQ(wav.mid(36, 4), "data");
    // A LIST chunk with a declared size of 5 ("INFO" plus one byte), followed by one pad byte.
    // RIFF pads odd-sized chunks to an even length, so a reader has to skip 6 bytes here, not 5.
    const QByteArray list = QByteArray("LIST") + QByteArray("\x05\0\0\0", 4) + QByteArray("INFOx\0", 6);
    const struct {
        const char* name;
        int formatSize;
        QByteArray before;
    } layouts[] = {{"18-byte format", 18, {}}, {"padded LIST chunk", 16, list}, {"both", 18, list + list}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // Every layout overwrites the same file, and its MP3 replaces the previous one.
        const QString input = m_folder.Write(QStringLiteral("layout.wav"), Rewrap(wav, layout.formatSize, layout.before));
        EncodeOne(input, m_mp3);
        ExpectToneSurvives(m_mp3, SourceFrames(), CdRate, Decoded());
    }
}

TEST_F(LameCoderTest, EncodesRawMonoPcmAtTheChosenRate)
{
    const QString raw = m_folder.File(QStringLiteral("mono.raw"));
    // Writes only the right channel (remix 2) as headerless signed 16-bit little-endian PCM. With
    // no header to read, the test expects the coder to take 44100 Hz from its SampleRate and one
    // channel from MONO.
    ASSERT_EQ(RunTool("sox", {m_source, "-t", "raw", "-e", "signed", "-b", "16", "-L", raw, "remix", "2"}).exitCode, 0);
    m_coder.SetMode(MONO);
    m_coder.SetBitrate(64);
    EncodeOne(raw, m_mp3);
    const Mp3Info info = ReadMp3Info(m_mp3);
    EXPECT_EQ(info.mode, 3);
    EXPECT_EQ(info.sampleRate, CdRate);
    const QString decoded = DecodeMp3(m_mp3, Decoded());
    EXPECT_EQ(Soxi(decoded, "-c").toInt(), 1);
    EXPECT_NEAR(Soxi(decoded, "-D").toDouble(), ToneSeconds, 0.1);
}

// A WAV is encoded in its own channels, mixed down to one when MONO is chosen: every MP3 keeps
// the source's length as lame decodes it and sox measures it.
TEST_F(LameCoderTest, EncodesAWavInItsChannelsAndMixesDownForMono)
{
    // The mono WAV holds only the right channel, which carries the tone.
    const QString mono = m_folder.File(QStringLiteral("mono.wav"));
    ASSERT_EQ(RunTool("sox", {m_source, mono, "remix", "2"}).exitCode, 0);
    const struct {
        const char* name;
        QString input;
        TLameMode mode;
    } cases[] = {{"mono WAV, stereo chosen", mono, STEREO},
                 {"mono WAV, joint stereo chosen", mono, JSTEREO},
                 {"mono WAV, mono chosen", mono, MONO},
                 {"stereo WAV, mono chosen", m_source, MONO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_coder.SetMode(c.mode);
        EncodeOne(c.input, m_mp3);
        // Every case must give mono (mode 3), because either the input or the chosen mode has a
        // single channel.
        EXPECT_EQ(ReadMp3Info(m_mp3).mode, 3);
        const QString decoded = DecodeMp3(m_mp3, Decoded());
        EXPECT_EQ(Soxi(decoded, "-c").toInt(), 1);
        EXPECT_NEAR(Soxi(decoded, "-D").toDouble(), ToneSeconds, 0.1);
        // The right channel's tone at its level, or at half of it mixed with the silent left one.
        const double expected = ChannelRms(m_source, 2) * (c.input == mono ? 1.0 : 0.5);
        // Allows 10 % either side of the expected RMS.
        EXPECT_NEAR(ChannelRms(decoded, 1), expected, expected * 0.1);
    }
}

// sox converts the 16-bit source into each refused format. The message must report the format tag,
// channel count and bits read from the header, and no MP3 may be left behind.
TEST_F(LameCoderTest, RefusesAWavThatIsNot16BitPcm)
{
    const struct {
        const char* name;
        QStringList soxOptions;
        const char* layout;
    } cases[] = {{"8-bit", {"-b", "8", "-e", "unsigned-integer"}, "format 1, 2 channels, 8 bits"},
                 {"24-bit", {"-b", "24"}, "format 65534, 2 channels, 24 bits"},
                 {"float", {"-b", "32", "-e", "floating-point"}, "format 3, 2 channels, 32 bits"},
                 {"four channels", {"-c", "4"}, "format 65534, 4 channels, 16 bits"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = m_folder.File(QStringLiteral("refused.wav"));
        ASSERT_EQ(RunTool("sox", QStringList{m_source} + c.soxOptions + QStringList{input}).exitCode, 0);
        // Removed first, so the final check proves this encode wrote nothing and is not fooled by
        // a file from an earlier case.
        QFile::remove(m_mp3);
        try {
            EncodeOne(input, m_mp3);
            ADD_FAILURE() << "no exception";
        } catch (const ELameError& error) {
            EXPECT_EQ(error.Message(),
                      QStringLiteral("Unsupported WAV format (%1): only 16-bit PCM in one or two channels can be encoded")
                          .arg(QLatin1String(c.layout)));
        }
        EXPECT_FALSE(QFile::exists(m_mp3));
    }
}

// SetInputFiles is given no outputs, so the output names are derived: source.wav in the folder
// becomes source.mp3 there, and likewise second.mp3.
TEST_F(LameCoderTest, ReportsFilesInOrderAndProgressUpToHundred)
{
    QStringList events;
    std::vector<int> percents;
    // Records "1" when the sender is the coder itself.
    m_coder.OnBeginProcess = [&](QObject* sender) { events << "begin process" << QString::number(sender == &m_coder); };
    m_coder.OnBeginFile = [&](QObject*, quint16 num, const QString& name) {
        events << QStringLiteral("begin %1 %2").arg(num).arg(ExtractFileName(name));
    };
    m_coder.OnEndFile = [&](QObject*, quint16 num, const QString& name) {
        events << QStringLiteral("end %1 %2").arg(num).arg(ExtractFileName(name));
    };
    m_coder.OnEndProcess = [&](QObject*) { events << "end process"; };
    m_coder.OnProgress = [&](QObject*, quint16 percent) { percents.push_back(percent); };
    const QString second = m_folder.File(QStringLiteral("second.wav"));
    ASSERT_TRUE(QFile::copy(m_source, second));
    TStringList inputs;
    inputs.Add(m_source);
    inputs.Add(second);
    m_coder.SetInputFiles(inputs);

    m_coder.Encode();

    // Expected order: the process begin, then a begin/end pair per file with zero-based numbers in
    // list order, then the process end.
    EXPECT_EQ(events, QStringList({"begin process", "1", "begin 0 source.wav", "end 0 source.mp3", "begin 1 second.wav",
                                   "end 1 second.mp3", "end process"}));
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    // Two files: the percentage restarts once, and never falls within a file.
    int restarts = 0;
    // Counts each drop between consecutive reports; a single drop is where the second file starts
    // lower than the first ended.
    for (size_t i = 1; i < percents.size(); ++i)
        restarts += percents[i] < percents[i - 1];
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(QFile::exists(m_folder.File("second.mp3")));
}

// The 44-byte header alone, rewrapped, gives a data chunk of size 0. The file still gets its begin
// and end events but no progress, and the MP3 holds only what the encoder flushes, which must be
// under 2000 bytes.
TEST_F(LameCoderTest, WavWithoutAudioGivesOnlyTheFlush)
{
    QFile source(m_source);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString empty = m_folder.Write(QStringLiteral("empty.wav"), Rewrap(source.read(44), 16, {}));
    int fileEvents = 0;
    bool progressed = false;
    // One lambda serves both events, so a count of 2 means one begin and one end.
    m_coder.OnBeginFile = m_coder.OnEndFile = [&](QObject*, quint16, const QString&) { ++fileEvents; };
    m_coder.OnProgress = [&](QObject*, quint16) { progressed = true; };
    EncodeOne(empty, m_mp3);
    EXPECT_EQ(fileEvents, 2);
    EXPECT_FALSE(progressed);
    EXPECT_LT(QFile(m_mp3).size(), 2000);
}

// Each case puts a failing file first and a good one second. The exception must end the whole
// list, so second.mp3 is never created.
TEST_F(LameCoderTest, FailuresRaiseAndStopTheList)
{
    const QString missing = m_folder.File(QStringLiteral("missing.wav"));
    // A RIFF/WAVE header with no chunks; its declared size of 4 covers just "WAVE".
    const QString noData = m_folder.Write(QStringLiteral("nodata.wav"), QByteArray("RIFF\x04\0\0\0WAVE", 12));
    const struct {
        const char* name;
        QString input;
        QString output;
        std::function<void(TLameCoder&)> configure;
        QString message;
    } cases[] = {
        {"missing input", missing, m_mp3, {}, QStringLiteral("Cannot open file \"%1\"").arg(missing)},
        {"output folder missing", m_source, m_folder.File("no/such/out.mp3"), {},
         QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(m_folder.File("no/such/out.mp3"))},
        {"no data chunk", noData, m_mp3, {}, "Read Error"},
        {"disk full", m_source, "/dev/full", {}, "Cannot write file \"/dev/full\". No space left on device"},
        {"rate the encoder refuses", m_source, m_mp3, [](TLameCoder& coder) { coder.SetSampleRate(12345); },
         "beInitStream failed 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_mp3);
        // A fresh coder per case, so a configured sample rate cannot carry into the next case.
        TLameCoder coder;
        if (c.configure)
            c.configure(coder);
        bool begun = false;
        coder.OnBeginFile = [&](QObject*, quint16, const QString&) { begun = true; };
        coder.InputFiles().Add(c.input);
        coder.OutputFiles().Add(c.output);
        coder.InputFiles().Add(m_source);
        coder.OutputFiles().Add(m_folder.File("second.mp3"));
        try {
            coder.Encode();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
        EXPECT_FALSE(QFile::exists(m_folder.File("second.mp3")));
        // Applies to the cases that write to m_mp3, except the no-data case, which fails while
        // reading.
        if (c.output == m_mp3 && c.message != "Read Error") {
            // Refused before anything was written.
            EXPECT_FALSE(begun);
            EXPECT_FALSE(QFile::exists(m_mp3));
        }
    }
}

// Besides the defaults, checks the coupling: enabling VBR turns WriteVBRHeader on, and disabling
// VBR turns it off again.
TEST(LameCoderSettings, DefaultsAndTheirCouplings)
{
    TLameCoder coder;
    EXPECT_EQ(coder.SampleRate(), 44100);
    EXPECT_EQ(coder.ResampleRate(), 0);
    EXPECT_EQ(coder.Bitrate(), 128);
    EXPECT_EQ(coder.MaxBitrate(), 320);
    EXPECT_EQ(coder.Quality(), NORMAL_QUALITY);
    EXPECT_EQ(coder.Mode(), STEREO);
    EXPECT_TRUE(coder.CRC());
    EXPECT_FALSE(coder.Private() || coder.Copyright() || coder.Original() || coder.WriteVBRHeader() || coder.EnableVBR());
    EXPECT_EQ(coder.VBRQuality(), 4);
    EXPECT_EQ(coder.DefaultExt(), ".mp3");

    coder.SetEnableVBR(true);
    EXPECT_TRUE(coder.WriteVBRHeader());
    coder.SetEnableVBR(false);
    EXPECT_FALSE(coder.WriteVBRHeader());
}

// A derived output name replaces the last extension with DefaultExt and keeps earlier dots ("01.
// Intro.wav" becomes "01. Intro.MP3"); a name with no extension gets DefaultExt appended. Assign
// copies settings, including the VBR header flag, but not the file lists.
TEST(LameCoderSettings, InputFilesDeriveOutputsAndAssignCopiesSettingsOnly)
{
    TLameCoder source;
    source.SetBitrate(256);
    source.SetMode(JSTEREO);
    source.SetEnableVBR(true);
    source.SetDefaultExt(".MP3");
    TStringList inputs;
    inputs.Add("/music/01. Intro.wav");
    inputs.Add("/music/raw");
    source.SetInputFiles(inputs);
    EXPECT_EQ(source.OutputFiles().ToStringList(), QStringList({"/music/01. Intro.MP3", "/music/raw.MP3"}));

    TLameCoder copy;
    copy.Assign(source);
    EXPECT_EQ(copy.Bitrate(), 256);
    EXPECT_EQ(copy.Mode(), JSTEREO);
    EXPECT_TRUE(copy.WriteVBRHeader());
    EXPECT_EQ(copy.InputFiles().Count(), 0);
}

TEST(LameVersion, MatchesTheInstalledEncoder)
{
    // Parses the major and minor numbers from the installed lame's version banner and compares
    // them with TLameVersion, then checks that Assign carries them over.
    const ToolRun run = RunTool("lame", {"--version"});
    const QRegularExpressionMatch match = QRegularExpression("version (\\d+)\\.(\\d+)").match(run.output);
    ASSERT_TRUE(match.hasMatch()) << run.output.toStdString();
    TLameVersion version;
    EXPECT_EQ(version.MajorVersion(), match.captured(1).toInt());
    EXPECT_EQ(version.MinorVersion(), match.captured(2).toInt());
    TLameVersion copy;
    copy.Assign(version);
    EXPECT_EQ(copy.MinorVersion(), version.MinorVersion());
}

} // namespace
