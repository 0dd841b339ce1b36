/*
 * Tests the wave classes of capture/WaveStorage.h: in-memory TWave images, file-backed TWaveFile,
 * TWaveConverter, and the item, collection and storage types built on them. Most tests put samples
 * in with Fill, which runs one BeginRewritePCM/Write/EndRewrite session. They read the samples
 * back with Samples, which runs one BeginRead/Read/EndRead session, and then check the memory
 * image byte by byte. The expectations fix a layout: the RIFF size sits at offset 4, the data size
 * at offset 42, and the samples start at offset 46. AddressSpaceHeadroom and QtWarnings are scoped
 * guards that cap the process's memory and collect Qt messages. WriteErrorAt runs a write under a
 * file size cap and turns the EWriteError it raises into text.
 */
#include "CaptureTestSupport.h"
#include "capture/WaveStorage.h"
#include "support/ExternalTools.h"
#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QtEndian>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// While it lives, the process may map only a little more memory than it has mapped now: an
// allocation of gigabytes fails instead of going through.
class AddressSpaceHeadroom {
public:
    // Reads the first field of /proc/self/statm, the mapped size in pages, and multiplies it by
    // the page size. The soft RLIMIT_AS becomes that size plus bytes, never above the hard limit.
    // Example: 100000 pages of 4096 bytes plus 256 MiB gives a cap of 678035456 bytes.
    explicit AddressSpaceHeadroom(rlim_t bytes)
    {
        // The old limits are saved before anything changes, so the destructor can put them back.
        getrlimit(RLIMIT_AS, &m_previous);
        QFile statm(QStringLiteral("/proc/self/statm"));
        const rlim_t mapped = statm.open(QIODevice::ReadOnly)
            ? statm.readAll().split(' ').value(0).toULongLong() * static_cast<rlim_t>(sysconf(_SC_PAGESIZE))
            : 0;
        // Only rlim_cur is lowered; the hard limit is kept, so the destructor can raise the soft
        // limit again.
        rlimit limit = m_previous;
        limit.rlim_cur = qMin(mapped + bytes, m_previous.rlim_max);
        // When statm can't be read, mapped is 0 and setrlimit is skipped by the short circuit, so
        // no cap of bytes alone is ever set. Applied then reports false, and callers assert on it.
        m_applied = mapped > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
    }
    // Restores the saved limits even when none were changed, which rewrites the same values.
    ~AddressSpaceHeadroom() { setrlimit(RLIMIT_AS, &m_previous); }
    // Copying is deleted so that exactly one object restores the saved limit.
    AddressSpaceHeadroom(const AddressSpaceHeadroom&) = delete;
    AddressSpaceHeadroom& operator=(const AddressSpaceHeadroom&) = delete;
    bool Applied() const { return m_applied; }

private:
    rlimit m_previous{};
    bool m_applied = false;
};

// Builds a format record from the enum through SetPCMAudioFormatS.
TWaveFormatEx Pcm(TPCMFormat format)
{
    TWaveFormatEx record;
    SetPCMAudioFormatS(record, format);
    return record;
}

// A wave of the format holding data.
void Fill(TWaveStreamAdapter& wave, TPCMFormat format, const QByteArray& data)
{
    // These asserts return only from this void helper, so gtest records the failure and the
    // calling test goes on.
    ASSERT_TRUE(wave.BeginRewritePCM(format));
    ASSERT_EQ(wave.Write(data.constData(), data.size()), data.size());
    ASSERT_TRUE(wave.EndRewrite());
}

// Returns an empty array when BeginRead is refused. Otherwise it reads 4096-byte blocks until Read
// returns 0 or -1, and ends the session so a later write can begin.
QByteArray Samples(TWaveStreamAdapter& wave)
{
    QByteArray samples;
    if (!wave.BeginRead())
        return samples;
    char block[4096];
    for (qint64 got; (got = wave.Read(block, sizeof block)) > 0;)
        samples.append(block, got);
    wave.EndRead();
    return samples;
}

