// The components of the main window, its three menus and their drawing, the title strip and
// the tag panel.

#include "player/Pollwick.h"

#include "player/Colori.h"
#include "player/Playlist.h"
#include "player/PollwickAbout.h"
#include "player/TransportButtons.h"
#include "player/Video.h"

#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportaspetto.h"
#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/ImgList.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/RxCtrls.h"
#include "vcl/widgets/StdCtrls.h"

#include <QActionGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Height of the tag panel while open; ToggleTagPanel grows and shrinks the window by this plus the
// body layout's spacing.
constexpr int kTagPanelHeight = 184;
// Width in pixels of the gradient column at the left of each menu; the style both adds it to each
// entry's size and starts the entry's frame after it.
constexpr int kMenuMargin = 21;

// The colours of the menus: the scheme's while a scheme file exists, else the system's.
struct TMenuColours {
    QColor frame;
    QColor background;
    QColor selected;
    QColor text;
};

TMenuColours MenuColours(const TFormPollwick& window)
{
    // Checked on every call, and the style calls this for each entry it draws, so a scheme file
    // that appears or disappears changes the menus at their next repaint.
    if (!QFileInfo::exists(window.CurrentColorFile()))
        return {ToQColor(clBtnShadow), ToQColor(clBtnFace), ToQColor(clBtnHighlight), ToQColor(clBtnText)};
    // Otherwise the scheme's border, face, focus and text colours serve as frame, background,
    // selection and text.
    const TSchemeColors& colours = window.Colours;
    return {ToQColor(colours[scButtonBorder]), ToQColor(colours[scButtonFace]), ToQColor(colours[scButtonFocus]),
            ToQColor(colours[scTextFont])};
}

// The margin at the left of a whole menu, always in the scheme's colours: its border colour
// around a gradient from the face colour at the bottom to the button colour at the top, and a
// thin raised strip near its right edge.
void DrawMenuMargin(QPainter& painter, const QRect& margin, const TSchemeColors& colours)
{
    // The gradient is drawn as 64 bands; band n runs from top + height*n/64 to top +
    // height*(n+1)/64, so integer rounding leaves no gap, and its colour goes from the top colour
    // at band 0 to the bottom colour at band 63.
    constexpr int steps = 64;
    // The border fill stops 4 pixels short of the right edge, leaving room for the strip drawn
    // below.
    painter.fillRect(margin.adjusted(0, 0, -4, 0), ToQColor(colours[scButtonBorder]));
    const QRect gradient = margin.adjusted(1, 1, -5, -1);
    const QColor top = ToQColor(colours[scButtonFace]);
    const QColor bottom = ToQColor(colours[scFace]);
    for (int step = 0; step < steps; ++step) {
        // Linear mix per channel with integer division: red 200 at the top and 100 at the bottom
        // gives 200 + (-100)*32/63 = 200 - 50 = 150 at band 32.
        const auto mix = [&](int from, int to) { return from + (to - from) * step / (steps - 1); };
        const int y0 = gradient.top() + gradient.height() * step / steps;
        const int y1 = gradient.top() + gradient.height() * (step + 1) / steps;
        painter.fillRect(QRect(gradient.left(), y0, gradient.width(), y1 - y0),
                         QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                                mix(top.blue(), bottom.blue())));
    }
    // Three pixels wide, ending one pixel inside the margin's right edge; its top and left lines
    // take the button shadow, its bottom and right lines the button highlight.
    const QRect strip(margin.right() - 3, margin.top(), 3, margin.height());
    painter.setPen(ToQColor(clBtnShadow));
    painter.drawLine(strip.topLeft(), strip.topRight());
    painter.drawLine(strip.topLeft(), strip.bottomLeft());
    painter.setPen(ToQColor(clBtnHighlight));
    painter.drawLine(strip.bottomLeft(), strip.bottomRight());
    painter.drawLine(strip.topRight(), strip.bottomRight());
}

