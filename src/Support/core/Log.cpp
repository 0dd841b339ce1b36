/*
 * Writes dated lines to one log file whose path the constructor or SetFile fixes. Add and AddLines
 * both go through Append, which opens the file for appending, stamps every text of one call with a
 * single date and time, and writes the whole block at once.
 */
#include "Support/core/Log.h"

#include "Support/core/Supportfiles.h"
#include "Support/core/Supportfolders.h"
#include "vcl/core/Clock.h"
#include "vcl/core/DateTimeText.h"
#include "vcl/core/Paths.h"
#include "vcl/core/StringList.h"
#include "vcl/core/TextCodec.h"

#include <QFile>

TLog::TLog(const QString& folder)
{
    // Year first with no zero padding (see DateToFileText): day 5 of month 3 gives
    // Log_<year>_3_5.log.
    SetFile(folder, QStringLiteral("Log_%1.log").arg(DateToFileText(Clock().Now().date(), true)));
}

void TLog::SetFile(const QString& folder, const QString& fileName)
{
    ForceDirectories(folder);
    m_path = PathJoin(folder, fileName);
}

void TLog::Add(const QString& text)
{
    Append({text});
}

void TLog::AddLines(const TStrings& lines)
{
    Append(lines.ToStringList());
}

void TLog::Append(const QStringList& texts)
{
    QFile file(m_path);
    // The owner-only permissions apply when the file is created; if the open fails, this call's
    // lines are dropped without notice.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    const QString stamp = DateTimeToStr(Clock().Now()) + QStringLiteral(": ");
    QString block;
    for (const QString& text : texts)
        block += stamp + TextCodec::WithCrLf(text) + QStringLiteral("\r\n");
    file.write(TextCodec::Encode(block));
}