TEST(WaveStreams, ARewriteWritesTheImageAndCutsWhatAnOlderOneLeft)
{
    TWave wave;
    // 176400 bytes at CD rate (176400 bytes a second) make 1000 ms. The bit rate is 176400 × 8 /
    // 1000 = 1411.2, truncated to 1411.
    Fill(wave, Stereo16bit44100Hz, FakeRecording(176400));
    EXPECT_EQ(wave.Length(), 1000);
    EXPECT_EQ(wave.BitRate(), 1411);

    Fill(wave, Mono8Bit8000Hz, QByteArray("abc"));
    const QByteArray image = static_cast<QBuffer*>(wave.Stream())->data();
    // 50 = 46 header bytes + 3 samples + 1 pad byte. The RIFF size 42 is 50 − 8. None of the
    // 176400 older bytes remain.
    EXPECT_EQ(image.size(), 50);
    EXPECT_EQ(qFromLittleEndian<quint32>(image.constData() + 4), 42u);
    EXPECT_EQ(qFromLittleEndian<quint32>(image.constData() + 42), 3u);
    EXPECT_EQ(image.mid(46), QByteArray("abc\0", 4));
    EXPECT_EQ(wave.DataSize(), 3);
    EXPECT_EQ(wave.GetPCMFormat(), Mono8Bit8000Hz);
}

