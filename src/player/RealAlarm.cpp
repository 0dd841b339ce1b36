#include "player/RealAlarm.h"

#include "vcl/core/Clock.h"

#include <QRegularExpression>

namespace {

constexpr int kCheckInterval = 1000;

// What the local clock shows at moment, as a UTC value, so wall times compare as they read.
QDateTime WallTime(const QDateTime& moment)
{
    const QDateTime local = moment.toLocalTime();
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

// The first moment at which the local clock shows date and time; when the clock skips that
// time (the spring change), the first moment after it, the change itself. A change of the
// clock's offset lies between the offsets of the day before and the day after.
QDateTime FirstMomentShowing(const QDate& date, const QTime& time)
{
    const QDateTime wall(date, time, Qt::UTC);
    QDateTime earliest;
    QDateTime latest;
    for (const QDateTime& around : {wall.addDays(-1), wall.addDays(1)}) {
        const QDateTime moment = wall.addSecs(-around.toLocalTime().offsetFromUtc());
        if (WallTime(moment) == wall && (!earliest.isValid() || moment < earliest))
            earliest = moment;
        if (!latest.isValid() || moment > latest)
            latest = moment;
    }
    if (earliest.isValid())
        return earliest.toLocalTime();
    // Skipped: the clock jumps past wall somewhere before latest.
    qint64 before = wall.addDays(-1).toSecsSinceEpoch();
    qint64 after = latest.toSecsSinceEpoch();
    while (after - before > 1) {
        const qint64 middle = before + (after - before) / 2;
        (WallTime(QDateTime::fromSecsSinceEpoch(middle, Qt::UTC)) < wall ? before : after) = middle;
    }
    return QDateTime::fromSecsSinceEpoch(after, Qt::UTC).toLocalTime();
}

} // namespace

QDateTime NextOccurrence(const QTime& time, const QDateTime& from)
{
    QDateTime next = FirstMomentShowing(from.date(), time);
    if (next <= from)
        next = FirstMomentShowing(from.date().addDays(1), time);
    return next;
}

std::optional<QTime> ParseTimeOfDay(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})[:.](\\d{2})(?:[:.](\\d{2}))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).isEmpty() ? 0 : match.captured(3).toInt());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QChar TimeSeparator(const QLocale& locale)
{
    // What stands between the hours field and the minutes field of the short format.
    static const QRegularExpression between(QStringLiteral("[hH]+([^hHm]*)m"));
    const QString separator = between.match(locale.timeFormat(QLocale::ShortFormat)).captured(1);
    if (separator == QLatin1String(".") || separator == QLatin1String(":"))
        return separator.front();
    return QLatin1Char(':');
}

TRealAlarm::TRealAlarm(TComponent* owner) : TComponent(this, owner)
{
    m_timer.setInterval(kCheckInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] { CheckTime(); });
}

QString TRealAlarm::AlarmTimeText() const
{
    return m_time.toString(QStringLiteral("hh.mm.ss"));
}

void TRealAlarm::SetActive(bool on)
{
    if (on)
        ActivateAfter(Clock().Now());
    else {
        m_due = QDateTime();
        m_timer.stop();
    }
}

void TRealAlarm::ActivateAfter(const QDateTime& from)
{
    m_due = NextOccurrence(m_time, from);
    m_timer.start();
}

void TRealAlarm::CheckTime()
{
    if (!Active() || Clock().Now() < m_due)
        return;
    SetActive(false);
    if (OnAlarm)
        OnAlarm(this);
}
