#include "vcl/widgets/Forms.h"

#include "vcl/widgets/Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace {

QPointer<TForm> g_mainForm;

// How far a copy of a window steps off the one it would hide: its title bar shows.
constexpr int kCopyStep = 24;

bool NameTakenByOtherForm(const TForm* form, const QString& name)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [&](const QWidget* window) {
        return window != form && window->inherits("TForm") &&
               window->objectName().compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Where the X server has the top left corner of window's client area; nothing off X11.
std::optional<QPoint> PlaceOnXServer(const QWindow& window)
{
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window.winId()), root, 0, 0),
            nullptr),
        &std::free);
    if (!reply)
        return std::nullopt;
    return QPoint(reply->dst_x, reply->dst_y);
}

// Makes a window's idea of its place the X server's once each show of the program's is on the
// screen: a window placed before it was mapped may have taken, from the window manager's
// reparenting, a place it is not at (and would open menus, grow and be saved there). A window
// coming back from a minimise (a spontaneous show) is left alone: the window manager may still
// be animating its frame out of the task bar, and the window would be asked to stay there. One
// for all windows, so that no window gains a child.
class TPlaceCheck : public QObject {
public:
    static TPlaceCheck& Instance()
    {
        static TPlaceCheck check;
        return check;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            const auto* window = qobject_cast<QWidget*>(watched);
            if (QWindow* handle = window ? window->windowHandle() : nullptr) {
                handle->removeEventFilter(this);
                handle->installEventFilter(this);
                m_unchecked.insert(handle);
            }
        } else if (event->type() == QEvent::Expose) {
            auto* handle = qobject_cast<QWindow*>(watched);
            if (handle && handle->isExposed() && m_unchecked.remove(handle))
                TakePlaceFromXServer(*handle);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void TakePlaceFromXServer(QWindow& handle)
    {
        // Asked to stand where it stands, the window manager answers with the true place.
        if (const std::optional<QPoint> place = PlaceOnXServer(handle); place && *place != handle.position())
            handle.setPosition(*place);
    }

    QSet<const QObject*> m_unchecked;
};

} // namespace

TForm::TForm(TComponent* owner) : TControlOf<QWidget>(owner, nullptr, Qt::Window)
{
    installEventFilter(&TPlaceCheck::Instance());
}

TForm::~TForm()
{
    if (m_modalLoop)
        m_modalLoop->quit();
    Fire(OnDestroy, this);
}

void TForm::SetName(const QString& name)
{
    m_ownName = name;
    QString unique = name;
    for (int n = 1; !name.isEmpty() && NameTakenByOtherForm(this, unique); ++n)
        unique = name + QStringLiteral("_%1").arg(n);
    TControlOf<QWidget>::SetName(unique);
}

