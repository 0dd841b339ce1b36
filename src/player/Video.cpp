#include "player/Video.h"

#include "vcl/widgets/ExtCtrls.h"

#include <QVBoxLayout>

TFormVideo::TFormVideo(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("FormVideo"));
    SetCaption(QStringLiteral("Video"));
    resize(480, 360);
    Panel = new TPanel(this);
    Panel->SetName(QStringLiteral("Panel"));
    // The back end draws into the panel's own native window.
    Panel->setAttribute(Qt::WA_NativeWindow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel);
}

TFormCommandPanel::TFormCommandPanel(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("FormCommandPanel"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    resize(400, 48);
}
