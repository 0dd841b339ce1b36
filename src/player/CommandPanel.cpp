/*
 * Builds the full-screen command panel as a frameless tool window: a row of six flat buttons with
 * a position bar under it. Each button calls the matching action of the main window and then
 * closes the panel, so one click both acts and hides it. Each time the panel is shown it takes the
 * main window's current colour scheme and raises itself.
 */
#include "player/CommandPanel.h"

#include "player/Colori.h"
#include "player/Pollwick.h"
#include "player/TransportButtons.h"

#include "playback/Baseplayer.h"
#include "vcl/widgets/FlatStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TFormCommandPanel::TFormCommandPanel(TFormPollwick* owner) : TForm(owner), m_main(owner)
{
    SetName(QStringLiteral("FormCommandPanel"));
    SetCaption(QStringLiteral("Command Panel"));
    // A tool window that stays on top and has no frame, so it can stand over the full-screen video
    // without a title bar.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    layout->addLayout(row);
    BtnPlay = AddFlatButton(this, this, row, QStringLiteral("BtnPlay"), QStringLiteral("\u25B6"), {},
                            [this] { BtnPlayClick(this); });
    BtnPrev = AddFlatButton(this, this, row, QStringLiteral("BtnPrev"), QStringLiteral("|\u25C0"), {},
                            [this] { BtnPrevClick(this); });
    BtnNext = AddFlatButton(this, this, row, QStringLiteral("BtnNext"), QStringLiteral("\u25B6|"), {},
                            [this] { BtnNextClick(this); });
    BtnPause = AddFlatButton(this, this, row, QStringLiteral("BtnPause"), QStringLiteral("\u2016"), {},
                             [this] { BtnPauseClick(this); });
    BtnStop = AddFlatButton(this, this, row, QStringLiteral("BtnStop"), QStringLiteral("\u25A0"), {},
                            [this] { BtnStopClick(this); });
    BtnFullScreen = AddFlatButton(this, this, row, QStringLiteral("BtnFullScreen"), QStringLiteral("\u25A1"), {},
                                  [this] { BtnFullScreenClick(this); });
    // The bar shows where the play is; it does not seek.
    Posizione = new TFlatScrollbar(this, this);
    Posizione->SetName(QStringLiteral("Posizione"));
    Posizione->Tag = 4;
    Posizione->setOrientation(Qt::Horizontal);
    Posizione->setRange(0, 100);
    // Mouse events go to whatever is beneath the bar and it never takes keyboard focus, so neither
    // a click, a drag nor a key can move it.
    Posizione->setAttribute(Qt::WA_TransparentForMouseEvents);
    Posizione->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(Posizione);
    resize(400, 52);
    // The scheme is applied on every show, not once at creation, so a scheme changed while the
    // panel was hidden shows the next time it appears.
    OnShow = [this](TObject* sender) { FormShow(sender); };
}

void TFormCommandPanel::FormShow(TObject*)
{
    // A missing scheme file leaves the panel's colours as they are; an unreadable or wrong one is
    // reported in an error box.
    TFormColori::ApplyScheme(this, m_main->CurrentColorFile());
    raise();
}

void TFormCommandPanel::BtnPlayClick(TObject*)
{
    m_main->ButtonPlayClick(this);
    // The main window acts first, then the panel closes; the same order holds for every button
    // below.
    close();
}

void TFormCommandPanel::BtnPrevClick(TObject*)
{
    m_main->ButtonPrevClick(this);
    close();
}

void TFormCommandPanel::BtnNextClick(TObject*)
{
    m_main->ButtonNextClick(this);
    close();
}

void TFormCommandPanel::BtnPauseClick(TObject*)
{
    m_main->ButtonPauseClick(this);
    close();
    // Full screen is asserted again after pausing.
    if (TBasePlayer* player = m_main->GetPlayer())
        player->SetFullScreen(true);
}

void TFormCommandPanel::BtnStopClick(TObject*)
{
    m_main->ButtonStopClick(this);
    close();
}

void TFormCommandPanel::BtnFullScreenClick(TObject*)
{
    // Unlike the other buttons, this one calls the main window's toggle rather than a click
    // handler.
    m_main->ToggleFullScreen();
    close();
}
