/*
 * Builds the frameless video window in code: a drawn title bar with its close button, a bordered
 * frame around the native picture panel, and a strip of transport buttons, a position bar and a
 * resize grip. Every button and the position bar hand their command to the owning main window,
 * through which the player is reached, so this window keeps no play state of its own. A close
 * becomes a hide that leaves full screen, saves the placement and stops the player, so the
 * picture's native window lasts the whole run. The grip's mouse events come through the event
 * filter, which pauses a running play for the drag and resumes it on release. Full screen hides
 * all but the picture and keeps the normal bounds to give them back.
 */
#include "player/Video.h"

#include "player/Colori.h"
#include "player/Pollwick.h"
#include "player/TransportButtons.h"
#include "player/VideoGeometry.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportlanguage.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportform.h"
#include "Support/gui/Supportlanguage.h"
#include "playback/Baseplayer.h"
#include "vcl/widgets/Events.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

constexpr int kBorderWidth = 3;
constexpr int kTitleHeight = 18;
// The strip's height also sizes the grip: 4 pixels smaller each way, 22 x 22.
constexpr int kButtonsHeight = 26;
constexpr int kCloseMargin = 4;
// The scroll bar's arrows lie outside its visible panel.
constexpr int kArrowRoom = 32;
constexpr int kTimeLineInset = 4;

} // namespace

// m_main is the owner passed in; every command and the player itself are reached through it.
TFormVideo::TFormVideo(TFormPollwick* owner) : TForm(owner), m_main(owner)
{
    SetName(QStringLiteral("FormVideo"));
    SetCaption(QStringLiteral("Video"));
    // Without the system frame, BarraTitolo and BtnClose stand in for the title bar and its close
    // box, and PnlResizer for the resizing border.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // This resize comes before any handler is bound, so it runs no FormResize on widgets not yet
    // made.
    resize(480, 360);
    CreateFrame();
    CreateButtonStrip();
    // The placement store keeps its entries in its own section of the user configuration;
    // RestoreNormalSize reads the NormPos entry from that same section.
    FormPlacement = new TFormPlacement(this);
    FormPlacement->SetName(QStringLiteral("FormPlacement"));
    FormPlacement->Options = TFormPlacement::fpPosition;
    BindFormPlacement(GetUserConfig(), FormPlacement, this);
    // Bound last: FormResize moves BtnClose and the position bar, which must exist by then.
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnResize = [this](TObject* sender) { FormResize(sender); };
}

void TFormVideo::CreateFrame()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BarraTitolo = new TFlatTitlebar(this);
    BarraTitolo->SetName(QStringLiteral("BarraTitolo"));
    BarraTitolo->SetCaption(QStringLiteral("Video"));
    BarraTitolo->Tag = 3;
    BarraTitolo->setFixedHeight(kTitleHeight);
    layout->addWidget(BarraTitolo);
    // A child of the title bar, not of a layout: FormResize pins it to the right edge on every
    // resize.
    BtnClose = new TFlatButton(this, BarraTitolo);
    BtnClose->SetName(QStringLiteral("BtnClose"));
    BtnClose->SetCaption(QStringLiteral("\u2715"));
    // Two pixels smaller than the bar, so 16 x 16 inside the 18-pixel title bar.
    BtnClose->setFixedSize(kTitleHeight - 2, kTitleHeight - 2);
    BtnClose->OnClick = [this](TObject* sender) { BtnCloseClick(sender); };

    PannelloBordi = new TPanel(this);
    PannelloBordi->SetName(QStringLiteral("PannelloBordi"));
    auto* bordi = new QVBoxLayout(PannelloBordi);
    // These 3-pixel margins and the 1-pixel ones below are set to 0 by ShowFullScreenView and put
    // back when full screen ends.
    bordi->setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    layout->addWidget(PannelloBordi, 1);
    BorderVideo = new TFlatPanel(this, PannelloBordi);
    BorderVideo->SetName(QStringLiteral("BorderVideo"));
    auto* inner = new QVBoxLayout(BorderVideo);
    inner->setContentsMargins(1, 1, 1, 1);
    bordi->addWidget(BorderVideo);
    Panel = new TPanel(this, BorderVideo);
    Panel->SetName(QStringLiteral("Panel"));
    // The picture's own: the scheme leaves it alone.
    Panel->Tag = 2;
    // The back end draws into the panel's own native window, which Qt leaves unpainted.
    Panel->setAttribute(Qt::WA_NativeWindow);
    Panel->setAttribute(Qt::WA_NoSystemBackground);
    Panel->setAttribute(Qt::WA_OpaquePaintEvent);
    Panel->setFrameStyle(QFrame::NoFrame);
    // With updates off Qt never repaints over the picture the back end draws into the panel.
    Panel->setUpdatesEnabled(false);
    inner->addWidget(Panel);
}

