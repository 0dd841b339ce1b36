#pragma once
// TRealAlarm: fires once at the next occurrence of a time of day. It looks at the wall clock
// (the clock seam) once a second instead of counting down, so a suspend or a change of the
// clock neither skips the alarm nor fires it twice. GUI thread only; owned by its window.

#include "vcl/core/Component.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QTimer>
#include <optional>

// The first moment after from at which the clock shows time: today when still ahead,
// otherwise tomorrow. Around a daylight-saving change, a time the clock skips is taken as the
// first moment after it, and a time it shows twice as its first showing.
QDateTime NextOccurrence(const QTime& time, const QDateTime& from);

// A time of day typed as hours and minutes (seconds optional), with ":" or "." between them;
// nothing for anything else ("25.00", "  .  ").
std::optional<QTime> ParseTimeOfDay(const QString& text);
// What goes between hours and minutes in a time typed for locale: the locale's own separator
// when it is ":" or ".", which ParseTimeOfDay takes, else ":".
QChar TimeSeparator(const QLocale& locale);

class TRealAlarm : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TRealAlarm(TComponent* owner);

    QTime AlarmTime() const { return m_time; }
    void SetAlarmTime(const QTime& time) { m_time = time; }
    // The alarm time as "hh.mm.ss".
    QString AlarmTimeText() const;

    bool Active() const { return m_due.isValid(); }
    // On: armed for the next occurrence from now. Off: disarmed.
    void SetActive(bool on);
    // Armed for the first occurrence after from.
    void ActivateAfter(const QDateTime& from);
    // When it will fire; invalid while disarmed.
    QDateTime Due() const { return m_due; }

    // One look at the clock: fires, and disarms, once the due moment has come.
    void CheckTime();

    TNotifyEvent OnAlarm;

private:
    QTime m_time = QTime(0, 0);
    QDateTime m_due;
    QTimer m_timer;
};
