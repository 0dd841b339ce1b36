#pragma once
// TLameCoder encodes a list of WAV or raw 16-bit PCM files into a parallel list of MP3 files
// through the encoder's stream interface (a WAV in its own channels, mixed down to one in MONO
// mode), and reports through events that fire on the calling thread. One thread uses an instance at a time; it owns its file lists and its version record.

#include "platform/lame/LameEnc.h"
#include "vcl/core/Exception.h"
#include "vcl/core/StringList.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QFile;

class ELameError : public Exception {
public:
    using Exception::Exception;
};

enum TLameMode { STEREO = 0, JSTEREO = 1, DUALCHANNEL = 2, MONO = 3 };
enum MPEG_QUALITY { NORMAL_QUALITY = 0, LOW_QUALITY = 1, HIGH_QUALITY = 2, VOICE_QUALITY = 3 };

using TLameNotifyEvent = std::function<void(QObject* Sender)>;
using TProcessFileEvent = std::function<void(QObject* Sender, quint16 Num, const QString& FileName)>;
using TProgressEvent = std::function<void(QObject* Sender, quint16 PercentComplete)>;

// The encoder library's version numbers, read once when the object is made.
class TLameVersion {
public:
    TLameVersion();
    quint8 DLLMajorVersion() const { return m_version.DLLMajorVersion; }
    quint8 DLLMinorVersion() const { return m_version.DLLMinorVersion; }
    quint8 MajorVersion() const { return m_version.MajorVersion; }
    quint8 MinorVersion() const { return m_version.MinorVersion; }
    const BE_VERSION& Record() const { return m_version; }
    // Copies the four numbers.
    void Assign(const TLameVersion& other);

private:
    BE_VERSION m_version;
};

class TLameCoder : public QObject {
    Q_OBJECT
public:
    explicit TLameCoder(QObject* owner = nullptr);
    ~TLameCoder() override;

    int SampleRate() const { return m_settings.sampleRate; }
    void SetSampleRate(int value) { m_settings.sampleRate = value; }
    int ResampleRate() const { return m_settings.resampleRate; }
    void SetResampleRate(int value) { m_settings.resampleRate = value; }
    int Bitrate() const { return m_settings.bitrate; }
    void SetBitrate(int value) { m_settings.bitrate = value; }
    int MaxBitrate() const { return m_settings.maxBitrate; }
    void SetMaxBitrate(int value) { m_settings.maxBitrate = value; }
    MPEG_QUALITY Quality() const { return m_settings.quality; }
    void SetQuality(MPEG_QUALITY value) { m_settings.quality = value; }
    bool Private() const { return m_settings.privateBit; }
    void SetPrivate(bool value) { m_settings.privateBit = value; }
    bool CRC() const { return m_settings.crc; }
    void SetCRC(bool value) { m_settings.crc = value; }
    TLameMode Mode() const { return m_settings.mode; }
    void SetMode(TLameMode value) { m_settings.mode = value; }
    bool Copyright() const { return m_settings.copyright; }
    void SetCopyright(bool value) { m_settings.copyright = value; }
    bool Original() const { return m_settings.original; }
    void SetOriginal(bool value) { m_settings.original = value; }
    bool WriteVBRHeader() const { return m_settings.writeVBRHeader; }
    void SetWriteVBRHeader(bool value) { m_settings.writeVBRHeader = value; }
    bool EnableVBR() const { return m_settings.enableVBR; }
    // A VBR file needs its header frame for players to know its length.
    void SetEnableVBR(bool value) { m_settings.enableVBR = m_settings.writeVBRHeader = value; }
    int VBRQuality() const { return m_settings.vbrQuality; }
    void SetVBRQuality(int value) { m_settings.vbrQuality = value; }
    QString DefaultExt() const { return m_defaultExt; }
    void SetDefaultExt(const QString& value) { m_defaultExt = value; }

    TStringList& InputFiles() { return m_inputFiles; }
    // Copies the list and derives each output name with DefaultExt.
    void SetInputFiles(const TStrings& files);
    TStringList& OutputFiles() { return m_outputFiles; }
    void SetOutputFiles(const TStrings& files) { m_outputFiles.Assign(files); }
    const TLameVersion& LameVersion() const { return m_lameVersion; }

    // Copies every setting, not the file lists, events or version.
    void Assign(const TLameCoder& other);

    // Encodes every input file into its output file; raises ELameError, EFOpenError,
    // EFCreateError or EWriteError and leaves the remaining files alone.
    void Encode();

    // The stream of the file in work; inputRate and inputChannels (1 or 2) are those of the
    // audio handed in.
    BE_ERR InitStream(int inputRate, int inputChannels);
    BE_ERR DeinitStream(uint8_t* output, uint32_t& bytes);
    void CloseStream();

    TLameNotifyEvent OnBeginProcess;
    TProcessFileEvent OnBeginFile;
    TProcessFileEvent OnEndFile;
    TLameNotifyEvent OnEndProcess;
    TProgressEvent OnProgress;

private:
    struct Settings {
        int sampleRate = 44100;
        int resampleRate = 0;
        int bitrate = 128;
        int maxBitrate = 320;
        MPEG_QUALITY quality = NORMAL_QUALITY;
        bool privateBit = false;
        bool crc = true;
        TLameMode mode = STEREO;
        bool copyright = false;
        bool original = false;
        bool writeVBRHeader = false;
        bool enableVBR = false;
        int vbrQuality = 4;
    };
    struct Audio;

    BE_CONFIG MakeConfig(int inputRate, int inputChannels) const;
    // Where the audio lies and how it is laid out; raises for a WAV that is not 16-bit PCM.
    Audio LocateAudio(QFile& input) const;
    // The channels the stream takes: the file's, or one in MONO mode.
    int StreamChannels(const Audio& audio) const;
    void EncodeFile(int index);
    void EncodeAudio(QFile& input, const Audio& audio, QFile& output);
    void Flush(QFile& output);
    void ReportProgress(qint64 done, qint64 total);

    Settings m_settings;
    QString m_defaultExt = QStringLiteral(".mp3");
    TStringList m_inputFiles;
    TStringList m_outputFiles;
    TLameVersion m_lameVersion;

    struct StreamCloser {
        void operator()(LameStream* stream) const { beCloseStream(stream); }
    };
    std::unique_ptr<LameStream, StreamCloser> m_stream;
    uint32_t m_samplesPerChunk = 0;
    std::vector<uint8_t> m_outputBuffer;
};
