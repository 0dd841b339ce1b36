#pragma once
// The command panel of full screen: the transport buttons, the full-screen button and a bar
// that shows the position. It stands as a frameless child over the bottom band of the
// full-screen video window while the cursor is in that band. Owned by the main window;
// GUI thread only.

#include "vcl/widgets/Forms.h"

class TFlatScrollbar;
class TFlatButton;
class TFormPollwick;

class TFormCommandPanel : public TForm {
    Q_OBJECT
public:
    explicit TFormCommandPanel(TFormPollwick* owner);

    void FormShow(TObject* Sender);
    void BtnPlayClick(TObject* Sender);
    void BtnPrevClick(TObject* Sender);
    void BtnNextClick(TObject* Sender);
    void BtnPauseClick(TObject* Sender);
    void BtnStopClick(TObject* Sender);
    void BtnFullScreenClick(TObject* Sender);

    TFlatButton* BtnPlay;
    TFlatButton* BtnPrev;
    TFlatButton* BtnNext;
    TFlatButton* BtnPause;
    TFlatButton* BtnStop;
    TFlatButton* BtnFullScreen;
    TFlatScrollbar* Posizione;

private:
    TFormPollwick* m_main;
};
