#include "cdengine/TrackProcesser.h"

#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportstring.h"
#include "cdengine/LameCoder.h"
#include "cdengine/PendingFiles.h"
#include "cdengine/mp3Tag.h"
#include "vcl/core/DateTimeText.h"
#include "vcl/core/Exception.h"
#include "vcl/core/Paths.h"
#include "vcl/core/StringList.h"
#include "vcl/core/TextCodec.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTime>
#include <functional>

namespace {

QString ValueOf(const QStringList& values, const QString& name)
{
    TStringList list;
    list.AddStrings(values);
    // A value never breaks a line of the files the run writes.
    return ReplaceLineBreaks(list.Values(name), QStringLiteral(" "));
}

// The target without its extension; dots before the last one belong to the name.
QString BaseOf(const QString& target)
{
    const int dot = target.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? target : target.left(dot);
}

// The extension of the file format encodes to; empty for WAV, which encodes nothing.
QString EncodedExtension(const QString& format)
{
    if (format.compare(QLatin1String("MP3"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(".mp3");
    if (format.compare(QLatin1String("OGG"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(".ogg");
    return {};
}

// The files a track of base keeps: the WAV unless an encoding run deletes it, and the encoded one.
QStringList OutputsOfBase(const QString& base, const QString& format, bool deleteWav)
{
    const QString encoded = EncodedExtension(format);
    QStringList files;
    if (encoded.isEmpty() || !deleteWav)
        files << base + QLatin1String(".wav");
    if (!encoded.isEmpty())
        files << base + encoded;
    return files;
}

// base with " (number)" after its name, the name cut further where the whole would no longer
// fit the file system. Every extension of a track's files is as long as ".wav".
QString NumberedBase(const QString& base, int number)
{
    const QString longestExtension = QStringLiteral(".wav");
    const QString name =
        FittedName(ExtractFileName(base), QStringLiteral(" (%1)").arg(number) + longestExtension);
    return ExtractFilePath(base) + name.chopped(longestExtension.size());
}

// A link is an entry of its own, also when it leads nowhere: writing the name would replace it.
bool AnyExists(const QStringList& files)
{
    return std::any_of(files.begin(), files.end(), [](const QString& file) {
        const QFileInfo entry(file);
        return entry.exists() || entry.isSymLink();
    });
}

// base, or else the first of "<base> (2)", "<base> (3)", ... none of whose files exists.
QString FirstFreeBase(const QString& base, const std::function<QStringList(const QString&)>& filesOf)
{
    QString freeBase = base;
    for (int n = 2; AnyExists(filesOf(freeBase)); ++n)
        freeBase = NumberedBase(base, n);
    return freeBase;
}

QString TrackText(const char* id, const char* defaultText, int track)
{
    return TranslateFormat(QLatin1String(id), QString::fromUtf8(defaultText), {QString::number(track)});
}

QString UserAbortText()
{
    return Translate(QStringLiteral("MSG_USER_ABORT"), QStringLiteral("Operazione interrotta dall'utente"));
}

} // namespace

TTrackProcesser::TTrackProcesser(TTrackHost& host, TCdReader& reader, const TLameCoder& encoder, TProcessingRun run)
    : m_host(host), m_reader(reader), m_lameCoder(std::make_unique<TLameCoder>()), m_run(std::move(run)),
      m_checked(std::make_unique<std::atomic<bool>[]>(m_run.Tracks.size()))
{
    m_lameCoder->Assign(encoder);
    m_lameCoder->OnBeginFile = [this](QObject*, quint16, const QString&) {
        m_lastMp3Percent = -1;
        Synchronize([this] { m_host.LameCoderBeginFile(); });
    };
    // The encoder reports every chunk; the window waits only for a new percentage.
    m_lameCoder->OnProgress = [this](QObject*, quint16 percent) {
        if (percent == m_lastMp3Percent)
            return;
        m_lastMp3Percent = percent;
        Synchronize([this, percent] { m_host.LameCoderProgress(percent); });
    };
    m_lameCoder->OnEndFile = [this](QObject*, quint16, const QString&) {
        Synchronize([this] { m_host.LameCoderEndFile(); });
    };
    for (size_t i = 0; i < m_run.Tracks.size(); ++i)
        m_checked[i] = m_run.Tracks[i].Checked;
    // Queued: the end step runs on this object's (the GUI) thread once the run has returned.
    connect(this, &QThread::finished, this, &TTrackProcesser::EndRun, Qt::QueuedConnection);
}

TTrackProcesser::~TTrackProcesser() = default;

void TTrackProcesser::Cancel()
{
    m_cancelled = true;
    m_reader.Cancel();
}

void TTrackProcesser::Abandon()
{
    Cancel();
    m_gui.Close();
    wait();
}

void TTrackProcesser::SetTrackChecked(int index, bool checked)
{
    if (index >= 0 && size_t(index) < m_run.Tracks.size())
        m_checked[index] = checked;
}

QString TTrackProcesser::TagFileText(const QStringList& values)
{
    static const std::pair<const char*, const char*> lines[] = {
        {"TRACKNUMBER", "TRACKNUMBER"}, {"ARTIST", "CDARTIST"}, {"ALBUM", "CDTITLE"}, {"GENRE", "CDGENRE"},
        {"YEAR", "CDYEAR"},             {"TITLE", "TRACKTITLE"}, {"COMMENT", "COMMENT"},
    };
    QString text;
    for (const auto& [tagName, valueName] : lines)
        text += QLatin1String(tagName) + QLatin1Char('=') + ValueOf(values, QLatin1String(valueName))
                + QLatin1String("\r\n");
    return text;
}

QStringList TTrackProcesser::OutputFiles(const QString& target, const QString& format, bool deleteWav)
{
    return OutputsOfBase(BaseOf(target), format, deleteWav);
}

bool TTrackProcesser::OutputsExist(const QString& target, const QString& format, bool deleteWav)
{
    return AnyExists(OutputFiles(target, format, deleteWav));
}

QString TTrackProcesser::OutputBase(const QString& target)
{
    const QString base = BaseOf(target);
    const QString folder = QFileInfo(base).path();
    if (!m_sweptFolders.contains(folder)) {
        TPendingFiles::RemoveStale(folder);
        m_sweptFolders << folder;
    }
    if (!m_run.KeepExisting)
        return base;
    return FirstFreeBase(base, [this](const QString& candidate) { return OutputsOfBase(candidate, m_run.Format, m_run.DeleteWav); });
}

void TTrackProcesser::run()
{
    Execute();
}

template <typename Work>
void TTrackProcesser::Synchronize(Work&& work)
{
    Q_ASSERT(QThread::currentThread() != thread());
    m_gui.Run(std::forward<Work>(work));
}

void TTrackProcesser::Execute()
{
    try {
        Synchronize([this] { BeginRun(); });
        for (int i = 0; size_t(i) < m_run.Tracks.size(); ++i) {
            m_trackIndex = i;
            Synchronize([this, i] { m_host.SetCurrentTrack(i); });
            ProcessTrack();
            QThread::msleep(100);
            if (m_cancelled)
                break;
        }
        Synchronize([this] { FinishRun(); });
        // Here, not in the finish step: the tray's movement never holds up the window.
        if (!m_cancelled && (m_ejectWhenDone || m_run.EspelliAlTermine))
            m_reader.Eject();
    } catch (...) {
        // A failing host call outside a track; the end step still follows.
        try {
            ReportFailure(ExceptionMessage(std::current_exception()));
        } catch (...) {
        }
    }
}

void TTrackProcesser::BeginRun()
{
    // The cancel flag was cleared when the run was made: a cancel that came before the
    // thread began still holds, and reaches the reader too.
    m_reader.ResetCancel();
    if (m_cancelled)
        m_reader.Cancel();
    m_reader.SetReadSettings(m_run.ReadSettings);
    m_host.SwitchControls(false);
    m_host.SetTrayCycling(true);
}

void TTrackProcesser::FinishRun()
{
    m_host.SwitchControls(true);
    if (m_cancelled) {
        m_host.ClearProgress();
        // A track that finished its encoding after the cancel ended on its own success.
        if (!m_abortReported)
            m_host.SetStatus(2, UserAbortText());
        return;
    }
    if (!m_failedTracks.isEmpty()) {
        const QString text = TranslateFormat(QStringLiteral("MSG_SOME_RIPENC_FAILED"),
                                             QStringLiteral("Tracce non estratte: {0}"),
                                             {m_failedTracks.join(QLatin1String(", "))});
        m_host.SetStatus(2, text);
        if (m_run.SegnalaAlTermine)
            m_host.NotifyDone(NotifyError, text);
        return;
    }
    // No track status follows "Inizializzazione in corso": the run itself says it is over.
    if (m_startedTracks == 0)
        m_host.SetStatus(0, Translate(QStringLiteral("MSG_NOOP"), QStringLiteral("Nessuna elaborazione")));
    if (m_run.SegnalaAlTermine)
        m_host.NotifyDone(NotifyInfo, Translate(QStringLiteral("MSG_ALL_RIPENC_DONE"),
                                                QStringLiteral("Le tracce sono state correttamente estratte")));
}

void TTrackProcesser::EndRun()
{
    wait();
    try {
        m_host.SwitchControls(true);
        m_host.SetTrayCycling(false);
        m_host.ProcessingEnded();
    } catch (...) {
        m_host.ShowException(ExceptionMessage(std::current_exception()));
    }
    deleteLater();
}

void TTrackProcesser::ProcessTrack()
{
    const int index = m_trackIndex;
    const int track = index + 1;
    if (!m_checked[index])
        return;
    // What the track writes, its intermediates too; whatever it has not completed goes with it.
    TPendingFiles outputs;
    try {
        QElapsedTimer elapsed;
        elapsed.start();
        const QString& target = m_run.Tracks[index].Target;
        if (target == NotSelectedTarget)
            return;
        ++m_startedTracks;
        Synchronize([this, index] { m_host.SelectTrack(index); });
        if (m_run.Tracks[index].Data) {
            // Its sectors are no audio: ripped, they would play as noise.
            ReportFailure(TrackText("MSG_DATA_TRACK", "La traccia {0} è una traccia dati", track));
            ReportTrackError(track);
            return;
        }
        const QString base = OutputBase(target);
        const QString wavFile = base + QLatin1String(".wav");
        Report(1, TrackText("MSG_TRACK_RIPENC_START", "Estrazione traccia {0} in corso", track));
        const QString wav = outputs.Add(wavFile);
        const bool ripped = m_reader.ReadTrack(track, wav, [this](int percent) { RipProgressCallback(percent); });
        if (const int corrections = m_reader.Corrections(); corrections > 0)
            Report(2, TranslateFormat(QStringLiteral("MSG_CORRECTIONS"), QStringLiteral("Correzioni: {0}"),
                                      {QString::number(corrections)}));
        if (m_cancelled) {
            // What the read wrote goes with the pending outputs; a file of that name from
            // before the run is not the run's to remove.
            Report(2, UserAbortText());
            m_abortReported = true;
            return;
        }
        if (!ripped) {
            if (const QString reason = m_reader.LastError(); !reason.isEmpty())
                ReportFailure(reason);
            ReportTrackError(track);
            return;
        }
        const QString format = m_run.Format.toUpper();
        const bool encode = format == QLatin1String("MP3") || format == QLatin1String("OGG");
        if (encode && !EncodeKeepingTheRip(outputs, base, wav, track, format == QLatin1String("MP3"))) {
            ReportTrackError(track);
            return;
        }
        // Only now is the WAV no longer the one good copy of the track: one to delete goes
        // with the other intermediates, never having had its final name.
        if (!encode || !m_run.DeleteWav)
            outputs.Commit(wavFile);
        outputs.Discard();
        if (m_run.SegnalaAdOgniTraccia) {
            const QString text = TranslateFormat(QStringLiteral("MSG_TRACK_RIPENC_DONE"),
                                                 QStringLiteral("La traccia {0} è stata correttamente estratta ({1})"),
                                                 {QString::number(track), TimeToStr(QTime(0, 0).addMSecs(int(elapsed.elapsed())))});
            Synchronize([this, &text] {
                m_host.NotifyDone(NotifyInfo, text);
                m_host.SetStatus(0, text);
            });
        }
    } catch (...) {
        const QString failure = outputs.InFinalTerms(ExceptionMessage(std::current_exception()));
        outputs.Discard();
        ReportFailure(failure);
        ReportTrackError(track);
    }
}

bool TTrackProcesser::EncodeKeepingTheRip(TPendingFiles& outputs, const QString& base, const QString& wav, int track,
                                         bool mp3)
{
    QString failure; // the Ogg road tells its own
    try {
        if (mp3) {
            EncodeMp3(outputs, base, wav, track);
            return true;
        }
        if (EncodeOggTrack(outputs, base, wav, track))
            return true;
    } catch (...) {
        failure = outputs.InFinalTerms(ExceptionMessage(std::current_exception()));
    }
    const QString kept = KeepTheRip(outputs, base);
    outputs.Discard();
    if (!failure.isEmpty())
        ReportFailure(failure);
    // The user asked for no WAV: say where this one is.
    if (m_run.DeleteWav)
        Report(2, TranslateFormat(QStringLiteral("MSG_RIP_KEPT"), QStringLiteral("La traccia {0} estratta è conservata in {1}"),
                                  {QString::number(track), kept}));
    return false;
}

QString TTrackProcesser::KeepTheRip(TPendingFiles& outputs, const QString& base)
{
    const QString wavFile = base + QLatin1String(".wav");
    if (!m_run.DeleteWav) {
        outputs.Commit(wavFile);
        return wavFile;
    }
    // No target of the run, so no file it would replace was ever confirmed.
    const QString kept =
        FirstFreeBase(base, [](const QString& candidate) { return QStringList{candidate + QLatin1String(".wav")}; })
        + QLatin1String(".wav");
    outputs.CommitAs(wavFile, kept);
    return kept;
}

void TTrackProcesser::EncodeMp3(TPendingFiles& outputs, const QString& base, const QString& wav, int track)
{
    const QString mp3File = base + QLatin1String(".mp3");
    const QString partial = outputs.Add(mp3File);
    m_lameCoder->InputFiles().Clear();
    m_lameCoder->InputFiles().Add(wav);
    m_lameCoder->OutputFiles().Clear();
    m_lameCoder->OutputFiles().Add(partial);
    m_lameCoder->Encode();
    WriteMp3Tags(track, partial);
    outputs.Commit(mp3File);
}

bool TTrackProcesser::EncodeOggTrack(TPendingFiles& outputs, const QString& base, const QString& wav, int track)
{
    const QString oggFile = base + QLatin1String(".ogg");
    // Read by the encoder only: it never takes its final name and goes with the track.
    const QString tagFile = outputs.Add(base + QLatin1String(".tag"));
    WriteTagFile(track, tagFile);
    const QString partial = outputs.Add(oggFile);
    if (!m_host.EncodeOgg(wav, partial, tagFile))
        return false;
    WriteMp3Tags(track, partial);
    outputs.Commit(oggFile);
    return true;
}

void TTrackProcesser::WriteMp3Tags(int track, const QString& fileName)
{
    Tmp3Tag tag;
    bool isNumber = false;
    const int number = TrackValue(track, QStringLiteral("TRACKNUMBER")).trimmed().toInt(&isNumber);
    tag.SetTrack(isNumber ? number : 0);
    tag.SetTitle(TrackValue(track, QStringLiteral("TRACKTITLE")));
    tag.SetAlbum(TrackValue(track, QStringLiteral("CDTITLE")));
    tag.SetArtist(TrackValue(track, QStringLiteral("CDARTIST")));
    tag.SetYear(TrackValue(track, QStringLiteral("CDYEAR")));
    tag.SetGenre(TrackValue(track, QStringLiteral("CDGENRE")));
    tag.SetComment(TrackValue(track, QStringLiteral("COMMENT")));
    tag.SaveToFile(fileName);
}

void TTrackProcesser::WriteTagFile(int track, const QString& fileName)
{
    QString error;
    if (!TextCodec::WriteTextFile(fileName, TagFileText(m_run.Tracks[size_t(track - 1)].Values), &error))
        throw EFCreateError(fileName, error);
}

QString TTrackProcesser::TrackValue(int track, const QString& name) const
{
    return ValueOf(m_run.Tracks[size_t(track - 1)].Values, name);
}

void TTrackProcesser::RipProgressCallback(int percent)
{
    Synchronize([this, percent] {
        if (percent == 100)
            m_host.RipDone();
        else
            m_host.RipProgress(percent);
    });
}

void TTrackProcesser::Report(int level, const QString& text)
{
    Synchronize([this, level, &text] { m_host.SetStatus(level, text); });
}

void TTrackProcesser::ReportTrackError(int track)
{
    m_failedTracks << QString::number(track);
    Report(2, TrackText("MSG_TRACK_RIPENC_ERROR", "Errore in estrazione traccia {0}", track));
}

void TTrackProcesser::ReportFailure(const QString& text)
{
    // One box a run: a full disk fails every later track alike, and the log keeps them all.
    const bool showBox = !m_failureShown;
    m_failureShown = true;
    Synchronize([this, &text, showBox] {
        m_host.ClearProgress();
        m_host.SetStatus(2, text);
        if (showBox)
            m_host.ShowException(text);
    });
}
