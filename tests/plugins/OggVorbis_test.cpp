/*
 * Loads the Ogg Vorbis library with dlopen and calls its convert export on a two-second test WAV
 * made before each test. The results are checked with the external tools ogginfo, oggdec, sox and
 * vorbiscomment. The tests cover rates and bitrates, tag lines turned into comments, progress
 * reports, and error codes that must leave no output file behind.
 */
#include "OggVorbis.h"

#include "support/ExternalTools.h"
#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"

#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr double ToneSeconds = 2.0;

using ConvertFunction = decltype(&convert);

// The library as the ripper uses it: loaded by absolute path, released after the call.
class OggLibrary {
public:
    // RTLD_NOW resolves every symbol at load time, so a broken library fails here, and RTLD_LOCAL
    // keeps its symbols out of later loads.
    OggLibrary() : m_handle(dlopen(OGGVORBIS_LIBRARY, RTLD_NOW | RTLD_LOCAL))
    {
        EXPECT_NE(m_handle.get(), nullptr) << dlerror();
        // convert is looked up only after a successful load; otherwise m_convert stays null and
        // the expectation below fails.
        if (m_handle)
            m_convert = reinterpret_cast<ConvertFunction>(dlsym(m_handle.get(), "convert"));
        EXPECT_NE(m_convert, nullptr);
    }
    int32_t Convert(const QString& wav, const QString& ogg, const QString& tag, int32_t rate, int32_t bitrate,
                    OggProgressCallback progress = nullptr) const
    {
        // File names are passed in the local 8-bit encoding that QFile::encodeName gives.
        return m_convert(QFile::encodeName(wav).constData(), QFile::encodeName(ogg).constData(),
                         QFile::encodeName(tag).constData(), rate, bitrate, 0, progress);
    }

private:
    // Closer unloads the library when m_handle is destroyed. unique_ptr skips the deleter for a
    // null handle.
    struct Closer {
        void operator()(void* handle) const { dlclose(handle); }
    };
    std::unique_ptr<void, Closer> m_handle;
    ConvertFunction m_convert = nullptr;
};

QStringList Comments(const QString& ogg)
{
    const ToolRun run = RunTool("vorbiscomment", {"-l", ogg});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return run.output.split(u'\n', Qt::SkipEmptyParts);
}

double NominalKbps(const QString& ogg)
{
    const ToolRun run = RunTool("ogginfo", {ogg});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // With no matching line the capture is empty and the result is 0.
    return QRegularExpression("Nominal bitrate: ([0-9.]+) kb/s").match(run.output).captured(1).toDouble();
}

class OggVorbisTest : public ::testing::Test {
protected:
    void SetUp() override { MakeRightToneWav(m_wav, ToneSeconds, 44100); }

    QString WriteTag(const QByteArray& text) { return m_folder.Write(QStringLiteral("track.tag"), text); }

    TempFolder m_folder;
    // m_folder must stay declared above these members, because their initialisers use it.
    QString m_wav = m_folder.File(QStringLiteral("track.wav"));
    QString m_ogg = m_folder.File(QStringLiteral("track.ogg"));
    // Each test builds its own fixture, so the library is loaded and unloaded once per test.
    OggLibrary m_library;
};

struct RateCase {
    int32_t rate;
    int32_t bitrate;
    int expectedRate;
    double expectedKbps;
};

class OggRates : public OggVorbisTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(OggRates, GiveAValidFileAtTheChosenRate)
{
    const RateCase& c = GetParam();
    const QString tag = WriteTag("TRACKNUMBER=3\r\nARTIST=Art\r\nALBUM=Alb\r\nGENRE=Rock\r\nYEAR=1999\r\n"
                                 "TITLE=Tit\r\nCOMMENT=Com\r\n");
    ASSERT_EQ(m_library.Convert(m_wav, m_ogg, tag, c.rate, c.bitrate), OGG_OK);

    EXPECT_DOUBLE_EQ(NominalKbps(m_ogg), c.expectedKbps);
    const QString decoded = m_folder.File(QStringLiteral("decoded.wav"));
    ASSERT_EQ(RunTool("oggdec", {"--quiet", "-o", decoded, m_ogg}).exitCode, 0);
    EXPECT_EQ(Soxi(decoded, "-r").toInt(), c.expectedRate);
    EXPECT_NEAR(Soxi(decoded, "-D").toDouble(), ToneSeconds, 0.1);
    EXPECT_LT(ChannelRms(decoded, 1), 0.01);
    EXPECT_NEAR(ChannelRms(decoded, 2), ChannelRms(m_wav, 2), 0.03);
}

// A rate of 0 expects 44100, the rate of the WAV made in SetUp.
INSTANTIATE_TEST_SUITE_P(OggVorbis, OggRates,
                         ::testing::Values(RateCase{44100, 128000, 44100, 128}, RateCase{0, 96000, 44100, 96},
                                           RateCase{22050, 128000, 22050, 128},
                                           // Above what the encoder takes at 8000 Hz: its highest.
                                           RateCase{8000, 320000, 8000, 84}),
                         [](const auto& info) {
                             // Test names must be letters and digits only, such as
                             // Rate44100Bitrate128000.
                             return "Rate" + std::to_string(info.param.rate) + "Bitrate"
                                 + std::to_string(info.param.bitrate);
                         });