// Draws the three menus: a framed entry on the button face, the selected one in the focus
// colour, the caption 26 pixels in, separators as a thin bar, and the margin strip at the left.
class TPopMenuStyle : public QProxyStyle {
public:
    // Built on the application's current style by name, so every element but menu entries looks as
    // in the rest of the program. It keeps a reference to the window, which holds the style in
    // m_menuStyle.
    explicit TPopMenuStyle(const TFormPollwick& window) : QProxyStyle(QApplication::style()->name()), m_window(window) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // Anything that is not a menu entry carrying menu-item options goes to the base style
        // unchanged.
        if (element != CE_MenuItem || !item) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const TMenuColours colours = MenuColours(m_window);
        const QRect r = option->rect;
        // The margin runs down the whole menu; each entry draws its own stretch of it.
        painter->save();
        // The clip limits drawing to this entry's part of the margin column, while the margin is
        // laid out from y 0 over the whole menu's height. Each entry thus paints the matching
        // slice and the slices join into one gradient; without a widget only the entry's own
        // height is known.
        painter->setClipRect(QRect(r.left(), r.top(), kMenuMargin, r.height()));
        DrawMenuMargin(*painter, QRect(r.left(), 0, kMenuMargin, widget ? widget->height() : r.height()), m_window.Colours);
        painter->restore();
        // Frame, fill and caption all lie to the right of the margin column.
        const QRect entry = r.adjusted(kMenuMargin, 0, 0, 0);
        painter->fillRect(entry, ToQColor(clBtnFace));
        // A separator is the frame colour inset by 2 with the selection colour inset by 3 over it,
        // leaving a one-pixel outline around a thin bar.
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            painter->fillRect(entry.adjusted(2, 2, -2, -2), colours.frame);
            painter->fillRect(entry.adjusted(3, 3, -3, -3), colours.selected);
            return;
        }
        const bool isSelected = option->state & State_Selected;
        // Other entries get a one-pixel frame inset by 1 and a fill inset by 2, in the selection
        // colour while highlighted and the background colour otherwise.
        painter->fillRect(entry.adjusted(1, 1, -1, -1), colours.frame);
        painter->fillRect(entry.adjusted(2, 2, -2, -2), isSelected ? colours.selected : colours.background);
        painter->setPen(colours.text);
        // The check mark and the icon both sit in the margin column, so an entry that is checked
        // and has an icon draws one over the other.
        if (item->checked)
            painter->drawText(QRect(r.left(), r.top(), kMenuMargin, r.height()), Qt::AlignCenter, QStringLiteral("\u2713"));
        if (!item->icon.isNull())
            item->icon.paint(painter, QRect(r.left() + 3, r.top() + 3, 16, 16));
        // Set after the check mark and icon, so only the caption and the submenu arrow take the
        // disabled text colour.
        if (!(item->state & State_Enabled))
            painter->setPen(option->palette.color(QPalette::Disabled, QPalette::Text));
        // The left inset of 26 - 21 = 5 from the entry puts the caption at 26 from the menu's
        // edge. Only the part before a tab is drawn, so shortcut text after a tab is dropped, and
        // & marks a mnemonic.
        const QRect text = entry.adjusted(26 - kMenuMargin, 2, -4, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                          item->text.section(QLatin1Char('\t'), 0, 0));
        // Submenus get a right-pointing triangle 6 pixels in from the right edge.
        if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
            painter->drawText(entry.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("\u25B8"));
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type == CT_MenuItem && item) {
            // Entries are widened by the margin column plus 8 pixels; entries other than
            // separators also get 2 more pixels of height around their frame.
            result.rwidth() += 8 + kMenuMargin;
            if (item->menuItemType != QStyleOptionMenuItem::Separator)
                result.rheight() += 2;
        }
        return result;
    }

private:
    // Read at paint time for the colour file and the scheme's colours, so a scheme change shows on
    // the next repaint without rebuilding the style.
    const TFormPollwick& m_window;
};

} // namespace

