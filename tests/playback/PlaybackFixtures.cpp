/*
 * Builds the media files that the playback tests share, once per test program. Make runs the
 * external tools one after another in one folder, and later steps read files made by earlier ones:
 * the MP3 comes from the WAV, the cover MP3 from the MP3 and a PNG, and the broken MP3 from the
 * MP3. The order of steps therefore matters. A tool that fails adds a non-fatal test failure, and
 * Make still fills in every path. Fixtures keeps both the folder and the result in function-local
 * statics.
 */
#include "playback/PlaybackFixtures.h"

#include "support/ExternalTools.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A non-zero exit is reported with the tool's error text but does not stop Make, so later fixtures
// are still tried.
void Run(const QString& program, const QStringList& arguments)
{
    const ToolRun run = RunTool(program, arguments);
    if (run.exitCode != 0)
        ADD_FAILURE() << program.toStdString() << " failed: " << run.errors.toStdString();
}

// A good MP3's start, then noise: seeded, so every run plays the same bytes.
void WriteBrokenMp3(const QString& mp3, const QString& path)
{
    QFile good(mp3);
    QFile broken(path);
    // On failure nothing is written, so the broken file may be missing or empty while its path is
    // still returned.
    if (!good.open(QIODevice::ReadOnly) || !broken.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot make " << path.toStdString();
        return;
    }
    // 200 * 1024 = 204,800 bytes; divided by sizeof(quint32) = 4, that gives 51,200 words, which
    // fill the whole buffer exactly.
    QByteArray noise(200 * 1024, '\0');
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / sizeof(quint32));
    // read(3000) takes at most the first 3,000 bytes of the good MP3, so a shorter MP3 gives a
    // shorter valid start.
    broken.write(good.read(3000) + noise);
}

PlaybackFixtures Make(const QString& folder)
{
    PlaybackFixtures f;
    const auto path = [&](const char* name) { return folder + QLatin1Char('/') + QLatin1String(name); };
    f.wav = path("tone.wav");
    // -n means no input file: synth generates 1.2 s of a 440 Hz sine at 44.1 kHz, 16-bit, two
    // channels, which is 52,920 frames.
    Run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-b"),
                                QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("2"), f.wav, QStringLiteral("synth"),
                                QStringLiteral("1.2"), QStringLiteral("sine"), QStringLiteral("440")});
    f.mp3 = path("tone.mp3");
    // lame encodes f.wav, so this step must come after the sox step.
    Run(QStringLiteral("lame"), {QStringLiteral("--quiet"), f.wav, f.mp3});
    const QString cover = path("cover.png");
    // One 64x64 red frame is saved as a PNG. It is only an input for the next step and is not kept
    // in the fixtures.
    Run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                   QStringLiteral("-i"), QStringLiteral("color=c=red:s=64x64"), QStringLiteral("-frames:v"),
                                   QStringLiteral("1"), cover});
    f.coverMp3 = path("cover.mp3");
    // The two -map options take every stream of both inputs, and -c copy keeps them without
    // re-encoding. The picture stream is marked as attached_pic inside an ID3v2.3 tag.
    Run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), f.mp3,
                                   QStringLiteral("-i"), cover, QStringLiteral("-map"), QStringLiteral("0"),
                                   QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("copy"),
                                   QStringLiteral("-id3v2_version"), QStringLiteral("3"), QStringLiteral("-disposition:v"),
                                   QStringLiteral("attached_pic"), f.coverMp3});
    f.ogg = path("tone.ogg");
    Run(QStringLiteral("oggenc"), {QStringLiteral("--quiet"), QStringLiteral("-o"), f.ogg, f.wav});
    f.mpg = path("picture.mpg");
    // Two generated inputs of 1.2 s each, a test picture and a sine, are encoded as MPEG-1 video
    // with MP2 sound.
    Run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                   QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=25:duration=1.2"),
                                   QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("sine=frequency=440:duration=1.2"), QStringLiteral("-c:v"),
                                   QStringLiteral("mpeg1video"), QStringLiteral("-q:v"), QStringLiteral("2"),
                                   QStringLiteral("-c:a"), QStringLiteral("mp2"), f.mpg});
    f.tinyWav = path("tiny.wav");
    // 0.02 s at 44.1 kHz is 882 frames.
    Run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                                QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), f.tinyWav,
                                QStringLiteral("synth"), QStringLiteral("0.02"), QStringLiteral("sine"), QStringLiteral("440")});
    f.emptyWav = path("empty.wav");
    // trim 0 0 keeps zero samples, so only the WAV header is written.
    Run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                                QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), f.emptyWav,
                                QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("0")});
    f.brokenMp3 = path("broken.mp3");
    WriteBrokenMp3(f.mp3, f.brokenMp3);
    f.textMp3 = path("notes.mp3");
    QFile text(f.textMp3);
    if (text.open(QIODevice::WriteOnly))
        text.write(QByteArray("These are notes, not music.\n").repeated(200));
    // Nothing is ever created at this path.
    f.missing = path("gone.mp3");
    f.folder = path("folder.mp3");
    // A directory whose name ends in .mp3.
    QDir().mkpath(f.folder);
    f.fifo = path("pipe.mp3");
    // A named pipe with owner-only access. Nothing here writes into it.
    mkfifo(QFile::encodeName(f.fifo).constData(), 0600);
    f.device = QStringLiteral("/dev/null");
    return f;
}

} // namespace

const PlaybackFixtures& Fixtures()
{
    // Declared before fixtures, so it is built first and destroyed after it; the folder is removed
    // at program exit.
    static QTemporaryDir folder;
    static const PlaybackFixtures fixtures = Make(folder.path());
    return fixtures;
}
