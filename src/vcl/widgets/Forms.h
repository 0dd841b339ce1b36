#pragma once
// TForm: a top-level window built in C++, the owner of its components. Handlers of the window
// are assigned to its events; all of them run guarded. GUI thread only.

#include "vcl/widgets/Component.h"
#include "vcl/widgets/Events.h"

#include <QWidget>

class QEventLoop;

// Modal results, as ShowModal returns them.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
// Key is a Qt key code; a handler that sets it to 0 consumes the key.
using TKeyEvent = std::function<void(TObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;

class TForm : public TControlOf<QWidget> {
    Q_OBJECT
public:
    // A window owned by owner (null: by nobody, so it must free itself on close).
    explicit TForm(TComponent* owner);
    // Fires OnDestroy. By then a derived window's own members are gone: it frees its own
    // things in its destructor; OnDestroy is for others that watch the window.
    ~TForm() override;

    // A second window of a name in use gets the name followed by "_1", "_2", ...
    void SetName(const QString& name) override;
    // The name the window was given, without the "_1", "_2", ... that tells copies apart: its
    // texts, help page and placement are kept under it.
    const QString& OwnName() const { return m_ownName; }

    // Shows the window application-modal, as a dialog of ModalParent(), and returns its modal
    // result when it is hidden (closed, or freed: Cancel). Unless placed before, it is centred
    // on that parent once its show handler has sized it. Escape that no control takes closes it.
    // While the program is ending (TApplication::SetEnding) it shows nothing: mrCancel.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    // A result other than mrNone closes a modal window.
    void SetModalResult(int result);

    bool KeyPreview() const { return m_keyPreview; }
    // With key preview on, OnKeyDown sees every key pressed in the window before its control.
    void SetKeyPreview(bool on);

    TNotifyEvent OnShow;
    TNotifyEvent OnResize;
    TNotifyEvent OnDestroy;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;
    TKeyEvent OnKeyDown;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs OnKeyDown; true when the handler consumed the key.
    bool PreviewKey(QKeyEvent* event);
    // Makes the window a dialog of parent: it stays above it and goes with it.
    void BecomeDialogOf(QWidget* parent);
    // A copy placed exactly where another copy stands would hide it: it steps off it.
    void StepOffCopies();

    QString m_ownName;
    int m_modalResult = mrNone;
    QEventLoop* m_modalLoop = nullptr;
    bool m_keyPreview = false;
};

// The window a control stands on, or null.
TForm* GetParentForm(QWidget* control);

// Moves a window so that its frame is centred on the primary screen's available area.
void CentreOnScreen(QWidget& window);
// Moves a window so that its frame is centred on parent's (on the primary screen without a
// parent), and inside the available area of that screen.
void CentreOn(QWidget& window, const QWidget* parent);
// rect moved as little as needed to lie inside area; one larger than area keeps its top left
// corner inside.
QRect MovedInside(QRect rect, const QRect& area);

// Where a window whose client area is rect goes so that its top left corner is on none of
// taken: stepped down and right by step until free, back at area's top left corner whenever a
// step would leave area; after as many steps as there are places taken, it stays.
QPoint PlaceOffCopies(QRect rect, const QRect& area, const QList<QPoint>& taken, int step);

// The program's main window: the parent of the windows shown without another, and the one
// whose accepted close ends the program. Null until set.
TForm* MainForm();
void SetMainForm(TForm* form);
// The window a new modal window or box belongs to: the innermost modal window showing, else
// the main window; null without either.
QWidget* ModalParent();
// Answers every box and modal window showing as its Cancel does (the program is to end and
// nobody may be left to answer them); each returns once control is back in its loop.
void CancelModalWindows();

// The width the window system needs to show the window's caption whole: the caption in the
// bold title font beside the title bar's icon and buttons.
int CaptionRoom(const QWidget& window);