// Qt's warnings while it lives.
class QtWarnings {
public:
    // Installs Keep and keeps the handler it replaces, which the destructor puts back.
    QtWarnings() { m_previous = qInstallMessageHandler(&Keep); }
    ~QtWarnings() { qInstallMessageHandler(m_previous); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;
    // The list is a function-local static, so it outlives each QtWarnings. The test reads it after
    // the guard is gone and clears it itself.
    static QStringList& Texts()
    {
        static QStringList texts;
        return texts;
    }

private:
    // Keeps every message type, not only warnings, so any message Qt emits fails the test.
    static void Keep(QtMsgType, const QMessageLogContext&, const QString& text) { Texts().append(text); }
    QtMessageHandler m_previous = nullptr;
};

TEST(WaveStreams, AChunkSizedPastTheFilesEndGrowsNothing)
{
    TempFolder folder;
    // "RIFF", "WAVE", then a "JUNK" chunk of 1 GB, and one of nearly 2 GB, in 20 bytes.
    for (const char* junkSize : {"00000040", "f0ffff7f"}) {
        SCOPED_TRACE(junkSize);
        const QString path = folder.Write(QStringLiteral("junk.wav"),
                                          QByteArray::fromHex(QByteArray("524946462400000057415645" "4a554e4b") + junkSize));
        TWave wave;
        // The list is cleared for each junk size, because it is shared across the loop.
        QtWarnings::Texts().clear();
        {
            // Growing the memory stream to the chunk's end would fail here, and Qt would say so.
            const AddressSpaceHeadroom headroom(256 * 1024 * 1024);
            ASSERT_TRUE(headroom.Applied());
            // Declared after the headroom, so it is destroyed first and Qt messages go back to the
            // old handler before the memory cap is lifted.
            const QtWarnings warnings;
            EXPECT_NO_THROW(wave.LoadFromFile(path));
            EXPECT_FALSE(wave.Valid());
        }
        // Checked after both guards are gone, so join and toStdString run without the memory cap.
        EXPECT_TRUE(QtWarnings::Texts().isEmpty()) << QtWarnings::Texts().join('\n').toStdString();
        // The stream holds exactly the 20 bytes of the file, with nothing grown toward the chunk's
        // declared end.
        EXPECT_EQ(wave.Stream()->size(), 20);
    }
}

// The two sizes an image declares: RIFF's and the data chunk's.
std::pair<quint32, quint32> DeclaredSizes(const QByteArray& image)
{
    // Reads the RIFF size at offset 4 and the data size at offset 42, both little-endian.
    return {qFromLittleEndian<quint32>(image.constData() + 4), qFromLittleEndian<quint32>(image.constData() + 42)};
}

TEST(WaveStreams, AnImageBeingWrittenDeclaresItsSizesEverySecondOfSamples)
{
    TWave wave;
    // Writes of 1000 bytes should update the header once at least 8000 undeclared bytes have built
    // up. Trace: the header says 8000 after the 8th write and 16000 after the 16th. The last 4000
    // bytes stay undeclared until EndRewrite.
    ASSERT_TRUE(wave.BeginRewritePCM(Mono8Bit8000Hz)); // 8000 bytes a second
    const QByteArray samples = FakeRecording(20000);
    qint64 declared = 0;
    for (qint64 written = 0; written < samples.size(); written += 1000) {
        ASSERT_EQ(wave.Write(samples.constData() + written, 1000), 1000);
        const QByteArray image = static_cast<QBuffer*>(wave.Stream())->data();
        // Mirrors that cadence: declared moves to the written total once the undeclared part
        // reaches one second of bytes.
        if (written + 1000 - declared >= 8000)
            declared = written + 1000;
        SCOPED_TRACE(written + 1000);
        EXPECT_EQ(DeclaredSizes(image), std::pair(quint32(38 + declared), quint32(declared)));
        // Cut where it was declared, the image is whole.
        TWave cut;
        QBuffer head;
        // Keeping 46 + declared bytes is what a crash right after the last header update would
        // leave. Such a head must load with that many samples.
        head.setData(image.left(46 + declared));
        ASSERT_TRUE(head.open(QIODevice::ReadOnly));
        cut.LoadFromStream(head);
        EXPECT_EQ(cut.DataSize(), declared);
    }
    EXPECT_EQ(declared, 16000);
    ASSERT_TRUE(wave.EndRewrite());
    // EndRewrite declares all 20000 bytes, with RIFF 38 + 20000.
    EXPECT_EQ(DeclaredSizes(static_cast<QBuffer*>(wave.Stream())->data()), std::pair(quint32(20038), quint32(20000)));
}

TEST(WaveStreams, ReadingAndWritingExcludeEachOther)
{
    TWave wave;
    Fill(wave, Mono8Bit8000Hz, FakeRecording(8000));
    ASSERT_TRUE(wave.BeginRead());
    // While a read session is open, both starting a rewrite and writing are refused, and Write
    // reports -1.
    EXPECT_FALSE(wave.BeginRewritePCM(Stereo16bit44100Hz));
    EXPECT_EQ(wave.Write("x", 1), -1);
    wave.SetPosition(7990);
    char tail[100];
    // The read starts at 7990, so only the last 10 of the 8000 bytes come back, and the position
    // ends at the data size.
    EXPECT_EQ(wave.Read(tail, sizeof tail), 10);
    EXPECT_EQ(QByteArray(tail, 10), FakeRecording(8000).mid(7990));
    EXPECT_EQ(wave.Position(), 8000);
    EXPECT_TRUE(wave.EndRead());
    // Once the read session ends, the position is -1 and Read returns -1.
    EXPECT_EQ(wave.Position(), -1);
    EXPECT_EQ(wave.DataSize(), 8000);
    EXPECT_EQ(wave.Read(tail, 1), -1);
}

TEST(WaveStreams, EditsCutInsertAndSilence)
{
    TWave wave;
    int changes = 0;
    wave.OnChanging = [&](TObject*) { ++changes; };
    const QByteArray second = FakeRecording(16000);
    // Mono16bit8000Hz is 16000 bytes a second, so these 16000 bytes are 1000 ms. Deleting 500 ms
    // at 0 drops the first 8000 bytes.
    Fill(wave, Mono16bit8000Hz, second);
    ASSERT_TRUE(wave.Delete(0, 500));
    EXPECT_EQ(wave.Length(), 500);
    EXPECT_EQ(Samples(wave), second.mid(8000));
    // 500 ms of silence is 8000 zero bytes, since 16-bit silence is 0.
    ASSERT_TRUE(wave.InsertSilence(0, 500));
    EXPECT_EQ(wave.Length(), 1000);
    EXPECT_EQ(Samples(wave), QByteArray(8000, '\0') + second.mid(8000));
    // A start at 2000 ms lies past the 1000 ms length, and a 0 ms insert is refused.
    EXPECT_FALSE(wave.Delete(2000, 10));
    EXPECT_FALSE(wave.InsertSilence(0, 0));

    TWave other;
    Fill(other, Mono16bit8000Hz, QByteArray("wxyz"));
    ASSERT_TRUE(wave.Insert(100000, other)); // past the end: appended
    EXPECT_TRUE(Samples(wave).endsWith("wxyz"));
    TWave eightBit;
    Fill(eightBit, Mono8Bit8000Hz, QByteArray("wxyz"));
    // An 8-bit source doesn't match the 16-bit target, so Insert refuses it.
    EXPECT_FALSE(wave.Insert(0, eightBit));
    // Three means the Delete, the InsertSilence and the appending Insert. Neither Fill nor any
    // refused edit raised OnChanging.
    EXPECT_EQ(changes, 3); // one notice per change
}

TEST(WaveStreams, LockedMemoryDataIsTheStreamItself)
{
    TWave wave;
    Fill(wave, Stereo16bit8000Hz, QByteArray::fromHex("0100020003000400"));
    char* data = nullptr;
    // With false, the pointer is the buffer itself at the sample offset 46, so writing through it
    // changes the wave.
    ASSERT_TRUE(wave.LockData(data, false));
    EXPECT_EQ(data, static_cast<QBuffer*>(wave.Stream())->buffer().constData() + 46);
    data[0] = 9;
    EXPECT_TRUE(wave.UnlockData(data, false));
    EXPECT_EQ(Samples(wave).at(0), 9);

    // With true, a write through the pointer doesn't reach the samples, as the unchanged 9 shows.
    ASSERT_TRUE(wave.LockData(data, true));
    data[0] = 5;
    EXPECT_TRUE(wave.UnlockData(data, false));
    EXPECT_EQ(Samples(wave).at(0), 9);

    ASSERT_TRUE(wave.Invert());
    // Invert reverses whole 4-byte stereo frames and keeps each frame's channel order: [09 00 02
    // 00][03 00 04 00] becomes [03 00 04 00][09 00 02 00].
    EXPECT_EQ(Samples(wave).toHex(), QByteArray("0300040009000200"));
    ASSERT_TRUE(wave.ChangeVolume(100));
    // Volume +100 doubles each sample: 3→6, 4→8, 9→18 (0x12), 2→4. Values this small still give
    // peak level 0.
    EXPECT_EQ(Samples(wave).toHex(), QByteArray("0600080012000400"));
    EXPECT_EQ(wave.PeakLevel(), 0);
}

TEST(WaveStreams, FilesLoadSaveCompareAndCrop)
{
    TempFolder folder;
    const QString path = folder.File(QStringLiteral("a.wav"));
    TWave wave;
    Fill(wave, Mono8Bit8000Hz, FakeRecording(801));
    wave.SaveToFile(path);
    {
        TWaveFile file(path, QIODevice::ReadWrite);
        EXPECT_TRUE(file.Equals(wave));
        // On 8-bit mono, Invert reverses every byte, which is why the reloaded samples equal the
        // recording reversed.
        ASSERT_TRUE(file.Invert());
        EXPECT_FALSE(file.Equals(wave));
        file.Stream()->seek(file.Stream()->size());
        file.Stream()->write("trailing junk");
        // Crop cuts the bytes written after the wave, leaving 46 + 801.
        file.Crop();
        EXPECT_EQ(file.Stream()->size(), 46 + 801);
    }
    TWave loaded;
    loaded.LoadFromFile(path);
    QByteArray reversed = FakeRecording(801);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(Samples(loaded), reversed);
    // A missing file raises EFOpenError both from LoadFromFile and from the TWaveFile constructor.
    EXPECT_THROW(loaded.LoadFromFile(folder.File(QStringLiteral("missing.wav"))), EFOpenError);
    EXPECT_THROW(TWaveFile(folder.File(QStringLiteral("missing.wav")), QIODevice::ReadOnly), EFOpenError);
    loaded.Clear();
    EXPECT_TRUE(loaded.Empty());
    EXPECT_FALSE(loaded.Valid());
    // A cleared wave has no format, so the peak level is -1 and the format text is empty.
    EXPECT_EQ(loaded.PeakLevel(), -1);
    EXPECT_EQ(loaded.AudioFormat(), QString());
}

// What the write raises at a file size limit: the write error's message, or "none".
QString WriteErrorAt(rlim_t limit, const std::function<void()>& write)
{
    try {
        const FileSizeLimit fullDisk(limit);
        write();
    } catch (const EWriteError& error) {
        return error.Message();
    }
    return QStringLiteral("none");
}

// A disk that fills within the image's last 16 KiB: every road that writes the image says so,
// and a file saved over keeps what it held, with no temporary left beside it.
TEST(WaveStreams, AFullDiskRaisesOnEveryWriteAndASaveKeepsTheOldFile)
{
    TempFolder folder;
    TWave wave;
    Fill(wave, Stereo16bit44100Hz, FakeRecording(100000));
    const qint64 imageSize = wave.Stream()->size();
    const QString path = folder.Write(QStringLiteral("a.wav"), QByteArray("the older take"));
    const QString streamed = folder.File(QStringLiteral("streamed.wav"));
    const QString loaded = folder.File(QStringLiteral("loaded.wav"));
    const QString message = QStringLiteral("Cannot write file \"%1\". File too large");
    for (const qint64 missing : {1, 5000, 16 * 1024}) {
        SCOPED_TRACE(missing);
        // The cap falls 1, 5000 or 16384 bytes short of the image, so each write fails within its
        // last 16 KiB.
        const rlim_t limit = rlim_t(imageSize - missing);
        EXPECT_EQ(WriteErrorAt(limit, [&] { wave.SaveToFile(path); }), message.arg(path));
        EXPECT_EQ(ReadFile(path), "the older take");
        // Only a.wav is in the folder, so the failed save left no temporary file beside it.
        EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList{QStringLiteral("a.wav")});

        QFile target(streamed);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        EXPECT_EQ(WriteErrorAt(limit, [&] { wave.SaveToStream(target); }), message.arg(streamed));
        target.close();
        // Each round removes the partial file, so every pass starts from nothing.
        QFile::remove(streamed);

        TWaveFile file(loaded, QIODevice::ReadWrite);
        // Rewinds the in-memory image before LoadFromStream reads it into the file.
        wave.Stream()->seek(0);
        EXPECT_EQ(WriteErrorAt(limit, [&] { file.LoadFromStream(*wave.Stream()); }), message.arg(loaded));
        QFile::remove(loaded);
    }
    // With no cap in place, the same save succeeds and reloads equal to the source.
    wave.SaveToFile(path);
    TWave saved;
    saved.LoadFromFile(path);
    EXPECT_TRUE(saved.Equals(wave));
}