void TFormVideo::CreateButtonStrip()
{
    PnlPulsanti = new TPanel(this);
    PnlPulsanti->SetName(QStringLiteral("PnlPulsanti"));
    PnlPulsanti->setFixedHeight(kButtonsHeight);
    // layout() is the vertical layout CreateFrame made, so CreateFrame must run first; the strip
    // goes below the picture.
    layout()->addWidget(PnlPulsanti);
    auto* row = new QHBoxLayout(PnlPulsanti);
    // No right margin, so the grip sits flush with the window's right edge.
    row->setContentsMargins(2, 2, 0, 2);
    row->setSpacing(2);
    // Each button calls its Btn*Click handler, which passes the command on to the main window.
    BtnPlay = AddFlatButton(this, PnlPulsanti, row, QStringLiteral("BtnPlay"), QStringLiteral("\u25B6"),
                            QStringLiteral("Riproduce la traccia attuale"),
                            [this] { BtnPlayClick(this); });
    BtnPrev = AddFlatButton(this, PnlPulsanti, row, QStringLiteral("BtnPrev"), QStringLiteral("|\u25C0"),
                            QStringLiteral("Passa alla traccia precedente"),
                            [this] { BtnPrevClick(this); });
    BtnNext = AddFlatButton(this, PnlPulsanti, row, QStringLiteral("BtnNext"), QStringLiteral("\u25B6|"),
                            QStringLiteral("Passa alla traccia successiva"),
                            [this] { BtnNextClick(this); });
    BtnPause = AddFlatButton(this, PnlPulsanti, row, QStringLiteral("BtnPause"), QStringLiteral("\u2016"),
                             QStringLiteral("Sospende la riproduzione"),
                             [this] { BtnPauseClick(this); });
    BtnStop = AddFlatButton(this, PnlPulsanti, row, QStringLiteral("BtnStop"), QStringLiteral("\u25A0"),
                            QStringLiteral("Interrompe la riproduzione"),
                            [this] { BtnStopClick(this); });
    BtnFullScreen = AddFlatButton(this, PnlPulsanti, row, QStringLiteral("BtnFullScreen"), QStringLiteral("\u25A1"),
                                  QStringLiteral("Attiva o disattiva lo schermo intero"), [this] { BtnFullScreenClick(this); });
    BtnVideoSize = AddFlatButton(this, PnlPulsanti, row, QStringLiteral("BtnVideoSize"), QStringLiteral("\u2922"),
                                 QStringLiteral("Adatta la finestra alle dimensioni del video"), [this] { BtnVideoSizeClick(this); });
    // Stretch 1: the time line takes all the width the buttons and the grip leave.
    PnlTimeLine = new TPanel(this, PnlPulsanti);
    PnlTimeLine->SetName(QStringLiteral("PnlTimeLine"));
    row->addWidget(PnlTimeLine, 1);
    // The panel and its scroll bar are placed by hand in FormResize, not by a layout.
    PannelloPosizione = new TFlatPanel(this, PnlTimeLine);
    PannelloPosizione->SetName(QStringLiteral("PannelloPosizione"));
    PannelloPosizione->Tag = 4;
    Posizione = new TFlatScrollbar(this, PannelloPosizione);
    Posizione->SetName(QStringLiteral("Posizione"));
    Posizione->Tag = 4;
    Posizione->setOrientation(Qt::Horizontal);
    // The position is a percentage, handed as it is to SeekPercent.
    Posizione->setRange(0, 100);
    Posizione->SetHint(QStringLiteral("Indica la posizione all'interno della traccia"));
    Posizione->OnScroll = [this](TObject* sender, int position) { PosizioneScroll(sender, position); };
    PnlResizer = new TPanel(this, PnlPulsanti);
    PnlResizer->SetName(QStringLiteral("PnlResizer"));
    PnlResizer->setFixedSize(kButtonsHeight - 4, kButtonsHeight - 4);
    PnlResizer->setCursor(Qt::SizeFDiagCursor);
    // The grip's mouse events go to eventFilter, which drives the drag.
    PnlResizer->installEventFilter(this);
    row->addWidget(PnlResizer, 0, Qt::AlignRight | Qt::AlignBottom);
}

