#include "vcl/widgets/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>

namespace {

bool NameTakenByOtherForm(const TForm* form, const QString& name)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [&](const QWidget* window) {
        return window != form && window->inherits("TForm") &&
               window->objectName().compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

TForm::TForm(TComponent* owner) : TControlOf<QWidget>(owner, nullptr, Qt::Window) {}

TForm::~TForm()
{
    Fire(OnDestroy, this);
}

void TForm::SetName(const QString& name)
{
    QString unique = name;
    for (int n = 1; !name.isEmpty() && NameTakenByOtherForm(this, unique); ++n)
        unique = name + QStringLiteral("_%1").arg(n);
    TControlOf<QWidget>::SetName(unique);
}

int TForm::ShowModal()
{
    m_modalResult = mrNone;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_modalLoop = &loop;
    show();
    // A show handler may already have closed the window.
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
    setWindowModality(Qt::NonModal);
    return m_modalResult;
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
    if (!event->spontaneous())
        Fire(OnShow, this);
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
    if (!ownKey || !PreviewKey(event))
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
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}
