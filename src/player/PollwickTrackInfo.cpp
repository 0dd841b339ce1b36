// The information and tag panels: filled from the media readers when an entry starts, and the
// tags saved back into an MP3 file as ID3v1.

#include "player/Pollwick.h"

#include "player/Playlist.h"
#include "player/TrackInfo.h"

#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "cdengine/mp3Tag.h"
#include "vcl/core/ApplicationTitle.h"
#include "vcl/widgets/StdCtrls.h"

#include <QFileInfo>
#include <QFormLayout>

namespace {

// The track edit's number when an ID3v1 track byte can hold it; otherwise the box that says why.
std::optional<int> CheckedTrackNumber(const QString& text)
{
    bool numeric = false;
    const int number = text.toInt(&numeric);
    if (numeric && number >= 0 && number <= 255)
        return number;
    ShowErrorBox(numeric ? Translate(QStringLiteral("MSG_TRACK_RANGE"), QStringLiteral("La traccia deve essere un numero da 0 a 255"))
                         : Translate(QStringLiteral("MSG_WRONGFORMATTRACK"), QStringLiteral("La traccia deve essere numerica")),
                 Translate(QStringLiteral("TTL_FORMATERROR"), QStringLiteral("Errore formato")));
    return std::nullopt;
}

// The caption the tag panel shows beside edit.
QString CaptionBeside(TEdit* edit)
{
    auto* form = qobject_cast<QFormLayout*>(edit->parentWidget()->layout());
    const auto* label = form ? qobject_cast<const TLabel*>(form->labelForField(edit)) : nullptr;
    return label ? label->Caption() : edit->Name();
}

} // namespace

void TFormPollwick::ClearTrackInfo()
{
    ++m_tagPanelFills;
    for (TEdit* edit : {TagArtista, TagTitolo, TagAlbum, TagAnno, TagCommento, TagTraccia, TagGenere})
        edit->clear();
    LabelBitRate->SetCaption(QStringLiteral("0 kBit/s"));
    LabelFrequency->SetCaption(QStringLiteral("0 kHz"));
}

int TFormPollwick::ShowTrackInfo(const TTrackInfo& info)
{
    ++m_tagPanelFills;
    TagTitolo->setText(info.Title);
    TagArtista->setText(info.Artist);
    TagAlbum->setText(info.Album);
    TagAnno->setText(info.Year);
    TagTraccia->setText(info.Track);
    TagCommento->setText(info.Comment);
    TagGenere->setText(info.Genre);
    LabelBitRate->SetCaption(info.BitRate);
    LabelFrequency->SetCaption(info.Frequency);
    if (!info.Extension.isEmpty())
        LabelExtension->SetCaption(info.Extension);
    if (info.Duration >= 0)
        return static_cast<int>(info.Duration);
    return Playback.GetPlayer() ? Playback.GetPlayer()->GetLength() : 0;
}

int TFormPollwick::ReadTrackInfo(const QString& path)
{
    return ShowTrackInfo(ReadTrackInfoOf(path));
}

int TFormPollwick::ReadMp3Info(const QString& path)
{
    return ShowTrackInfo(ReadMp3TrackInfo(path));
}

int TFormPollwick::ReadWmaInfo(const QString& path)
{
    return ShowTrackInfo(ReadWmaTrackInfo(path));
}

int TFormPollwick::ReadOggInfo(const QString& path)
{
    return ShowTrackInfo(ReadOggTrackInfo(path));
}

bool TFormPollwick::IsMp3File(const QString& path) const
{
    return QFileInfo(path).suffix().toUpper() == QLatin1String("MP3");
}

QString TFormPollwick::DisplayName(const QString& path) const
{
    return m_displayNames.DisplayName(path, ShowFileNames);
}

void TFormPollwick::BtnSaveTagClick(TObject*)
{
    TBasePlayer* player = Playback.GetPlayer();
    // The file that plays, asked before the back end lets it go.
    const QString fileName = player ? player->GetFileName() : QString();
    if (fileName.isEmpty())
        return;
    if (!IsMp3File(fileName)) {
        ShowErrorBox(Translate(QStringLiteral("MSG_TAGSONLYMP3"),
                               QStringLiteral("I tag possono essere salvati solo nei file MP3")),
                     Translate(QStringLiteral("TTL_FORMATERROR"), QStringLiteral("Errore formato")));
        return;
    }
    // Checked before anything stops: restarting the entry would read the file's tags back
    // over the other edits.
    const std::optional<int> track = CheckedTrackNumber(TagTraccia->text());
    if (!track)
        return;
    // The edits as the question names them are what goes into the file, whatever the panel
    // shows once it is answered.
    Tmp3Tag tag;
    TakeTagEdits(tag, *track);
    const quint64 fillsBefore = m_tagPanelFills;
    if (!MayLoseTagCharacters())
        return;
    // Meanwhile the entry may have ended or been changed, and the panel filled for another one.
    player = Playback.GetPlayer();
    if (m_tagPanelFills != fillsBefore || !player || player->GetFileName() != fileName) {
        ShowErrorBox(Translate(QStringLiteral("MSG_TAG_TRACKCHANGED"),
                               QStringLiteral("La traccia è cambiata mentre la domanda era aperta: i tag non sono stati salvati")),
                     ApplicationTitle());
        return;
    }
    StopPlayback();
    player->Close();
    // A failed write leaves this handler and the entry stopped; the exception display shows it.
    tag.SaveToFile(fileName);
    // The list names its entries by their titles: it shows what was saved.
    if (FormPlaylist)
        FormPlaylist->RefreshList();
    PlayCurrent();
}

bool TFormPollwick::MayLoseTagCharacters()
{
    QStringList losing;
    for (TEdit* edit : {TagArtista, TagTitolo, TagAlbum, TagAnno, TagCommento})
        if (!Id3v1CanHold(edit->text()))
            losing << CaptionBeside(edit);
    if (losing.isEmpty())
        return true;
    return AskYesNo(TranslateFormat(QStringLiteral("MSG_TAG_LOSS"),
                                    QStringLiteral("Questi campi non possono essere salvati nel tag: {0}. Salvare comunque?"),
                                    {losing.join(QStringLiteral(", "))}),
                    ApplicationTitle())
        == mrYes;
}

void TFormPollwick::TakeTagEdits(Tmp3Tag& tag, int track) const
{
    tag.SetAlbum(TagAlbum->text());
    tag.SetArtist(TagArtista->text());
    tag.SetComment(TagCommento->text());
    const int genre = tag.Genres().IndexOf(TagGenere->text());
    if (genre < 0)
        tag.SetGenre(TagGenere->text());
    else
        tag.SetGenreID(genre);
    tag.SetTitle(TagTitolo->text());
    tag.SetTrack(track);
    tag.SetYear(TagAnno->text());
}