// sox's own conversion of the same input is the judge: the same length and loudness.
TEST(WaveConverters, ConvertBitsAndRatesLikeSox)
{
    TempFolder folder;
    const QString source = folder.File(QStringLiteral("tone.wav"));
    // A 1.5 s stereo 16-bit tone at 44100 Hz is 264600 bytes.
    MakeRightToneWav(source, 1.5, 44100);
    TWave input;
    input.LoadFromFile(source);
    ASSERT_EQ(input.GetPCMFormat(), Stereo16bit44100Hz);
    const QByteArray samples = Samples(input);

    TWaveConverter converter;
    converter.SetBufferFormatPCM(Stereo16bit44100Hz);
    ASSERT_TRUE(converter.CanRewritePCM(Stereo8bit22050Hz));
    ASSERT_TRUE(converter.BeginRewritePCM(Stereo8bit22050Hz));
    // 10001 is not a multiple of the 4-byte frame, so the converter must carry part of a frame
    // from one write into the next.
    for (qsizetype at = 0; at < samples.size(); at += 10001)
        ASSERT_GE(converter.Write(samples.constData() + at, qMin<qsizetype>(10001, samples.size() - at)), 0);
    ASSERT_TRUE(converter.EndRewrite());
    const QString ours = folder.File(QStringLiteral("ours.wav"));
    converter.SaveToFile(ours);

    const QString theirs = folder.File(QStringLiteral("theirs.wav"));
    // sox's -D turns off dithering, so its 8-bit output can be held against ours by sample count
    // and by RMS per channel.
    ASSERT_EQ(RunTool(QStringLiteral("sox"), {QStringLiteral("-D"), source, QStringLiteral("-b"), QStringLiteral("8"),
                                               QStringLiteral("-r"), QStringLiteral("22050"), theirs}).exitCode, 0);
    EXPECT_EQ(Soxi(ours, QStringLiteral("-s")), Soxi(theirs, QStringLiteral("-s")));
    EXPECT_EQ(Soxi(ours, QStringLiteral("-b")), QStringLiteral("8"));
    for (int channel : {1, 2})
        EXPECT_NEAR(ChannelRms(ours, channel), ChannelRms(theirs, channel), 0.01) << channel;

    // Reading converts back the other way.
    converter.SetBufferFormatPCM(Stereo16bit44100Hz);
    ASSERT_TRUE(converter.CanRead());
    // Reading converts back to 44100 Hz stereo 16-bit, which must come within 64 bytes of the
    // source length.
    EXPECT_NEAR(Samples(converter).size(), samples.size(), 64);

    TWave whole;
    whole.LoadFromFile(source);
    ASSERT_TRUE(whole.ConvertToPCM(Mono16bit22050Hz));
    EXPECT_EQ(whole.GetPCMFormat(), Mono16bit22050Hz);
    EXPECT_NEAR(whole.Length(), 1500, 1);
    // nonePCM names no format, so the conversion is refused.
    EXPECT_FALSE(whole.ConvertToPCM(nonePCM));
}

