#include "player/RealAlarm.h"

#include "vcl/core/Clock.h"

#include <QRegularExpression>

namespace {

constexpr int kCheckInterval = 1000;

} // namespace

QDateTime NextOccurrence(const QTime& time, const QDateTime& from)
{
    QDateTime next(from.date(), time);
    if (next <= from)
        next = QDateTime(from.date().addDays(1), time);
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
