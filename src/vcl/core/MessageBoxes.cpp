/*
 * Every box goes through one process-wide slot, created on first use, that holds an installed
 * implementation or a console fallback. The fallback prints "caption: text" to standard error and
 * answers with the result DefaultButtonResult derives from the flag bits.
 */
#include "vcl/core/MessageBoxes.h"

#include "vcl/core/ApplicationTitle.h"
#include "vcl/core/Seam.h"

#include <QTextStream>
#include <array>

namespace {

// The results of the buttons of each button set, in the order they are shown.
std::array<int, 3> ButtonResults(unsigned flags)
{
    using namespace MessageBoxResult;
    // Sets of fewer than three buttons repeat their last result, so a default index past the set
    // still gives one of its buttons: OkCancel with DefaultButton3 answers Cancel.
    switch (flags & MessageBoxFlags::ButtonMask) {
    case MessageBoxFlags::OkCancel: return {Ok, Cancel, Cancel};
    case MessageBoxFlags::AbortRetryIgnore: return {Abort, Retry, Ignore};
    case MessageBoxFlags::YesNoCancel: return {Yes, No, Cancel};
    case MessageBoxFlags::YesNo: return {Yes, No, No};
    case MessageBoxFlags::RetryCancel: return {Retry, Cancel, Cancel};
    default: return {Ok, Ok, Ok};
    }
}

class ConsoleMessageBoxes : public IMessageBoxes {
public:
    int Show(QObject*, const QString& text, const QString& caption, unsigned flags) override
    {
        QTextStream(stderr) << caption << ": " << text << Qt::endl;
        return DefaultButtonResult(flags);
    }
};

SeamSlot<IMessageBoxes>& Slot()
{
    static SeamSlot<IMessageBoxes> slot(std::make_unique<ConsoleMessageBoxes>());
    return slot;
}

} // namespace

int DefaultButtonResult(unsigned flags)
{
    // DefaultButton2 (0x100) gives index 1; an index of 3 or more falls back to the first button,
    // so YesNo|DefaultButton2 gives No.
    const unsigned index = (flags & MessageBoxFlags::DefaultMask) >> 8;
    return ButtonResults(flags)[index < 3 ? index : 0];
}

IMessageBoxes& MessageBoxes()
{
    return Slot().Get();
}

std::unique_ptr<IMessageBoxes> InstallMessageBoxes(std::unique_ptr<IMessageBoxes> boxes)
{
    return Slot().Install(std::move(boxes));
}

void ShowExceptionBox(const QString& message)
{
    MessageBoxes().Show(nullptr, message, ApplicationTitle(), MessageBoxFlags::Ok | MessageBoxFlags::IconError);
}