void TFormPollwick::CreateComponents()
{
    // Frameless: BarraTitolo below stands in for the system title bar, with its own minimize and
    // close buttons.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedWidth(300);
    FormPlacement = new TFormPlacement(this);
    FormPlacement->SetName(QStringLiteral("FormPlacement"));
    FileChooser = new TOpenDialog(this);
    FileChooser->SetName(QStringLiteral("FileChooser"));
    FileChooser->Title = QStringLiteral("Load Tracks");
    FileChooser->Filter = MediaFileFilter();
    FileChooser->AllowMultiSelect = true;
    // 16 by 16 pictures cut from one strip; menu entries use their tag as the index, and the first
    // five are the transport buttons' icons.
    Images = new TImageList(this, 16, 16);
    Images->SetName(QStringLiteral("Images"));
    Images->AddStrip(GetPngImage(QStringLiteral("Images")));

    // One column with no margins or spacing: the title bar on top, the main panel below it.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    BarraTitolo = new TFlatTitlebar(this);
    BarraTitolo->SetName(QStringLiteral("BarraTitolo"));
    BarraTitolo->SetCaption(QStringLiteral("Pollwick"));
    BarraTitolo->Tag = 3;
    BarraTitolo->setFixedHeight(18);
    auto* titleRow = new QHBoxLayout(BarraTitolo);
    titleRow->setContentsMargins(2, 1, 2, 1);
    // The stretch pushes the minimize and close buttons to the right end of the bar.
    titleRow->addStretch();
    ButtonMinimize = AddButton(BarraTitolo, QStringLiteral("ButtonMinimize"), QString(), [this] { ButtonMinimizeClick(this); });
    ButtonMinimize->SetCaption(QStringLiteral("_"));
    ButtonClose = AddButton(BarraTitolo, QStringLiteral("ButtonClose"), QString(), [this] { close(); });
    ButtonClose->SetCaption(QStringLiteral("x"));
    titleRow->addWidget(ButtonMinimize);
    titleRow->addWidget(ButtonClose);
    outer->addWidget(BarraTitolo);

    PannelloPrincipale = new TFlatPanel(this);
    PannelloPrincipale->SetName(QStringLiteral("PannelloPrincipale"));
    // Right-clicks on the main panel open ConfigMenu, connected at the end of CreateMenus.
    PannelloPrincipale->setContextMenuPolicy(Qt::CustomContextMenu);
    outer->addWidget(PannelloPrincipale);
    // The four Create helpers each append to this layout through body->layout(), so it must exist
    // before they run, and their call order is the top-to-bottom order in the window.
    auto* body = new QVBoxLayout(PannelloPrincipale);
    body->setContentsMargins(4, 4, 4, 4);
    body->setSpacing(3);
    CreateTitleStrip(PannelloPrincipale);
    CreateTagPanel(PannelloPrincipale);
    CreateInfoLine(PannelloPrincipale);
    CreateButtons(PannelloPrincipale);

    // Created hidden and kept out of the layout, so it takes no room in the window.
    PannelloScorrimento = new TPanel(this, PannelloPrincipale);
    PannelloScorrimento->SetName(QStringLiteral("PannelloScorrimento"));
    PannelloScorrimento->hide();

    // PlayerTimerTimer runs every second and VolumeTimerTimer every half second, both from
    // creation on.
    PlayerTimer = new TTimer(this);
    PlayerTimer->SetName(QStringLiteral("PlayerTimer"));
    PlayerTimer->SetInterval(1000);
    PlayerTimer->OnTimer = [this](TObject* sender) { PlayerTimerTimer(sender); };
    PlayerTimer->SetEnabled(true);
    VolumeTimer = new TTimer(this);
    VolumeTimer->SetName(QStringLiteral("VolumeTimer"));
    VolumeTimer->SetInterval(500);
    VolumeTimer->OnTimer = [this](TObject* sender) { VolumeTimerTimer(sender); };
    VolumeTimer->SetEnabled(true);

    // Must run before the tray icon is set up, since the icon takes PlayMenu as its popup.
    CreateMenus();
    CoolTrayIcon = new TCoolTrayIcon(this);
    CoolTrayIcon->SetName(QStringLiteral("CoolTrayIcon"));
    CoolTrayIcon->SetHint(QStringLiteral("Pollwick"));
    // Its pictures, the remote's faces with them, come with the tray commands.
    CoolTrayIcon->SetPopupMenu(PlayMenu);
    CoolTrayIcon->SetIconVisible(true);
    // Sized once every button exists and has its caption or icon.
    for (TFlatButton* button : findChildren<TFlatButton*>())
        FitFlatButton(*button);
    // The window's height follows the tag panel only.
    setFixedHeight(sizeHint().height());
}

void TFormPollwick::CreateTitleStrip(QWidget* body)
{
    // The row is filled here and added to the body's layout at the end, below whatever earlier
    // helpers added.
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    auto* stack = new QWidget(body);
    stack->setFixedHeight(20);
    PannelloTitolo = new TFlatPanel(this, stack);
    PannelloTitolo->SetName(QStringLiteral("PannelloTitolo"));
    PannelloTitolo->SetCaption(QStringLiteral("No Playback"));
    PannelloTitolo->SetHint(QStringLiteral("Traccia attuale. Click per visualizzare playlist"));
    PannelloTitolo->Tag = 1;
    PannelloScorrevole = new TSecretPanel(this, stack);
    PannelloScorrevole->SetName(QStringLiteral("PannelloScorrevole"));
    PannelloScorrevole->SetDirection(sdHorizontal);
    PannelloScorrevole->Lines().Add(QStringLiteral("No Playback"));
    PannelloScorrevole->hide();
    // Right-clicks on either strip open TitleMenu; the window's eventFilter receives their
    // left-button releases and turns them into the click handlers.
    for (QWidget* strip : {static_cast<QWidget*>(PannelloTitolo), static_cast<QWidget*>(PannelloScorrevole)}) {
        strip->setContextMenuPolicy(Qt::CustomContextMenu);
        strip->installEventFilter(this);
    }
    // The scrolling strip lies over the title panel.
    auto* overlay = new QGridLayout(stack);
    overlay->setContentsMargins(0, 0, 0, 0);
    overlay->addWidget(PannelloTitolo, 0, 0);
    // Both share one grid cell; PannelloTitoloClick raises the scrolling strip to put it on top.
    overlay->addWidget(PannelloScorrevole, 0, 0);
    // Stretch factor 1: the stack takes all the width the three buttons leave.
    row->addWidget(stack, 1);
    // The buttons are created with the body as parent and then placed in the row.
    ButtonAddToPlaylist = AddButton(body, QStringLiteral("ButtonAddToPlaylist"),
                                    QStringLiteral("Aggiunge una traccia alla playlist"), [this] { PopupAddClick(this); });
    ButtonAddToPlaylist->SetCaption(QStringLiteral("+"));
    ButtonPlaylist = AddButton(body, QStringLiteral("ButtonPlaylist"), QStringLiteral("Visualizza la playlist"),
                               [this] { ButtonPlaylistClick(this); });
    ButtonPlaylist->SetCaption(QStringLiteral("\u2261"));
    RollTags = AddButton(body, QStringLiteral("RollTags"), QStringLiteral("Visualizza o nasconde i tags della traccia attuale"),
                         [this] { RollTagsClick(this); });
    RollTags->SetCaption(QStringLiteral("\u25BE"));
    RollTags->setCheckable(true);
    RollTags->setChecked(true);
    for (QWidget* button : {static_cast<QWidget*>(ButtonAddToPlaylist), static_cast<QWidget*>(ButtonPlaylist),
                            static_cast<QWidget*>(RollTags)})
        row->addWidget(button);
    static_cast<QVBoxLayout*>(body->layout())->addLayout(row);
}

