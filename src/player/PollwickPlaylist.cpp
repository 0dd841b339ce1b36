// The playlist: adding files (dialog, drop, a second start), the standing playlist in the user
// folder, playlist files and the recent playlists menu.

#include "player/Pollwick.h"

#include "player/FileRefusalText.h"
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
#include <utility>

namespace {

QString StandingPlaylistPath()
{
    // Rewritten by StorePlaylist after every change, and reopened at the next start as the
    // existing message text says.
    return GetUserDir() + QStringLiteral("Playlist.pvl");
}

QString BackupPlaylistPath()
{
    // Where OpenPlaylist saves the list it is about to replace.
    return GetUserDir() + QStringLiteral("Playlist.tmp");
}

} // namespace

void TFormPollwick::AddFile(const QString& path)
{
    // Goes through AddFiles, so a single refused path is reported the same way.
    AddFiles({path});
}

void TFormPollwick::AddFiles(const QStringList& paths)
{
    QStringList refused;
    for (const QString& path : paths) {
        // Accepted paths are stored as absolute paths; refused ones are reported together after
        // the loop, as names holding a line break.
        if (IsStorablePath(path))
            Playback.Playlist.Add(QFileInfo(path).absoluteFilePath());
        else
            refused.append(path);
    }
    // Stored even when every path was refused.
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
    TFileRefusal refusal;
    if (WritePlaylistFile(path, Playback.Playlist.ToStringList(), &refusal)) {
        // Cleared on success, so a list that shrinks and later grows too large again is reported
        // once more.
        m_toldPlaylistTooLarge = false;
        return;
    }
    // Any refusal other than size is reported at every attempt.
    if (refusal.Why != TFileRefusal::Reason::TooLarge) {
        ReportWriteFailure(path, FileRefusalText(refusal));
        return;
    }
    // Every change of a list this long would say it again.
    if (std::exchange(m_toldPlaylistTooLarge, true))
        return;
    // MaxBytes >> 20 gives whole MiB, truncated: for example, 8388608 bytes show as 8.
    ShowErrorMessage(TranslateFormat(QStringLiteral("MSG_PLAYLIST_NOT_STORED"),
                                     QStringLiteral("La playlist è più grande di {0} MiB e non viene salvata: al "
                                                    "prossimo avvio si riapre l'ultima playlist salvata."),
                                     {QString::number(refusal.MaxBytes >> 20)}));
}

void TFormPollwick::ReportWriteFailure(const QString& path, const QString& reason)
{
    ShowErrorMessage(TranslateFormat(QStringLiteral("MSG_CANTWRITEPLAYLIST"),
                                     QStringLiteral("Impossibile scrivere la playlist {0}: {1}"), {path, reason}));
}

// Only replaces the entries; callers store the list and refresh the playlist form themselves.
void TFormPollwick::SetPlaylist(const QStringList& entries)
{
    Playback.Playlist.Clear();
    Playback.Playlist.AddStrings(entries);
}

bool TFormPollwick::OpenPlaylist(const QString& path)
{
    TFileRefusal refusal;
    const std::optional<QStringList> entries = ReadPlaylistFile(path, &refusal);
    if (!entries) {
        // Either way the list and its files stay.
        ReportReadFailure(path, refusal);
        return false;
    }
    TFileRefusal backupFailure;
    // The current list is saved before it is replaced. A failed backup does not stop the opening;
    // it is only reported at the end.
    const bool backedUp = WritePlaylistFile(BackupPlaylistPath(), Playback.Playlist.ToStringList(), &backupFailure);
    SetPlaylist(*entries);
    // The MRU entry and the menu are updated before storing, so the recent menu already lists the
    // file.
    MRUManager.Add(QFileInfo(path).absoluteFilePath());
    ShowRecentPlaylists();
    StorePlaylist();
    if (FormPlaylist)
        FormPlaylist->RefreshList();
    // Told last: the box's loop must not see a list half replaced.
    if (!backedUp)
        ReportWriteFailure(BackupPlaylistPath(), FileRefusalText(backupFailure));
    return true;
}

void TFormPollwick::ReportReadFailure(const QString& path, const TFileRefusal& refusal)
{
    // A missing file is passed over quietly.
    if (refusal.Why == TFileRefusal::Reason::Missing)
        return;
    ShowErrorMessage(TranslateFormat(QStringLiteral("MSG_CANTREADPLAYLIST"),
                                     QStringLiteral("Impossibile leggere la playlist {0}: {1}"),
                                     {path, FileRefusalText(refusal)}));
}

// Only a successful write enters the recent playlists.
bool TFormPollwick::SavePlaylistAs(const QString& path)
{
    TFileRefusal refusal;
    if (!WritePlaylistFile(path, Playback.Playlist.ToStringList(), &refusal)) {
        ReportWriteFailure(path, FileRefusalText(refusal));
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
    // Only flips the flag DisplayName reads; nothing is redrawn here.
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
    // Opens the playlist form only when none is open.
    if (!FormPlaylist)
        TFormPlaylist::ShowPlaylist(this);
}

void TFormPollwick::WMDropFiles(const QStringList& paths)
{
    // An empty drop is ignored.
    if (!paths.isEmpty())
        AddFiles(paths);
}

void TFormPollwick::ShowRecentPlaylists()
{
    // The menu is rebuilt from scratch: its first item is deleted until none remain.
    while (PopupPlaylist->Count() > 0)
        delete PopupPlaylist->Items(0);
    for (const QString& name : MRUManager.Strings()) {
        auto* item = new TMenuItem(this);
        // A name's "&" is a letter, not an accelerator.
        item->SetCaption(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // Each item captures its name by value, so later MRU changes do not alter what it opens.
        item->OnClick = [this, name](TObject*) { MRUManagerClick(name); };
        PopupPlaylist->Add(item);
    }
    // The style is set only when the submenu exists.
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
