// The playlist: adding files (dialog, drop, a second start), the standing playlist in the user
// folder, playlist files and the recent playlists menu.

#include "player/Pollwick.h"

#include "player/Playlist.h"
#include "player/PlaylistFile.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "Support/core/Supportstring.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/Menus.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QProxyStyle>

namespace {

QString StandingPlaylistPath()
{
    return GetUserDir() + QStringLiteral("Playlist.pvl");
}

QString BackupPlaylistPath()
{
    return GetUserDir() + QStringLiteral("Playlist.tmp");
}

QString RefusalReason(const TPlaylistRefusal& refusal)
{
    using Reason = TPlaylistRefusal::Reason;
    switch (refusal.Why) {
    case Reason::NotRegular:
        return Translate(QStringLiteral("MSG_PLAYLIST_NOT_REGULAR"), QStringLiteral("non è un file normale"));
    case Reason::TooLarge:
        return TranslateFormat(QStringLiteral("MSG_PLAYLIST_TOO_LARGE"), QStringLiteral("più grande di {0} MiB"),
                               {QString::number(kMaxPlaylistBytes >> 20)});
    case Reason::NotText:
        return Translate(QStringLiteral("MSG_PLAYLIST_NOT_TEXT"), QStringLiteral("non è un testo"));
    case Reason::Missing:
    case Reason::System: break;
    }
    return refusal.SystemReason;
}

} // namespace

void TFormPollwick::AddFile(const QString& path)
{
    AddFiles({path});
}

void TFormPollwick::AddFiles(const QStringList& paths)
{
    QStringList refused;
    for (const QString& path : paths) {
        if (IsStorablePath(path))
            Playback.Playlist.Add(QFileInfo(path).absoluteFilePath());
        else
            refused.append(path);
    }
    StorePlaylist();
    if (FormPlaylist)
        FormPlaylist->RefreshList();
    if (!refused.isEmpty())
        ReportPathsWithLineBreak(refused);
}

void TFormPollwick::ReportPathsWithLineBreak(const QStringList& paths)
{
    // A language file writes the line break as "§".
    ShowErrorMessage(SeparatorToLines(TranslateFormat(QStringLiteral("MSG_PATHWITHLINEBREAK"),
                                                      QStringLiteral("Questi nomi di file contengono un a capo e "
                                                                     "non entrano nella playlist:\n{0}"),
                                                      {paths.join(u'\n')}),
                                     SectionSign));
}

void TFormPollwick::StorePlaylist()
{
    const QString path = StandingPlaylistPath();
    QString reason;
    if (!WritePlaylistFile(path, Playback.Playlist.ToStringList(), &reason))
        ReportWriteFailure(path, reason);
}

void TFormPollwick::ReportWriteFailure(const QString& path, const QString& reason)
{
    ShowErrorMessage(TranslateFormat(QStringLiteral("MSG_CANTWRITEPLAYLIST"),
                                     QStringLiteral("Impossibile scrivere la playlist {0}: {1}"), {path, reason}));
}

void TFormPollwick::SetPlaylist(const QStringList& entries)
{
    Playback.Playlist.Clear();
    Playback.Playlist.AddStrings(entries);
}

bool TFormPollwick::OpenPlaylist(const QString& path)
{
    TPlaylistRefusal refusal;
    const std::optional<QStringList> entries = ReadPlaylistFile(path, &refusal);
    if (!entries) {
        // A missing file is passed over quietly; either way the list and its files stay.
        if (refusal.Why != TPlaylistRefusal::Reason::Missing)
            ShowErrorMessage(TranslateFormat(QStringLiteral("MSG_CANTREADPLAYLIST"),
                                             QStringLiteral("Impossibile leggere la playlist {0}: {1}"),
                                             {path, RefusalReason(refusal)}));
        return false;
    }
    QString backupFailure;
    const bool backedUp = WritePlaylistFile(BackupPlaylistPath(), Playback.Playlist.ToStringList(), &backupFailure);
    SetPlaylist(*entries);
    MRUManager.Add(QFileInfo(path).absoluteFilePath());
    ShowRecentPlaylists();
    StorePlaylist();
    if (FormPlaylist)
        FormPlaylist->RefreshList();
    // Told last: the box's loop must not see a list half replaced.
    if (!backedUp)
        ReportWriteFailure(BackupPlaylistPath(), backupFailure);
    return true;
}

bool TFormPollwick::SavePlaylistAs(const QString& path)
{
    QString reason;
    if (!WritePlaylistFile(path, Playback.Playlist.ToStringList(), &reason)) {
        ReportWriteFailure(path, reason);
        return false;
    }
    MRUManager.Add(QFileInfo(path).absoluteFilePath());
    ShowRecentPlaylists();
    return true;
}

bool TFormPollwick::IsPlaylistFile(const QString& path) const
{
    return IsPlaylistFileName(path);
}

void TFormPollwick::ToggleDisplayMode()
{
    ShowFileNames = !ShowFileNames;
}

void TFormPollwick::PopupAddClick(TObject*)
{
    if (FileChooser->Execute())
        AddFiles(FileChooser->Files);
}

void TFormPollwick::MRUManagerClick(const QString& fileName)
{
    OpenPlaylist(fileName);
}

void TFormPollwick::ButtonPlaylistClick(TObject*)
{
    if (!FormPlaylist)
        TFormPlaylist::ShowPlaylist(this);
}

void TFormPollwick::WMDropFiles(const QStringList& paths)
{
    if (!paths.isEmpty())
        AddFiles(paths);
}

void TFormPollwick::ShowRecentPlaylists()
{
    while (PopupPlaylist->Count() > 0)
        delete PopupPlaylist->Items(0);
    for (const QString& name : MRUManager.Strings()) {
        auto* item = new TMenuItem(this);
        // A name's "&" is a letter, not an accelerator.
        item->SetCaption(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->OnClick = [this, name](TObject*) { MRUManagerClick(name); };
        PopupPlaylist->Add(item);
    }
    if (QMenu* recent = PopupPlaylist->SubMenu())
        recent->setStyle(m_menuStyle.get());
}

void TFormPollwick::dragEnterEvent(QDragEnterEvent* event)
{
    AcceptFileDrag(*event);
}

void TFormPollwick::dropEvent(QDropEvent* event)
{
    TakeFileDrop(*event, [this](const QStringList& files) { WMDropFiles(files); });
}