void TFormPollwick::CreateTagPanel(QWidget* body)
{
    // PannelloTagsBox is the part ToggleTagPanel folds: it has a fixed height, and PannelloTags
    // inside it holds the form.
    PannelloTagsBox = new TPanel(this, body);
    PannelloTagsBox->SetName(QStringLiteral("PannelloTagsBox"));
    PannelloTagsBox->setFixedHeight(kTagPanelHeight);
    PannelloTags = new TPanel(this, PannelloTagsBox);
    PannelloTags->SetName(QStringLiteral("PannelloTags"));
    auto* boxLayout = new QVBoxLayout(PannelloTagsBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(PannelloTags);
    auto* form = new QFormLayout(PannelloTags);
    form->setContentsMargins(4, 4, 4, 4);
    form->setVerticalSpacing(2);
    // Each edit's caption is a label of the window, "Label" + the edit's name without "Tag",
    // so that the language file reaches it.
    const auto addEdit = [&](const QString& field, const QString& caption, const QString& hint) {
        auto* label = new TLabel(this, PannelloTags);
        label->SetName(QStringLiteral("Label") + field);
        label->SetCaption(caption);
        auto* edit = new TEdit(this, PannelloTags);
        edit->SetName(QStringLiteral("Tag") + field);
        edit->SetHint(hint);
        edit->Tag = 1;
        // Each call adds one row, so the rows run in call order, ending with the save button.
        form->addRow(label, edit);
        return edit;
    };
    TagArtista = addEdit(QStringLiteral("Artista"), QStringLiteral("Artista"), QStringLiteral("Artista/Autore della traccia"));
    TagTitolo = addEdit(QStringLiteral("Titolo"), QStringLiteral("Titolo"), QStringLiteral("Titolo della traccia"));
    TagAlbum = addEdit(QStringLiteral("Album"), QStringLiteral("Album"), QStringLiteral("Album di appartenenza della traccia"));
    TagAnno = addEdit(QStringLiteral("Anno"), QStringLiteral("Anno"), QStringLiteral("Anno di produzione della traccia"));
    TagTraccia = addEdit(QStringLiteral("Traccia"), QStringLiteral("Traccia"),
                         QStringLiteral("Numero della traccia all'interno dell'album"));
    TagGenere = addEdit(QStringLiteral("Genere"), QStringLiteral("Genere"), QStringLiteral("Genere musicale della traccia"));
    TagCommento = addEdit(QStringLiteral("Commento"), QStringLiteral("Commento"), QStringLiteral("Commenti relativi alla traccia"));
    BtnSaveTag = AddButton(PannelloTags, QStringLiteral("BtnSaveTag"), QStringLiteral("Salva i tag della traccia corrente"),
                           [this] { BtnSaveTagClick(this); });
    BtnSaveTag->SetCaption(QStringLiteral("Salva"));
    // An empty label puts the save button in the edits' column, under them.
    form->addRow(QString(), BtnSaveTag);
    static_cast<QVBoxLayout*>(body->layout())->addWidget(PannelloTagsBox);
}

void TFormPollwick::CreateInfoLine(QWidget* body)
{
    PannelloInfo = new TFlatPanel(this, body);
    PannelloInfo->SetName(QStringLiteral("PannelloInfo"));
    PannelloInfo->Tag = 1;
    // The times on one line, the stream's kind below: together they are wider than the window.
    auto* lines = new QVBoxLayout(PannelloInfo);
    lines->setContentsMargins(4, 2, 4, 2);
    lines->setSpacing(1);
    auto* row = new QHBoxLayout;
    lines->addLayout(row);
    // Both time labels start with the controller's empty time until a track plays.
    const QString noTime = TPlaybackController::NoTime();
    Tempo = AddInfoLabel(this, PannelloInfo, row, QStringLiteral("Tempo"), noTime);
    LabelFrazione = AddInfoLabel(this, PannelloInfo, row, QStringLiteral("LabelFrazione"), QStringLiteral("/"));
    Durata = AddInfoLabel(this, PannelloInfo, row, QStringLiteral("Durata"), noTime);
    // The stretch keeps the three time labels packed at the left.
    row->addStretch();
    row = new QHBoxLayout;
    row->setSpacing(6);
    lines->addLayout(row);
    LabelBitRate = AddInfoLabel(this, PannelloInfo, row, QStringLiteral("LabelBitRate"), QStringLiteral("0 kBit/s"));
    LabelFrequency = AddInfoLabel(this, PannelloInfo, row, QStringLiteral("LabelFrequency"), QStringLiteral("0 kHz"));
    LabelExtension = AddInfoLabel(this, PannelloInfo, row, QStringLiteral("LabelExtension"), QStringLiteral("( no file )"));
    row->addStretch();
    auto* layout = static_cast<QVBoxLayout*>(body->layout());
    layout->addWidget(PannelloInfo);

    Posizione = new TFlatScrollbar(this, body);
    Posizione->SetName(QStringLiteral("Posizione"));
    Posizione->Tag = 4;
    Posizione->setRange(0, 100);
    Posizione->SetHint(QStringLiteral("Indica la posizione all'interno della traccia"));
    // Dragging the position bar goes to PosizioneScroll with the new position.
    Posizione->OnScroll = [this](TObject* sender, int position) { PosizioneScroll(sender, position); };
    layout->addWidget(Posizione);
    Volume = new TFlatScrollbar(this, body);
    Volume->SetName(QStringLiteral("Volume"));
    Volume->Tag = 4;
    // The same 0 to 65535 range that PlayMenuPopup and VolumeItemClick convert to and from per
    // cent; the page step 6553 is a tenth of it (65535 / 10 = 6553.5, truncated) and the single
    // step 655 about a hundredth.
    Volume->setRange(0, 65535);
    Volume->setPageStep(6553);
    Volume->setSingleStep(655);
    Volume->SetHint(QStringLiteral("Indica il volume di riproduzione"));
    Volume->OnScroll = [this](TObject* sender, int position) { VolumeScroll(sender, position); };
    layout->addWidget(Volume);
}

void TFormPollwick::CreateButtons(QWidget* body)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    ButtonPlay = AddButton(body, QStringLiteral("ButtonPlay"), QStringLiteral("Riproduce la traccia attuale"),
                           [this] { ButtonPlayClick(this); });
    ButtonPrev = AddButton(body, QStringLiteral("ButtonPrev"), QStringLiteral("Passa alla traccia precedente"),
                           [this] { ButtonPrevClick(this); });
    ButtonNext = AddButton(body, QStringLiteral("ButtonNext"), QStringLiteral("Passa alla traccia successiva"),
                           [this] { ButtonNextClick(this); });
    ButtonPause = AddButton(body, QStringLiteral("ButtonPause"), QStringLiteral("Sospende la riproduzione"),
                            [this] { ButtonPauseClick(this); });
    ButtonPause->setCheckable(true);
    ButtonStop = AddButton(body, QStringLiteral("ButtonStop"), QStringLiteral("Interrompe la riproduzione"),
                           [this] { ButtonStopClick(this); });
    ButtonRec = AddButton(body, QStringLiteral("ButtonRec"),
                          QStringLiteral("Abilita la modalità di registrazione. Premere 'Play' per avviare la registrazione."),
                          [this] { PopupRegistratoreClick(this); });
    ButtonSplash = AddButton(body, QStringLiteral("ButtonSplash"), QStringLiteral("Visualizza info sul programma"),
                             [this] { ButtonSplashClick(this); });
    // The about button shows a bold 13-pixel Arial letter.
    QFont initial(QStringLiteral("Arial"));
    initial.setPixelSize(13);
    initial.setBold(true);
    ButtonSplash->setFont(initial);
    // The transport buttons show the menu's pictures of the same commands.
    TFlatButton* const transport[] = {ButtonPlay, ButtonPrev, ButtonNext, ButtonPause, ButtonStop};
    // Images 0 to 4 go to Play, Prev, Next, Pause and Stop, the same indices the Play menu's
    // entries for these commands carry as tags.
    for (int image = 0; image < 5; ++image) {
        transport[image]->setIcon(Images->Icon(image));
        row->addWidget(transport[image]);
    }
    ButtonRec->SetCaption(QStringLiteral("\u25CF"));
    ButtonSplash->SetCaption(QStringLiteral("P"));
    // Record and about buttons follow the transport buttons, with text captions instead of images.
    row->addWidget(ButtonRec);
    row->addWidget(ButtonSplash);
    static_cast<QVBoxLayout*>(body->layout())->addLayout(row);
}

