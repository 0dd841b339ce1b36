#pragma once
// WAVE images on any stream: TWaveStreamAdapter writes a new image piece by piece (the
// recorder's road), reads its samples back, describes it and edits it as a whole. Around it,
// holders of WAVE content (TWave in memory, TWaveFile on disk), converting variants (PCM to
// PCM while writing or reading) and the storage components that keep images as byte data.

#include "capture/PcmConverter.h"
#include "capture/WaveUtils.h"
#include "vcl/core/Component.h"
#include "vcl/core/StringList.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

class TWaveStreamAdapter : public TObject {
public:
    // With soOwned the adapter frees the stream.
    TWaveStreamAdapter(QIODevice* stream, TStreamOwnership ownership);
    ~TWaveStreamAdapter() override;
    TWaveStreamAdapter(const TWaveStreamAdapter&) = delete;
    TWaveStreamAdapter& operator=(const TWaveStreamAdapter&) = delete;

    QIODevice* Stream() const { return m_stream; }
    TWaveStreamState State() const { return m_state; }

    // Writing: an empty stream gets the header, then the samples; EndRewrite writes the sizes
    // and cuts the stream where the writing ended. Every second of samples or so the sizes are
    // written as well, so an image whose writing never ends (the program killed, the power
    // cut) declares what it held then.
    virtual bool BeginRewrite(const TWaveFormatEx& format);
    bool BeginRewritePCM(TPCMFormat format);
    // Bytes written; a short write keeps whole frames only, an even count of bytes. -1 when not
    // writing.
    virtual qint64 Write(const char* data, qint64 size);
    // The stream's reason for the last short write, such as a full disk.
    QString WriteError() const { return m_writeError; }
    virtual bool EndRewrite();
    // Bytes of samples written since BeginRewrite.
    qint64 DataWritten() const;

    virtual bool BeginRead();
    virtual qint64 Read(char* buffer, qint64 size);
    virtual bool EndRead();
    // The byte position within the samples while reading or writing; -1 otherwise.
    qint64 Position() const;
    void SetPosition(qint64 position);

    virtual bool UpdateWaveInfo();
    bool Valid() { return UpdateWaveInfo(); }
    std::optional<TWaveFormatEx> GetWaveFormat();
    TPCMFormat GetPCMFormat();
    qint64 DataSize();
    qint64 DataOffset();
    qint64 Length();
    qint64 BitRate();
    QString AudioFormat();
    int PeakLevel();
    bool Empty() const { return m_stream->size() == 0; }
    virtual qint64 MSecToByte(qint64 milliseconds);
    void Refresh() { m_infoDirty = true; }

    // The samples: without copy, on a memory stream, a pointer into its memory; otherwise a copy
    // held until UnlockData, which writes it back when asked.
    virtual bool LockData(char*& data, bool copy);
    virtual bool UnlockData(char* data, bool writeBack);

    // A stream or file that does not take every byte raises EWriteError (a file) or Exception.
    void LoadFromStream(QIODevice& source);
    void SaveToStream(QIODevice& target);
    // Raise EFOpenError / EFCreateError when the file cannot be opened. A save replaces the
    // file only once the whole image is written, and leaves it as it was when it fails.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);
    void Assign(TWaveStreamAdapter& source);
    void Clear();

    bool SameWaveFormat(const std::optional<TWaveFormatEx>& format);
    bool SameFormat(TWaveStreamAdapter& other) { return SameWaveFormat(other.GetWaveFormat()); }
    bool Equals(TWaveStreamAdapter& other);

    // Edits; positions and lengths in milliseconds.
    void Crop();
    bool Invert();
    bool ChangeVolume(int percent);
    bool ConvertTo(const TWaveFormatEx& format);
    bool ConvertToPCM(TPCMFormat format);
    bool Delete(qint64 position, qint64 length);
    bool Insert(qint64 position, TWaveStreamAdapter& other);
    bool InsertSilence(qint64 position, qint64 length);

    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    void DoChanging();
    void DoChange();
    // The bytes of the samples; empty when there are none or they cannot be read.
    QByteArray ReadData();
    // The whole image; empty when the stream cannot be read from its start.
    QByteArray WholeStream();
    // Writes a new image of format holding data; true when all of it was written.
    bool Rewrite(const TWaveFormatEx& format, const QByteArray& data);
    qint64 CappedOffset(qint64 position);

private:
    void DeclareSizesWhenDue();