void TFormVideo::FormShow(TObject*)
{
    // With no language chosen the built-in texts stay.
    if (!CurrentLanguage().isEmpty())
        ApplyLanguage(this, CurrentLanguage());
    // Restored before FormResize runs, so the hand-placed close button and position bar fit the
    // restored size.
    RestoreNormalSize();
    TFormColori::ApplyScheme(this, m_main->CurrentColorFile());
    FormResize(this);
    // The player redraws into the panel that has just been shown.
    if (TBasePlayer* player = m_main->GetPlayer())
        player->Refresh();
}

void TFormVideo::RestoreNormalSize()
{
    const QString normPos =
        GetUserConfig()->ReadString(FormPlacement->IniSection(), QStringLiteral("NormPos"), QString());
    // NormPos holds left,top,right,bottom: "100,50,740,530" gives 640 x 480, and the window keeps
    // its present corner.
    const std::optional<QSize> size = NormalSizeFromText(normPos, geometry());
    if (!size)
        return;
    // Bounds kept on a larger screen would put the title bar, the buttons and the grip out of reach.
    const QRect available = screen()->availableGeometry();
    // Example: free area 1280 x 720 at 0,0, a 640 x 480 window at 900,400 is moved to 640,240 so
    // that all of it shows.
    setGeometry(MovedWithin(QRect(geometry().topLeft(), size->boundedTo(available.size())), available));
}

void TFormVideo::FormClose(TObject*, TCloseAction& Action)
{
    // The form is hidden, not destroyed, so its widgets and Panel's native window stay.
    Action = caHide;
    // Full screen ends first, so the placement saved next holds the normal bounds rather than the
    // whole screen.
    if (m_main->FullScreen)
        m_main->LeaveFullScreen();
    FormPlacement->SavePlacement();
    if (TBasePlayer* player = m_main->GetPlayer())
        player->Stop();
    // The main window comes back when the video window goes away.
    m_main->ShowMainWindow();
}

void TFormVideo::closeEvent(QCloseEvent* event)
{
    // The base handler decides whether the close goes ahead; only an accepted close is turned into
    // a hide.
    TForm::closeEvent(event);
    if (!event->isAccepted())
        return;
    // A close Qt goes through with destroys the native windows, Panel's among them, which the
    // back end was given for good: the window only hides.
    event->ignore();
    hide();
}

void TFormVideo::FormResize(TObject*)
{
    // Not in a layout: kept 4 pixels from the right edge and 1 below the top at every width.
    BtnClose->move(width() - BtnClose->width() - kCloseMargin, 1);
    // Leaves 4 pixels between the position bar's panel and the grip.
    PannelloPosizione->setGeometry(0, 0, PnlTimeLine->width() - kTimeLineInset, PnlTimeLine->height());
    // Example: a 300-pixel panel gives a bar from -16 to 316, 332 wide, so the panel clips the 16
    // pixels at each end where the arrows are.
    Posizione->setGeometry(-kArrowRoom / 2, 0, PannelloPosizione->width() + kArrowRoom, PannelloPosizione->height());
    // The title bar is repainted for its new width.
    BarraTitolo->update();
}

void TFormVideo::BtnCloseClick(TObject*)
{
    close();
}

void TFormVideo::BtnPlayClick(TObject*)
{
    // Transport commands go to the main window, which plays the same way whichever window asked.
    m_main->ButtonPlayClick(this);
}

void TFormVideo::BtnPrevClick(TObject*)
{
    m_main->ButtonPrevClick(this);
}

void TFormVideo::BtnNextClick(TObject*)
{
    m_main->ButtonNextClick(this);
}

void TFormVideo::BtnPauseClick(TObject*)
{
    m_main->ButtonPauseClick(this);
}

void TFormVideo::BtnStopClick(TObject*)
{
    m_main->ButtonStopClick(this);
}

void TFormVideo::BtnFullScreenClick(TObject*)
{
    m_main->ToggleFullScreen();
}

void TFormVideo::BtnVideoSizeClick(TObject*)
{
    FitToVideo();
}

void TFormVideo::PosizioneScroll(TObject*, int ScrollPos)
{
    // ScrollPos lies in the bar's range, 0 to 100.
    m_main->Playback.SeekPercent(ScrollPos);
}