TFlatButton* TFormPollwick::AddButton(QWidget* parent, const QString& name, const QString& hint,
                                           std::function<void()> action)
{
    // The window is the owner and parent only places it; an empty action leaves OnClick unset.
    auto* button = new TFlatButton(this, parent);
    button->SetName(name);
    button->SetHint(hint);
    if (action)
        button->OnClick = [action = std::move(action)](TObject*) { action(); };
    return button;
}

TMenuItem* TFormPollwick::AddMenuItem(TMenuItem* parent, const QString& name, const QString& caption, int tag,
                                      std::function<void()> action)
{
    auto* item = new TMenuItem(this);
    // Separators and track entries pass no name and stay unnamed.
    if (!name.isEmpty())
        item->SetName(name);
    item->SetCaption(caption);
    item->Tag = tag;
    // The picture of an entry is the image of its tag ("Playlist" has its own).
    item->setIcon(Images->Icon(tag));
    if (action)
        item->OnClick = [action = std::move(action)](TObject*) { action(); };
    // Appended at the end, so entries appear in call order.
    parent->Add(item);
    return item;
}

void TFormPollwick::CreateMenus()
{
    // A separator is an unnamed entry with caption "-" and tag 0, and so also carries image 0.
    const auto separator = [this](TMenu* menu) { AddMenuItem(menu->Items(), QString(), QStringLiteral("-"), 0, {}); };

    ConfigMenu = new TPopupMenu(this);
    ConfigMenu->SetName(QStringLiteral("ConfigMenu"));
    TMenuItem* config = ConfigMenu->Items();
    PopupCambiaColori = AddMenuItem(config, QStringLiteral("PopupCambiaColori"), QStringLiteral("Cambia Colori"), 8,
                                    [this] { PopupCambiaColoriClick(this); });
    PopupOpzioni = AddMenuItem(config, QStringLiteral("PopupOpzioni"), QStringLiteral("Opzioni"), 9, {});
    // The options dialog comes later.
    PopupOpzioni->setEnabled(false);
    separator(ConfigMenu);
    PopupAcquisisci = AddMenuItem(config, QStringLiteral("PopupAcquisisci"), QStringLiteral("Acquisisci CD"), 12,
                                  [this] { LaunchRipper(); });
    PopupRegistratore = AddMenuItem(config, QStringLiteral("PopupRegistratore"), QStringLiteral("Registratore"), 11,
                                    [this] { PopupRegistratoreClick(this); });
    separator(ConfigMenu);
    AddMenuItem(config, QStringLiteral("PopupNascondi"), QStringLiteral("Nascondi"), 6, [this] { PopupTray1Click(this); });
    AddMenuItem(config, QStringLiteral("PopupEsci"), QStringLiteral("Esci"), 7, [this] { close(); });

    PlayMenu = new TPopupMenu(this);
    PlayMenu->SetName(QStringLiteral("PlayMenu"));
    TMenuItem* play = PlayMenu->Items();
    // Tracce starts empty; PlayMenuPopup fills it each time the menu opens.
    PopupTracce = AddMenuItem(play, QStringLiteral("PopupTracce"), QStringLiteral("Tracce"), 0, {});
    PopupPlaylist = AddMenuItem(play, QStringLiteral("PopupPlaylist"), QStringLiteral("Playlist"), 13, {});
    separator(PlayMenu);
    PopupVolume = AddMenuItem(play, QStringLiteral("PopupVolume"), QStringLiteral("Volume"), 10, {});
    // Exclusive group: checking one volume entry unchecks the rest.
    VolumeGroup = new QActionGroup(this);
    VolumeGroup->setExclusive(true);
    // Captions must keep the form number + "%", since VolumeItemClick reads the number back from
    // the caption and PlayMenuPopup compares captions.
    for (const char* percent : {"100", "80", "60", "40", "20", "0"}) {
        TMenuItem* item = AddMenuItem(PopupVolume, QStringLiteral("PopupVolume") + percent, QString::fromLatin1(percent) + "%", -1, {});
        item->setCheckable(true);
        // Set after creation because the handler needs the item itself.
        item->OnClick = [this, item](TObject*) { VolumeItemClick(item); };
        VolumeGroup->addAction(item);
    }
    separator(PlayMenu);
    AddMenuItem(play, QStringLiteral("PopupPlay"), QStringLiteral("Play"), 0, [this] { ButtonPlayClick(this); });
    AddMenuItem(play, QStringLiteral("PopupPrev"), QStringLiteral("Prev"), 1, [this] { ButtonPrevClick(this); });
    AddMenuItem(play, QStringLiteral("PopupNext"), QStringLiteral("Next"), 2, [this] { ButtonNextClick(this); });
    AddMenuItem(play, QStringLiteral("PopupPause"), QStringLiteral("Pause"), 3, [this] { ButtonPauseClick(this); });
    AddMenuItem(play, QStringLiteral("PopupStop"), QStringLiteral("Stop"), 4, [this] { ButtonStopClick(this); });
    separator(PlayMenu);
    PopupAggiungi = AddMenuItem(play, QStringLiteral("PopupAggiungi"), QStringLiteral("Aggiungi"), 5,
                                [this] { PopupAddClick(this); });
    PopupAttuale = AddMenuItem(play, QStringLiteral("PopupAttuale"), QStringLiteral("Attuale"), 0, {});
    // The current track's balloon comes with the tray commands.
    PopupAttuale->setEnabled(false);
    separator(PlayMenu);
    AddMenuItem(play, QStringLiteral("PopupTray1"), QStringLiteral("Nascondi"), 6, [this] { PopupTray1Click(this); });
    AddMenuItem(play, QStringLiteral("PopupExit"), QStringLiteral("Exit"), 7, [this] { close(); });

    TitleMenu = new TPopupMenu(this);
    TitleMenu->SetName(QStringLiteral("TitleMenu"));
    AddMenuItem(TitleMenu->Items(), QStringLiteral("PopVisualizzaFile"), QStringLiteral("Visualizza nome traccia"), 0,
                [this] { PopVisualizzaFileClick(this); });
    AddMenuItem(TitleMenu->Items(), QStringLiteral("PopVisualizzaNomeFile"), QStringLiteral("Visualizza nome file"), 0,
                [this] { PopVisualizzaNomeFileClick(this); });

    // One style object serves all three menus and their submenus; m_menuStyle keeps it alive as
    // long as the window.
    m_menuStyle = std::make_unique<TPopMenuStyle>(*this);
    for (TPopupMenu* menu : {ConfigMenu, PlayMenu, TitleMenu}) {
        menu->Menu()->setStyle(m_menuStyle.get());
        // Only submenus that exist now get the style here; the track list's submenu is styled
        // again in PlayMenuPopup after it is filled.
        for (int i = 0; i < menu->Items()->Count(); ++i)
            if (QMenu* sub = menu->Items()->Items(i)->SubMenu())
                sub->setStyle(m_menuStyle.get());
    }
    // Rebuilt on each opening, from the tray icon as well, so the track list and the volume check
    // match the moment.
    connect(PlayMenu->Menu(), &QMenu::aboutToShow, this, [this] { Guarded([&] { PlayMenuPopup(); }); });
    // Positions come in widget coordinates and are mapped to the screen for Popup.
    connect(PannelloPrincipale, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ConfigMenu->Popup(PannelloPrincipale->mapToGlobal(at)); });
    connect(PannelloTitolo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { TitleMenu->Popup(PannelloTitolo->mapToGlobal(at)); });
    connect(PannelloScorrevole, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { TitleMenu->Popup(PannelloScorrevole->mapToGlobal(at)); });
}