TEST(WaveConverters, CompressedFormatsAreRefused)
{
    TWaveFormatEx adpcm = Pcm(Mono16bit8000Hz);
    // Format tag 2 is not PCM.
    adpcm.wFormatTag = 2;
    TWaveConverter converter;
    // With no buffer format, anything can be rewritten. With a PCM buffer format, a format that
    // isn't PCM can't be converted and is refused.
    EXPECT_TRUE(converter.CanRewrite(adpcm)); // no buffer format: written as it comes
    converter.SetBufferFormatPCM(Mono16bit8000Hz);
    EXPECT_FALSE(converter.CanRewrite(adpcm));
    EXPECT_FALSE(converter.BeginRewrite(adpcm));
    converter.SetBufferFormat(std::nullopt);
    ASSERT_TRUE(converter.BeginRewrite(adpcm));
    converter.EndRewrite();
    converter.SetBufferFormatPCM(Mono16bit8000Hz);
    // The stored data isn't PCM, so it can be neither read into the PCM buffer format nor
    // converted.
    EXPECT_FALSE(converter.CanRead());
    EXPECT_FALSE(converter.ConvertToPCM(Mono8Bit8000Hz));
}

TEST(WaveStorages, ItemsDescribeThemselvesAndCollectionsCompare)
{
    TWaveCollection first(nullptr);
    TWaveItem* voice = first.Waves().Add();
    voice->Name = QStringLiteral("Voice");
    EXPECT_EQ(voice->GetDisplayName(), QStringLiteral("Voice (Empty)"));
    voice->SetData(QByteArray("not a wave"));
    EXPECT_EQ(voice->GetDisplayName(), QStringLiteral("Voice (Invalid Content)"));
    TWave tone;
    // 352800 bytes at 176400 bytes a second make 2000 ms, shown through MS2Str.
    Fill(tone, Stereo16bit44100Hz, FakeRecording(176400 * 2));
    voice->SetWave(&tone);
    EXPECT_EQ(voice->GetDisplayName(),
              QStringLiteral("Voice (%1, 1411 kbps, %2 sec.)").arg(tone.AudioFormat(), MS2Str(2000, msAh)));

    TWaveItem* bell = first.Waves().Add();
    bell->Name = QStringLiteral("Bell");
    bell->Tag = 3;
    bell->SetWave(&tone);
    TWaveCollection second(nullptr);
    // SetWaves copies each item with its Tag into the second collection, which then compares
    // equal.
    second.SetWaves(first.Waves());
    EXPECT_TRUE(first.Equals(&second));
    EXPECT_EQ(second.Waves().Items(1)->Tag, 3);
    // The name lookup ignores case, and a name that is absent gives -1.
    EXPECT_EQ(second.IndexOfName(QStringLiteral("bELL")), 1);
    EXPECT_EQ(second.IndexOfName(QStringLiteral("Drum")), -1);
    TStringList names;
    EXPECT_EQ(second.ExportWaveNames(names), 2);
    EXPECT_EQ(names.Strings(0), QStringLiteral("Voice"));
    // One empty extra item is enough to make the collections unequal.
    second.Waves().Add();
    EXPECT_FALSE(first.Equals(&second));

    TWaveStorage storage(nullptr);
    EXPECT_FALSE(storage.StoresData());
    storage.Assign(voice);
    EXPECT_TRUE(storage.StoresData());
    TWaveStorage copy(nullptr);
    copy.SetData(storage.Data());
    EXPECT_TRUE(copy.Equals(&storage));
    EXPECT_FALSE(copy.Equals(&first));
    // A storage holds a single wave, so index 5 gives that wave's stream.
    EXPECT_EQ(copy.GetWaveStream(5), copy.Wave()->Stream());
    copy.SetWave(nullptr);
    EXPECT_FALSE(copy.StoresData());
}

} // namespace