void TFormVideo::FitToVideo()
{
    TBasePlayer* player = m_main->GetPlayer();
    // Without a player there is no video size to fit.
    if (!player)
        return;
    const QRect available = screen()->availableGeometry();
    // The panel gets the video's size, shrunk to fit the free area when it is too large; the frame
    // around the panel keeps its size.
    const QSize fitted =
        FittedVideoSize(QSize(player->GetVideoWidth(), player->GetVideoHeight()), size(), Panel->size(), available.size());
    // Moved as well as resized, so the grown window stays on the screen.
    setGeometry(MovedWithin(QRect(geometry().topLeft(), fitted), available));
    // The player redraws at the panel's new size.
    player->Refresh();
}

void TFormVideo::PnlResizerMouseDown(const QPoint& globalPos)
{
    // The size and place at the press are the base that every move is measured from.
    TBasePlayer* player = m_main->GetPlayer();
    // Only a play that goes on is paused for the drag, so only that one resumes after it.
    m_resumeAfterGrip = player && player->GetMode() == PlayerMode::Playing;
    if (m_resumeAfterGrip)
        player->Pause();
    m_gripStart = globalPos;
    // m_gripStart and m_gripSize are read by PnlResizerMouseMove until the next press.
    m_gripSize = size();
}

void TFormVideo::PnlResizerMouseMove(const QPoint& globalPos, Qt::MouseButtons buttons)
{
    // Moves with the left button up resize nothing.
    if (!(buttons & Qt::LeftButton))
        return;
    const QPoint offset = globalPos - m_gripStart;
    // Example: a press at 1000,700 on a 640 x 480 window and a move to 1040,690 give 680 x 470.
    resize(m_gripSize.width() + offset.x(), m_gripSize.height() + offset.y());
}

void TFormVideo::PnlResizerMouseUp()
{
    // The window and the picture are redrawn once, at the final size.
    update();
    TBasePlayer* player = m_main->GetPlayer();
    if (!player)
        return;
    player->Refresh();
    if (m_resumeAfterGrip)
        player->Resume();
    // Cleared so a later release does not resume a play this drag did not pause.
    m_resumeAfterGrip = false;
}

void TFormVideo::ShowFullScreenView(bool on)
{
    BarraTitolo->setVisible(!on);
    PnlPulsanti->setVisible(!on);
    const int border = on ? 0 : kBorderWidth;
    PannelloBordi->layout()->setContentsMargins(border, border, border, border);
    // With both margins at 0 the picture fills the whole screen.
    BorderVideo->layout()->setContentsMargins(on ? 0 : 1, on ? 0 : 1, on ? 0 : 1, on ? 0 : 1);
    if (on) {
        // Kept only on the way in: a second full-screen call would otherwise store the screen's
        // own bounds as the normal ones.
        if (!isFullScreen())
            m_normalGeometry = geometry();
        showFullScreen();
        return;
    }
    showNormal();
    // The window manager gives the normal bounds back only later: until then the window would
    // report, and its placement store, the whole screen.
    if (m_normalGeometry.isValid())
        setGeometry(m_normalGeometry);
}

void TFormVideo::setVisible(bool visible)
{
    // Full screen holds the ESC key of the whole desktop: it ends before the window goes.
    if (!visible && m_main->FullScreen)
        Guarded([&] { m_main->LeaveFullScreen(); });
    // Reached after full screen has ended, by any hide: close, BtnClose or the main window.
    TForm::setVisible(visible);
}

bool TFormVideo::eventFilter(QObject* watched, QEvent* event)
{
    // Every grip event handled below returns true, so the panel itself never sees it; all other
    // events go to the base.
    if (watched == PnlResizer) {
        // Only the mouse events below are QMouseEvents.
        const auto mouse = [event] { return static_cast<const QMouseEvent*>(event); };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Global points are used because resizing moves the grip under the cursor, which would
            // shift its local coordinates.
            Guarded([&] { PnlResizerMouseDown(mouse()->globalPosition().toPoint()); });
            return true;
        case QEvent::MouseMove:
            Guarded([&] { PnlResizerMouseMove(mouse()->globalPosition().toPoint(), mouse()->buttons()); });
            return true;
        case QEvent::MouseButtonRelease:
            Guarded([&] { PnlResizerMouseUp(); });
            return true;
        default:
            break;
        }
    }
    return TForm::eventFilter(watched, event);
}

void TFormVideo::keyPressEvent(QKeyEvent* event)
{
    // Where a global key cannot be taken (Wayland), the window's own ESC leaves full screen.
    if (event->key() == Qt::Key_Escape && m_main->FullScreen) {
        Guarded([&] { m_main->ToggleFullScreen(); });
        return;
    }
    // Other keys, and ESC outside full screen, keep their usual handling.
    TForm::keyPressEvent(event);
}