void TFormPollwick::PlayMenuPopup()
{
    // Deletes the previous track entries first; the loop ends only because each delete takes the
    // entry out of PopupTracce.
    while (PopupTracce->Count() > 0)
        delete PopupTracce->Items(0);
    // Entries are added in playlist order, so an entry's position equals its playlist index, which
    // PlaylistPopupSelect relies on. The current track gets image 3, the others image 0.
    for (int i = 0; i < Playback.Playlist.Count(); ++i) {
        // A file name's "&" is a letter, not an accelerator.
        QString caption = DisplayName(Playback.Playlist[i]);
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        TMenuItem* item = AddMenuItem(PopupTracce, QString(), caption, i == Playback.CurrentIndex ? 3 : 0, {});
        item->OnClick = [this, item](TObject*) { PlaylistPopupSelect(item); };
    }
    // The submenu may only now exist, so it is given the menu style here.
    if (QMenu* tracks = PopupTracce->SubMenu())
        tracks->setStyle(m_menuStyle.get());
    // Picks the nearest volume step: each threshold is the midpoint between two steps on 0 to
    // 65535, e.g. 58981.5 is 90 % of 65535. A value of 40000 is above 32767.5 but not above
    // 45874.5, so 60% is checked.
    const double p = Volume->value();
    const char* percent = p > 58981.5 ? "100" : p > 45874.5 ? "80" : p > 32767.5 ? "60" : p > 19660.5 ? "40"
                                                                                  : p > 6553.5  ? "20"
                                                                                                : "0";
    // Checks the entry whose caption equals the chosen step and clears the others.
    for (int i = 0; i < PopupVolume->Count(); ++i)
        PopupVolume->Items(i)->setChecked(PopupVolume->Items(i)->Caption() == QString::fromLatin1(percent) + "%");
}

