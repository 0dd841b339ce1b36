// The status line, the operations log and the tray notices of the main window.

#include "ripper/Vantrel.h"

#include "ripper/StatusLog.h"

#include "Support/core/Supportlanguage.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/StdCtrls.h"

#include <QDateTime>

void TFormVantrel::SetStatus(int level, const QString& text)
{
    // Levels 0, 1 and 2 show the green, yellow and red light; any other level hides all three. The
    // same text goes to the caption, the log with its level prefix, and the tray hint.
    LedGreen->setVisible(level == 0);
    LedYellow->setVisible(level == 1);
    LedRed->setVisible(level == 2);
    LblProgress->SetCaption(text);
    AddLogLine(LogPrefix(level) + text);
    TrayIcon->SetHint(TrayHint(text));
}

void TFormVantrel::AddLogLine(const QString& text)
{
    const QDateTime now = QDateTime::currentDateTime();
    // With no log the line is dropped; the time is still taken first.
    if (OperationsLog)
        OperationsLog->Add(LogLine(now, text));
}

void TFormVantrel::NotifyDone(int iconKind, const QString& text)
{
    // iconKind is cast straight to the balloon icon type, so callers pass that type's values.
    TrayIcon->ShowBalloonHint(Translate(QStringLiteral("MSG_DONE"), QStringLiteral("Operazione terminata")), text,
                              static_cast<TBalloonHintIcon>(iconKind), 5);
}
