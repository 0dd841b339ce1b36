// The video windows of the main window: full screen with its command panel, and the recorder.

#include "player/Pollwick.h"

#include "player/CommandPanel.h"
#include "player/Recording.h"
#include "player/Video.h"
#include "player/VideoGeometry.h"

#include "playback/Baseplayer.h"
#include "vcl/widgets/ExtCtrls.h"

#include <QCursor>
#include <QScreen>

namespace {

constexpr int kFullScreenTick = 1000;

} // namespace

void TFormPollwick::CreateVideoWindows()
{
    FormVideo = new TFormVideo(this);
    FormCommandPanel = new TFormCommandPanel(this);
    // A window of its own could not be kept above a full-screen one everywhere: the panel
    // stands on the video window.
    FormCommandPanel->setParent(FormVideo, Qt::Widget);
    // Native, so that it can stand above the picture's own window.
    FormCommandPanel->setAttribute(Qt::WA_NativeWindow);
    FormCommandPanel->hide();
    FullScreenTimer = new TTimer(this);
    FullScreenTimer->SetName(QStringLiteral("FullScreenTimer"));
    FullScreenTimer->SetInterval(kFullScreenTick);
    FullScreenTimer->SetEnabled(false);
    FullScreenTimer->OnTimer = [this](TObject* sender) { FullScreenTimerTimer(sender); };
}

void TFormPollwick::ToggleFullScreen()
{
    TBasePlayer* player = GetPlayer();
    if (!player || !player->HasVideo())
        return;
    SetFullScreen(!FullScreen);
}

void TFormPollwick::LeaveFullScreen()
{
    if (FullScreen)
        SetFullScreen(false);
}

void TFormPollwick::SetFullScreen(bool on)
{
    FullScreen = on;
    if (TBasePlayer* player = GetPlayer())
        player->SetFullScreen(FullScreen);
    FormVideo->ShowFullScreenView(FullScreen);
    FullScreenTimer->SetEnabled(FullScreen);
    EnableEscHotKey(FullScreen);
    if (!FullScreen)
        FormCommandPanel->hide();
}

void TFormPollwick::FullScreenTimerTimer(TObject*)
{
    const QScreen* screen = FormVideo->screen();
    if (!screen)
        return;
    const std::optional<QPoint> place =
        CommandPanelPlace(QCursor::pos(screen), screen->geometry(), FormCommandPanel->size());
    if (place) {
        if (!FormCommandPanel->isVisible()) {
            FormCommandPanel->move(FormVideo->mapFromGlobal(*place));
            FormCommandPanel->show();
            FormCommandPanel->raise();
        }
    } else if (FormCommandPanel->isVisible()) {
        FormCommandPanel->close();
    }
}

void TFormPollwick::PopupRegistratoreClick(TObject*)
{
    if (TFormRecording* recorder = TFormRecording::Create())
        recorder->show();
}