void TFormPollwick::PlaylistPopupSelect(TMenuItem* item)
{
    const int count = Playback.Playlist.Count();
    // With an empty playlist a click does nothing.
    if (count == 0)
        return;
    int position = 0;
    // position ends as the entry's index in PopupTracce, or as Count() if the item is not there.
    while (position < PopupTracce->Count() && PopupTracce->Items(position) != item)
        ++position;
    // The modulo keeps the index inside the playlist even if the item is missing or the playlist
    // changed since the menu was built: with 4 tracks, a missing item gives position 4 and index
    // 0.
    const int index = position % count;
    // Choosing the track that is already current goes to the pause handler instead of restarting
    // it.
    if (index == Playback.CurrentIndex) {
        ButtonPauseClick(this);
        return;
    }
    Playback.CurrentIndex = index;
    PlayCurrent();
}

void TFormPollwick::VolumeItemClick(TMenuItem* item)
{
    // Reads the number back from a caption like "100%": drop the "%", then scale to 0 to 65535, so
    // 100% gives 65535 and 0% gives 0.
    const int percent = item->Caption().chopped(1).toInt();
    const int value = static_cast<int>(percent * 0.01 * 65535);
    // Sets the player's volume and moves the slider to the same value, so the two agree.
    SetVolume(value);
    Volume->setValue(value);
    // Through the exclusive group this also unchecks the other volume entries.
    item->setChecked(true);
}

