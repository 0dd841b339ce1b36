#pragma once
// The video window and the full-screen command panel, created at start and living for the
// whole run. The back end draws into the video window's Panel. GUI thread only.

#include "vcl/widgets/Forms.h"

class TPanel;

class TFormVideo : public TForm {
    Q_OBJECT
public:
    explicit TFormVideo(TComponent* owner);
    TPanel* Panel;
};

class TFormCommandPanel : public TForm {
    Q_OBJECT
public:
    explicit TFormCommandPanel(TComponent* owner);
};
