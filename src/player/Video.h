#pragma once
// The video window: the picture (Panel, the native window that every back end draws into),
// its own transport buttons and position bar, a resize grip, fitting to the video and full
// screen, where only the picture shows. Created at start by the main window, its owner, and
// living for the whole run: closing it hides it. GUI thread only.

#include "vcl/widgets/Forms.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class TFlatPanel;
class TFlatScrollbar;
class TFlatButton;
class TFlatTitlebar;
class TFormPlacement;
class TFormPollwick;
class TPanel;

class TFormVideo : public TForm {
    Q_OBJECT
public:
    explicit TFormVideo(TFormPollwick* owner);

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);
    void BtnCloseClick(TObject* Sender);
    void BtnPlayClick(TObject* Sender);
    void BtnPrevClick(TObject* Sender);
    void BtnNextClick(TObject* Sender);
    void BtnPauseClick(TObject* Sender);
    void BtnStopClick(TObject* Sender);
    void BtnFullScreenClick(TObject* Sender);
    void BtnVideoSizeClick(TObject* Sender);
    void PosizioneScroll(TObject* Sender, int ScrollPos);
    void PnlResizerMouseDown(const QPoint& globalPos);
    void PnlResizerMouseMove(const QPoint& globalPos, Qt::MouseButtons buttons);
    void PnlResizerMouseUp();
    void RestoreNormalSize();
    void FitToVideo();

    // Full screen shows the picture alone over the whole screen; leaving it gives the window
    // back its frame, place and size.
    void ShowFullScreenView(bool on);
    // Hiding, by any road, leaves full screen first.
    void setVisible(bool visible) override;

    TFlatTitlebar* BarraTitolo;
    TFlatButton* BtnClose;
    TPanel* PannelloBordi;
    TFlatPanel* BorderVideo;
    TPanel* Panel;
    TPanel* PnlPulsanti;
    TFlatButton* BtnPlay;
    TFlatButton* BtnPrev;
    TFlatButton* BtnNext;
    TFlatButton* BtnPause;
    TFlatButton* BtnStop;
    TFlatButton* BtnFullScreen;
    TFlatButton* BtnVideoSize;
    TPanel* PnlTimeLine;
    TFlatPanel* PannelloPosizione;
    TFlatScrollbar* Posizione;
    TPanel* PnlResizer;
    TFormPlacement* FormPlacement;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateFrame();
    void CreateButtonStrip();

    TFormPollwick* m_main;
    QPoint m_gripStart;
    QSize m_gripSize;
    bool m_resumeAfterGrip = false;
    // The bounds before full screen, given back when it ends.
    QRect m_normalGeometry;
};