void TFormPollwick::PannelloTitoloClick(TObject*)
{
    // Shown over the title panel, raised above it in their shared grid cell and made active.
    PannelloScorrevole->show();
    PannelloScorrevole->raise();
    PannelloScorrevole->SetActive(true);
}

void TFormPollwick::PannelloScorrevoleClick(TObject*)
{
    // Hiding it uncovers the title panel again; the two click handlers switch between the strips.
    PannelloScorrevole->hide();
    PannelloScorrevole->SetActive(false);
}

// The captions say what each entry shows: the track's name, or the file's.
void TFormPollwick::PopVisualizzaFileClick(TObject*)
{
    SetDisplayMode(false);
}

void TFormPollwick::PopVisualizzaNomeFileClick(TObject*)
{
    SetDisplayMode(true);
}

void TFormPollwick::SetDisplayMode(bool fileNames)
{
    // Stores the choice, then redraws the current title and, if the playlist window exists, its
    // list.
    ShowFileNames = fileNames;
    ShowCurrentTitle();
    if (FormPlaylist)
        FormPlaylist->RefreshList();
}

void TFormPollwick::RollTagsClick(TObject*)
{
    ToggleTagPanel();
    // Only opening can push the window's bottom off the screen.
    if (m_tagPanelOpen)
        KeepBottomOnScreen();
}

void TFormPollwick::ToggleTagPanel()
{
    // The window grows and shrinks by the panel and the layout's spacing of 3 around it.
    constexpr int step = kTagPanelHeight + 3;
    // Closing hides the panel before shrinking and opening grows the window first; either way the
    // fixed height moves by 184 + 3 = 187, e.g. from 400 to 213 when folding.
    if (m_tagPanelOpen) {
        PannelloTags->hide();
        PannelloTagsBox->setFixedHeight(0);
        PannelloTagsBox->hide();
        setFixedHeight(height() - step);
    } else {
        setFixedHeight(height() + step);
        PannelloTagsBox->show();
        PannelloTagsBox->setFixedHeight(kTagPanelHeight);
        PannelloTags->show();
    }
    m_tagPanelOpen = !m_tagPanelOpen;
    // Pressed while the panel is folded, as the button stands in the window's description.
    RollTags->setChecked(!m_tagPanelOpen);
}

void TFormPollwick::KeepBottomOnScreen()
{
    const QScreen* screen = this->screen();
    // Without a screen the window is left where it is.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    // overflow is how far the window's bottom passes the usable area: with the bottom at 1100 and
    // the area ending at 1039 the window moves up 61, but never above the area's top.
    const int overflow = frame.bottom() - area.bottom();
    if (overflow > 0)
        move(x(), std::max(area.top(), y() - overflow));
}

void TFormPollwick::ButtonSplashClick(TObject*)
{
    // Create may give no box; only a created box is shown, modally.
    if (TFormAboutBox* box = TFormAboutBox::Create(PollwickAboutBox()))
        box->ShowModal();
}

void TFormPollwick::PopupCambiaColoriClick(TObject*)
{
    TFormColori::ShowEditor(*this);
}

bool TFormPollwick::eventFilter(QObject* watched, QEvent* event)
{
    // Only left-button releases on the two strips count as clicks.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == PannelloTitolo)
            Guarded([&] { PannelloTitoloClick(PannelloTitolo); });
        else if (watched == PannelloScorrevole)
            Guarded([&] { PannelloScorrevoleClick(PannelloScorrevole); });
    }
    // The event is always passed on, never consumed here.
    return TForm::eventFilter(watched, event);
}