int TForm::ShowModal()
{
    if (TApplication::Ending())
        return mrCancel;
    m_modalResult = mrNone;
    if (QWidget* parent = ModalParent(); parent && parent != this)
        BecomeDialogOf(parent);
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_modalLoop = &loop;
    const QPointer<TForm> alive(this);
    show();
    // A show handler may already have closed the window.
    if (alive && isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (!alive)
        return mrCancel;
    m_modalLoop = nullptr;
    setWindowModality(Qt::NonModal);
    return m_modalResult;
}

void TForm::BecomeDialogOf(QWidget* parent)
{
    if (parentWidget() != parent || windowType() != Qt::Dialog)
        setParent(parent, (windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
}

void TForm::SetModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone && m_modalLoop)
        close();
}

void TForm::SetKeyPreview(bool on)
{
    if (on == m_keyPreview)
        return;
    m_keyPreview = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TForm::showEvent(QShowEvent* event)
{
    TControlOf<QWidget>::showEvent(event);
    if (event->spontaneous())
        return;
    Fire(OnShow, this);
    // After the show handler, which may size the window; a placement restored before wins.
    if (m_modalLoop && !testAttribute(Qt::WA_Moved))
        CentreOn(*this, parentWidget());
    StepOffCopies();
}

void TForm::StepOffCopies()
{
    // A window the window manager places is left to it.
    if (m_ownName.isEmpty() || !testAttribute(Qt::WA_Moved) || !screen())
        return;
    QList<QPoint> taken;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        const auto* form = qobject_cast<const TForm*>(window);
        if (form && form != this && form->isVisible() && form->OwnName() == m_ownName)
            taken.append(form->geometry().topLeft());
    }
    const QPoint place = PlaceOffCopies(geometry(), screen()->availableGeometry(), taken, kCopyStep);
    if (place != geometry().topLeft())
        setGeometry(QRect(place, geometry().size()));
}

void TForm::hideEvent(QHideEvent* event)
{
    TControlOf<QWidget>::hideEvent(event);
    // Hidden by any means but the window system's minimising, a modal window has ended.
    if (event->spontaneous() || !m_modalLoop)
        return;
    if (m_modalResult == mrNone)
        m_modalResult = mrCancel;
    m_modalLoop->quit();
}

void TForm::closeEvent(QCloseEvent* event)
{
    // Closing a modal window by its frame cancels it.
    if (m_modalLoop && m_modalResult == mrNone)
        m_modalResult = mrCancel;
    bool canClose = true;
    Fire(OnCloseQuery, this, canClose);
    TCloseAction action = canClose ? caHide : caNone;
    if (canClose)
        Fire(OnClose, this, action);
    if (action == caNone || action == caMinimize) {
        event->ignore();
        m_modalResult = mrNone;
        if (action == caMinimize)
            showMinimized();
        return;
    }
    event->accept();
    if (m_modalLoop)
        m_modalLoop->quit();
    if (action == caFree)
        deleteLater();
    if (this == MainForm())
        QCoreApplication::quit();
}

void TForm::resizeEvent(QResizeEvent* event)
{
    TControlOf<QWidget>::resizeEvent(event);
    Fire(OnResize, this);
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    // Keys that a control passed on were previewed already, or are not the window's own.
    const QWidget* focus = QApplication::focusWidget();
    const bool ownKey = !focus || focus == this;
    if (ownKey && PreviewKey(event))
        return;
    // Escape that no control took cancels a modal window, as in any dialog.
    if (m_modalLoop && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    TControlOf<QWidget>::keyPressEvent(event);
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    // A key goes first to the focused control and then up to its parents: preview it once,
    // on its way to the focused control of this window.
    if (event->type() == QEvent::KeyPress && watched != this && watched == QApplication::focusWidget() &&
        static_cast<QWidget*>(watched)->window() == this)
        return PreviewKey(static_cast<QKeyEvent*>(event));
    return TControlOf<QWidget>::eventFilter(watched, event);
}

bool TForm::PreviewKey(QKeyEvent* event)
{
    int key = event->key();
    Fire(OnKeyDown, this, key, event->modifiers());
    return key == 0;
}

TForm* GetParentForm(QWidget* control)
{
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (auto* form = qobject_cast<TForm*>(w))
            return form;
    }
    return nullptr;
}

void CentreOnScreen(QWidget& window)
{
    CentreOn(window, nullptr);
}

void CentreOn(QWidget& window, const QWidget* parent)
{
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = window.frameGeometry();
    frame.moveCenter(parent ? parent->frameGeometry().center() : area.center());
    window.move(MovedInside(frame, area).topLeft());
}

QRect MovedInside(QRect rect, const QRect& area)
{
    // The title bar stays reachable: the top left corner wins over the bottom right one.
    rect.moveRight(std::min(rect.right(), area.right()));
    rect.moveBottom(std::min(rect.bottom(), area.bottom()));
    rect.moveLeft(std::max(rect.left(), area.left()));
    rect.moveTop(std::max(rect.top(), area.top()));
    return rect;
}

QPoint PlaceOffCopies(QRect rect, const QRect& area, const QList<QPoint>& taken, int step)
{
    for (qsizetype steps = 0; steps < taken.size() && taken.contains(rect.topLeft()); ++steps) {
        rect.translate(step, step);
        if (!area.contains(rect))
            rect.moveTopLeft(area.topLeft());
    }
    return rect.topLeft();
}

TForm* MainForm()
{
    return g_mainForm;
}

void SetMainForm(TForm* form)
{
    g_mainForm = form;
}

QWidget* ModalParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return g_mainForm;
}

void CancelModalWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->isModal())
            continue;
        if (auto* box = qobject_cast<QMessageBox*>(window))
            box->done(QMessageBox::Cancel);
        else if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            // A modal form ends as cancelled when it hides, whatever its close handlers say.
            window->hide();
    }
}

int CaptionRoom(const QWidget& window)
{
    constexpr int titleBarExtras = 140;
    QFont font = window.font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + titleBarExtras;
}