    QIODevice* m_stream;
    TStreamOwnership m_ownership;
    bool m_infoDirty = true;
    bool m_valid = false;
    qint64 m_dataSize = 0;
    qint64 m_dataOffset = 0;
    std::optional<TWaveFormatEx> m_waveFormat;
    TWaveStreamState m_state = wssReady;
    qint64 m_writeAlign = 1; // bytes of a frame of the image being written
    qint64 m_declareEvery = 1; // bytes of samples between two writings of the sizes
    qint64 m_declaredSize = 0; // the data size the image being written declares
    TRiffChunk m_riffChunk;
    TRiffChunk m_dataChunk;
    HWaveAudio m_handle;
    std::unique_ptr<char[]> m_lockedCopy;
    QString m_writeError;
};

// Converts between the caller's BufferFormat and the stream's format while writing or reading;
// PCM to PCM only, so compressed formats are refused.
class TWaveStreamConverter : public TWaveStreamAdapter {
public:
    using TWaveStreamAdapter::TWaveStreamAdapter;
    ~TWaveStreamConverter() override;

    const std::optional<TWaveFormatEx>& BufferFormat() const { return m_bufferFormat; }
    virtual void SetBufferFormat(const std::optional<TWaveFormatEx>& format) { m_bufferFormat = format; }
    void SetBufferFormatPCM(TPCMFormat format);
    virtual bool CanRewrite(const TWaveFormatEx& fileFormat);
    bool CanRewritePCM(TPCMFormat format);
    virtual bool CanRead();

    bool BeginRewrite(const TWaveFormatEx& fileFormat) override;
    qint64 Write(const char* data, qint64 size) override;
    bool EndRewrite() override;
    bool BeginRead() override;
    qint64 Read(char* buffer, qint64 size) override;
    bool EndRead() override;

private:
    void Reset();

    std::optional<TWaveFormatEx> m_bufferFormat;
    std::unique_ptr<TPcmConverter> m_converter;
    QByteArray m_converted; // read: converted bytes not yet handed out
    bool m_sourceEnded = false;
};

// A stream of its own: memory for TWave and TWaveConverter, a file for the others.
class TWave : public TWaveStreamAdapter {
public:
    TWave();
};

class TWaveFile : public TWaveStreamAdapter {
public:
    // Raises EFOpenError when the file does not open in mode.
    TWaveFile(const QString& fileName, QIODevice::OpenMode mode);
};

class TWaveConverter : public TWaveStreamConverter {
public:
    TWaveConverter();
};

class TWaveFileConverter : public TWaveStreamConverter {
public:
    TWaveFileConverter(const QString& fileName, QIODevice::OpenMode mode);
};

class TCustomWaveStorage : public QObject, public TComponent {
    Q_OBJECT
public:
    virtual QIODevice* GetWaveStream(int index) = 0;
    virtual bool Equals(TCustomWaveStorage* storage) = 0;

protected:
    explicit TCustomWaveStorage(TComponent* owner) : QObject(nullptr), TComponent(this, owner) {}
};

// The stored form of a wave ("Data"): the image's bytes, stored only when not empty.
class TWaveData {
public:
    TWave* Wave() const { return m_wave.get(); }
    // Copies the whole content of wave; null clears.
    void SetWave(TWaveStreamAdapter* wave);
    QByteArray Data() const;
    void SetData(const QByteArray& data);
    bool StoresData() const { return !m_wave->Empty(); }

private:
    std::unique_ptr<TWave> m_wave = std::make_unique<TWave>();
};

class TWaveItem;

class TWaveStorage : public TCustomWaveStorage, public TWaveData {
    Q_OBJECT
public:
    explicit TWaveStorage(TComponent* owner) : TCustomWaveStorage(owner) {}
    void Assign(TObject* source);
    QIODevice* GetWaveStream(int index) override;
    bool Equals(TCustomWaveStorage* storage) override;
};

class TWaveItem : public TObject, public TWaveData {
public:
    void Assign(TObject* source);
    QString GetDisplayName() const;
    QString Name;
    int Tag = 0;
};

class TWaveCollection;

class TWaveItems {
public:
    explicit TWaveItems(TWaveCollection* owner) : m_owner(owner) {}
    TWaveCollection* Owner() const { return m_owner; }
    TWaveItem* Add();
    int Count() const { return static_cast<int>(m_items.size()); }
    TWaveItem* Items(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    void Assign(const TWaveItems& source);
    void Clear() { m_items.clear(); }

private:
    TWaveCollection* m_owner;
    std::vector<std::unique_ptr<TWaveItem>> m_items;
};

class TWaveCollection : public TCustomWaveStorage {
    Q_OBJECT
public:
    explicit TWaveCollection(TComponent* owner) : TCustomWaveStorage(owner) {}
    TWaveItems& Waves() { return m_waves; }
    void SetWaves(const TWaveItems& waves) { m_waves.Assign(waves); }
    QIODevice* GetWaveStream(int index) override;
    bool Equals(TCustomWaveStorage* storage) override;
    int ExportWaveNames(TStrings& names) const;
    int IndexOfName(const QString& name) const;

private:
    TWaveItems m_waves{this};
};