TEST_F(OggVorbisTest, TagLinesBecomeUtf8Comments)
{
    // YEAR becomes DATE, an empty COMMENT and the unknown OTHER are dropped, and TITLE=A=B keeps
    // everything after the first '='. Windows-1252 bytes are converted to UTF-8.
    const struct {
        const char* name;
        QByteArray tag;
        QStringList comments;
    } cases[] = {
        {"UTF-8 tag file",
         "TRACKNUMBER=3\r\nARTIST=Caf\xC3\xA9 \xE6\x97\xA5\r\nALBUM=Alb\r\nGENRE=Rock\r\nYEAR=1999\r\nTITLE=A=B\r\n"
         "COMMENT=\r\n",
         {"TRACKNUMBER=3", "ARTIST=Café 日", "ALBUM=Alb", "GENRE=Rock", "DATE=1999", "TITLE=A=B"}},
        {"Windows-1252 tag file", "ARTIST=Caf\xE9 \x80\r\nTITLE=T\r\nOTHER=x\r\n", {"ARTIST=Café €", "TITLE=T"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m_library.Convert(m_wav, m_ogg, WriteTag(c.tag), 44100, 128000), OGG_OK);
        EXPECT_EQ(Comments(m_ogg), c.comments);
    }
    // Without a tag file the output has no comments.
    ASSERT_EQ(m_library.Convert(m_wav, m_ogg, QString(), 44100, 128000), OGG_OK);
    EXPECT_TRUE(Comments(m_ogg).isEmpty());
}

// A global vector collects the percents, because the callback is a plain function pointer with no
// context.
std::vector<int32_t> g_percents;

int32_t RecordPercent(int32_t percent)
{
    g_percents.push_back(percent);
    return percent;
}

TEST_F(OggVorbisTest, ProgressClimbsToHundred)
{
    g_percents.clear();
    ASSERT_EQ(m_library.Convert(m_wav, m_ogg, QString(), 22050, 96000, RecordPercent), OGG_OK);
    ASSERT_GT(g_percents.size(), 2u);
    // The percents must never go down and must end at exactly 100.
    EXPECT_TRUE(std::is_sorted(g_percents.begin(), g_percents.end()));
    EXPECT_EQ(g_percents.back(), 100);
}

TEST_F(OggVorbisTest, FailuresLeaveNoOggFile)
{
    const QString eightBit = m_folder.File(QStringLiteral("eight.wav"));
    ASSERT_EQ(RunTool("sox", {m_wav, "-b", "8", eightBit}).exitCode, 0);
    const QString notWav = m_folder.Write(QStringLiteral("text.wav"), "just text");
    const struct {
        const char* name;
        QString wav;
        QString tag;
        QString ogg;
        int32_t rate;
        int32_t expected;
    } cases[] = {
        {"missing WAV", m_folder.File("missing.wav"), QString(), m_ogg, 44100, OGG_WAV_UNREADABLE},
        {"not a WAV", notWav, QString(), m_ogg, 44100, OGG_WAV_UNREADABLE},
        {"8-bit WAV", eightBit, QString(), m_ogg, 44100, OGG_WAV_UNSUPPORTED},
        {"missing tag file", m_wav, m_folder.File("missing.tag"), m_ogg, 44100, OGG_TAG_UNREADABLE},
        {"rate Vorbis lacks", m_wav, QString(), m_ogg, 96000, OGG_NOT_ENCODABLE},
        {"folder missing", m_wav, QString(), m_folder.File("no/such.ogg"), 44100, OGG_OUTPUT_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_library.Convert(c.wav, c.ogg, c.tag, c.rate, 128000), c.expected);
        // Each failure must remove or never create the Ogg file.
        EXPECT_FALSE(QFile::exists(c.ogg));
    }
}

TEST_F(OggVorbisTest, AFullDiskFailsWithTheSystemsReason)
{
    int32_t result = OGG_OK;
    int reason = 0;
    {
        const FileSizeLimit fullDisk(6000); // the headers and a little audio
        result = m_library.Convert(m_wav, m_ogg, QString(), 44100, 128000);
        // errno is read straight after the call, inside the limit's scope, before the limit is
        // lifted.
        reason = errno;
    }
    EXPECT_EQ(result, OGG_OUTPUT_FAILED);
    EXPECT_EQ(reason, EFBIG);
    EXPECT_FALSE(QFile::exists(m_ogg));

    // A missing output folder fails with the same code but with ENOENT as the reason.
    EXPECT_EQ(m_library.Convert(m_wav, m_folder.File("no/such.ogg"), QString(), 44100, 128000), OGG_OUTPUT_FAILED);
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
