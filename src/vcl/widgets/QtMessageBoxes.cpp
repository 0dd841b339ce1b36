#include "vcl/widgets/QtMessageBoxes.h"

#include "vcl/widgets/Application.h"
#include "vcl/widgets/Forms.h"

#include <QApplication>
#include <QLabel>
#include <QShowEvent>
#include <QThread>
#include <QWidget>
#include <algorithm>

namespace {

using Button = QMessageBox::StandardButton;

// The buttons of each button set, in the order Windows shows them.
QList<Button> ButtonList(unsigned flags)
{
    switch (flags & MessageBoxFlags::ButtonMask) {
    case MessageBoxFlags::OkCancel: return {QMessageBox::Ok, QMessageBox::Cancel};
    case MessageBoxFlags::AbortRetryIgnore: return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case MessageBoxFlags::YesNoCancel: return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MessageBoxFlags::YesNo: return {QMessageBox::Yes, QMessageBox::No};
    case MessageBoxFlags::RetryCancel: return {QMessageBox::Retry, QMessageBox::Cancel};
    default: return {QMessageBox::Ok};
    }
}

QWidget* ParentWindow(QObject* owner)
{
    for (QObject* o = owner; o; o = o->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(o))
            return widget->window();
    }
    return ModalParent();
}

// A box over a window that is not on the screen yet (the main window while it starts, during its
// first show too) stands in the middle of the screen: that window has no place there yet, and Qt
// would put the box at the screen's corner. A window on the screen, or hidden since (in the
// tray), keeps its boxes. Placed once sized, before it is mapped.
class TBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        const QWidget* parent = parentWidget();
        const bool parentPlaced = parent
            && (parent->testAttribute(Qt::WA_Mapped)
                || (!parent->isVisible() && parent->testAttribute(Qt::WA_WState_ExplicitShowHide)));
        if (!event->spontaneous() && !parentPlaced)
            CentreOnScreen(*this);
    }
};

// A box is never narrower than its caption needs, so its caption is never cut.
void MakeRoomForCaption(QMessageBox& box)
{
    auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!text)
        return;
    int width = CaptionRoom(box);
    if (const auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        width -= icon->sizeHint().width();
    // A minimum width stops the box from sizing the label to a longer text, which it then cuts.
    int widestLine = 0;
    for (const QString& line : box.text().split(QLatin1Char('\n')))
        widestLine = std::max(widestLine, QFontMetrics(text->font()).horizontalAdvance(line));
    if (widestLine < width)
        text->setMinimumWidth(std::max(text->minimumWidth(), width));
}

} // namespace

QMessageBox::StandardButtons QtMessageBoxes::Buttons(unsigned flags)
{
    QMessageBox::StandardButtons buttons;
    for (Button button : ButtonList(flags))
        buttons |= button;
    return buttons;
}

QMessageBox::StandardButton QtMessageBoxes::DefaultButton(unsigned flags)
{
    const QList<Button> buttons = ButtonList(flags);
    const auto index = static_cast<qsizetype>((flags & MessageBoxFlags::DefaultMask) >> 8);
    return buttons.value(index, buttons.first());
}

QMessageBox::Icon QtMessageBoxes::Icon(unsigned flags)
{
    switch (flags & MessageBoxFlags::IconMask) {
    case MessageBoxFlags::IconError: return QMessageBox::Critical;
    case MessageBoxFlags::IconQuestion: return QMessageBox::Question;
    case MessageBoxFlags::IconWarning: return QMessageBox::Warning;
    case MessageBoxFlags::IconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int QtMessageBoxes::Result(QMessageBox::StandardButton button)
{
    using namespace MessageBoxResult;
    switch (button) {
    case QMessageBox::Cancel: return Cancel;
    case QMessageBox::Abort: return Abort;
    case QMessageBox::Retry: return Retry;
    case QMessageBox::Ignore: return Ignore;
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    default: return Ok;
    }
}

int QtMessageBoxes::Show(QObject* owner, const QString& text, const QString& caption, unsigned flags)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    if (TApplication::Ending())
        return MessageBoxResult::Cancel;
    TBox box(Icon(flags), caption, text, Buttons(flags), ParentWindow(owner));
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(DefaultButton(flags));
    MakeRoomForCaption(box);
    // Escape answers with the box's escape button (Cancel, No or a lone OK); a box closed
    // without any answers Cancel.
    const Button clicked = static_cast<Button>(box.exec());
    return Result(clicked == QMessageBox::NoButton ? QMessageBox::Cancel : clicked);
}
