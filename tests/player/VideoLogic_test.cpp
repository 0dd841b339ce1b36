/*
 * Table-driven checks of the player's pure helpers come first: where the full-screen command panel
 * goes, sizes read from stored text, fitting and moving windows, PCM format lookup and time-of-day
 * parsing. Then TRealAlarm is driven by a fake clock that each test sets by hand and that the
 * alarm reads through CheckTime. Every table row carries a name or its input, which is streamed
 * into the failure message. The last test swaps the process's time zone for a zone with daylight
 * saving, so that the alarm's local times cross a skipped and a repeated hour.
 */
#include "player/RealAlarm.h"
#include "player/RecorderSettings.h"
#include "player/VideoGeometry.h"

#include "support/FakeClock.h"

#include <QCoreApplication>
#include <ctime>
#include <gtest/gtest.h>

namespace {

struct PanelCase {
    const char* name;
    QPoint cursor;
    QRect screen;
    std::optional<QPoint> place;
};

// The panel sits centred at the screen's bottom. On the first screen it lands at x = (1600 - 400)
// / 2 = 600 and y = 1000 - 52 = 948. The cursor must be below that top row, so y 949 shows it and
// y 948 does not. The band is measured from each screen's own bottom edge.
TEST(CommandPanelPlace, ShowsCentredOnTheBottomBandOfTheCursorsScreen)
{
    const QSize panel(400, 52);
    const QRect first(0, 0, 1600, 1000);
    const QRect second(1600, 200, 1280, 1024); // right of the first, lower
    const PanelCase cases[] = {
        {"very bottom row", {800, 999}, first, QPoint(600, 948)},
        {"top row of the band", {10, 949}, first, QPoint(600, 948)},
        {"the band's upper edge is outside", {800, 948}, first, std::nullopt},
        {"above the band", {800, 700}, first, std::nullopt},
        {"second screen's bottom row", {2000, 1223}, second, QPoint(1600 + 440, 200 + 1024 - 52)},
        {"second screen above its band", {2000, 1100}, second, std::nullopt},
        {"the first screen's band height on the second is not its band", {2000, 990}, second, std::nullopt},
    };
    for (const PanelCase& c : cases)
        EXPECT_EQ(CommandPanelPlace(c.cursor, c.screen, panel), c.place) << c.name;
}

struct NormCase {
    const char* text;
    std::optional<QSize> size;
};

// The text is read as left, top, right, bottom, and the size is right - left by bottom - top. A
// missing or unreadable item takes the current bounds' value. So "100,50" gives 310 - 100 = 210 by
// 220 - 50 = 170, and "a,b,740,530" gives 740 - 10 = 730 by 530 - 20 = 510. Empty text gives no
// size.
TEST(NormalSizeFromText, ReadsLeftTopRightBottomWithTheCurrentBoundsForBadItems)
{
    const QRect current(10, 20, 300, 200); // right 310, bottom 220
    const NormCase cases[] = {
        {"100,50,740,530", QSize(640, 480)},
        {"", std::nullopt},
        {"100,50", QSize(210, 170)},
        {"100,50,x,530", QSize(210, 480)},
        {"a,b,740,530", QSize(730, 510)},
        {" 100 , 50 , 740 , 530 ", QSize(640, 480)},
    };
    for (const NormCase& c : cases)
        EXPECT_EQ(NormalSizeFromText(QString::fromLatin1(c.text), current), c.size) << c.text;
}

struct FitCase {
    const char* name;
    QSize video;
    QSize available;
    QSize window;
};

// The frame around the picture stays 20 by 70, so the picture gets at most 1580 by 930 of a 1600
// by 1000 area. For 1080p, 1080 * 1580 / 1920 = 888.75 becomes 888, plus 70 gives 958. For
// portrait, 1080 * 930 / 1920 = 523.125 becomes 523, plus 20 gives 543. In these cases fractions
// are dropped.
TEST(FittedVideoSize, KeepsWhatSurroundsThePanelAndScalesALargerPictureIntoTheScreen)
{
    // A window of 500 by 400 around a panel of 480 by 330: 20 by 70 around the picture.
    const QSize window(500, 400);
    const QSize panel(480, 330);
    const FitCase cases[] = {
        {"smaller than the screen", {320, 240}, {1600, 1000}, {340, 310}},
        {"exactly the room left", {1580, 930}, {1600, 1000}, {1600, 1000}},
        {"1080p, limited by the width", {1920, 1080}, {1600, 1000}, {1600, 958}},
        {"one pixel too wide", {1581, 930}, {1600, 1000}, {1600, 999}},
        {"1080p, limited by the height", {1920, 1080}, {1280, 720}, {1175, 720}},
        {"portrait", {1080, 1920}, {1600, 1000}, {543, 1000}},
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(FittedVideoSize(c.video, window, panel, c.available), c.window) << c.name;
}

struct MoveCase {
    const char* name;
    QRect window;
    QRect available;
    QPoint place;
};

// Only the position changes; the size is kept. A window over the right edge moves to x = 1600 -
// 340 = 1260. One larger than the area is pinned at the area's top left.
TEST(MovedWithin, MovesTheWindowTheLeastIntoTheFreeArea)
{
    const QRect screen(0, 0, 1600, 1000);
    const MoveCase cases[] = {
        {"inside", {100, 50, 340, 310}, screen, {100, 50}},
        {"over the right and bottom edges", {1500, 900, 340, 310}, screen, {1260, 690}},
        {"over the left and top edges", {-50, -20, 340, 310}, screen, {0, 0}},
        {"the whole area", {0, 0, 1600, 1000}, screen, {0, 0}},
        {"under a panel at the top", {100, 0, 340, 310}, {0, 30, 1600, 970}, {100, 30}},
        {"on a second screen", {1500, 100, 340, 310}, {1600, 200, 1280, 1024}, {1600, 200}},
        {"larger than the area: the top left corner inside", {200, 100, 1700, 1100}, screen, {0, 0}},
    };
    for (const MoveCase& c : cases)
        EXPECT_EQ(MovedWithin(c.window, c.available), QRect(c.place, c.window.size())) << c.name;
}

struct FormatCase {
    const char* channels;
    const char* bits;
    const char* rate;
    TPCMFormat format;
};

// Channel names match without regard to case. Any value outside the known channels, bits or rates,
// and an empty rate, gives nonePCM.
TEST(PCMFormatOf, GivesTheFormatOfTheThreeListsAndNoneOutsideThem)
{
    const FormatCase cases[] = {
        {"Stereo", "16", "44100", Stereo16bit44100Hz},
        {"Mono", "8", "8000", Mono8Bit8000Hz},
        {"Stereo", "8", "22050", Stereo8bit22050Hz},
        {"MONO", "16", "48000", Mono16bit48000Hz},
        {"stereo", "16", "11025", Stereo16bit11025Hz},
        {"Stereo", "24", "44100", nonePCM},
        {"Quad", "16", "44100", nonePCM},
        {"Stereo", "16", "96000", nonePCM},
        {"Stereo", "16", "", nonePCM},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(PCMFormatOf(QString::fromLatin1(c.channels), QString::fromLatin1(c.bits), QString::fromLatin1(c.rate)),
                  c.format)
            << c.channels << " " << c.bits << " " << c.rate;
}

// A dot or a colon separates the parts, and leading space and optional seconds are accepted. An
// out-of-range hour or minute, a missing minute, or non-digits give no time.
TEST(ParseTimeOfDay, TakesHoursAndMinutesWithEitherSeparator)
{
    EXPECT_EQ(ParseTimeOfDay(QStringLiteral("14.30")), QTime(14, 30));
    EXPECT_EQ(ParseTimeOfDay(QStringLiteral("14:30")), QTime(14, 30));
    EXPECT_EQ(ParseTimeOfDay(QStringLiteral(" 9:05")), QTime(9, 5));
    EXPECT_EQ(ParseTimeOfDay(QStringLiteral("23.59.30")), QTime(23, 59, 30));
    for (const char* bad : {"25.00", "12.60", "  .  ", "", ":", "12", "ab.cd"})
        EXPECT_EQ(ParseTimeOfDay(QString::fromLatin1(bad)), std::nullopt) << bad;
}

// A time equal to now counts as passed, so it moves to tomorrow.
TEST(NextOccurrence, IsTodayWhenAheadOtherwiseTomorrow)
{
    const QDateTime three(QDate(2026, 3, 10), QTime(15, 0));
    EXPECT_EQ(NextOccurrence(QTime(14, 30), three), QDateTime(QDate(2026, 3, 11), QTime(14, 30)));
    EXPECT_EQ(NextOccurrence(QTime(16, 0), three), QDateTime(QDate(2026, 3, 10), QTime(16, 0)));
    EXPECT_EQ(NextOccurrence(QTime(15, 0), three), QDateTime(QDate(2026, 3, 11), QTime(15, 0)));
}

class RealAlarmTest : public ::testing::Test {
protected:
    ScopedFakeClock clock;
    TRealAlarm alarm{nullptr};
    // Counts OnAlarm calls made by the fixture's alarm.
    int fired = 0;

    RealAlarmTest()
    {
        // At 15:00, a 14:30 alarm falls on the next day.
        clock->now = QDateTime(QDate(2026, 3, 10), QTime(15, 0));
        alarm.OnAlarm = [this](TObject*) { ++fired; };
    }
};

// The alarm fires on the first check at or past its due moment, however late, then disarms itself.
// Setting the clock back and past the moment again does not fire it a second time.
TEST_F(RealAlarmTest, FiresOnceWhenTheClockReachesTheNextOccurrence)
{
    alarm.SetAlarmTime(QTime(14, 30));
    EXPECT_EQ(alarm.AlarmTimeText(), QStringLiteral("14.30.00"));
    alarm.SetActive(true);
    EXPECT_EQ(alarm.Due(), QDateTime(QDate(2026, 3, 11), QTime(14, 30)));
    clock->now = QDateTime(QDate(2026, 3, 11), QTime(14, 29, 59));
    alarm.CheckTime();
    EXPECT_EQ(fired, 0);
    // A suspend over the moment: the first look after it fires.
    clock->now = QDateTime(QDate(2026, 3, 11), QTime(18, 0));
    alarm.CheckTime();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(alarm.Active());
    // The clock set back over the moment: no second alarm.
    clock->now = QDateTime(QDate(2026, 3, 11), QTime(14, 0));
    alarm.CheckTime();
    clock->now = QDateTime(QDate(2026, 3, 11), QTime(14, 31));
    alarm.CheckTime();
    EXPECT_EQ(fired, 1);
}

TEST_F(RealAlarmTest, DisarmedItNeverFires)
{
    alarm.SetAlarmTime(QTime(15, 1));
    alarm.SetActive(true);
    alarm.SetActive(false);
    clock->now = clock->now.addSecs(120);
    alarm.CheckTime();
    EXPECT_EQ(fired, 0);
    // Disarming clears the due moment as well as stopping the alarm.
    EXPECT_FALSE(alarm.Due().isValid());
}

// While it lives, the process's local time is that of zone (a TZ value); the local time
// functions read TZ again at each use once tzset() has run.
class ScopedLocalZone {
public:
    // Whether TZ was set is kept apart from its value, so the destructor can unset a variable that
    // was absent instead of leaving it empty.
    explicit ScopedLocalZone(const char* zone) : m_previous(qgetenv("TZ")), m_wasSet(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // Without tzset() the local time functions could go on using the zone read earlier.
        tzset();
    }
    ~ScopedLocalZone()
    {
        if (m_wasSet)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would restore the environment twice.
    ScopedLocalZone(const ScopedLocalZone&) = delete;
    ScopedLocalZone& operator=(const ScopedLocalZone&) = delete;

private:
    QByteArray m_previous;
    bool m_wasSet;
};

struct TimedRecordingCase {
    const char* name;
    QDate armedOn;
    QTime armedAt;
    QTime start;
    QTime end;
    // When the two alarms fire, in UTC.
    QDateTime startsAt;
    QDateTime endsAt;
};

QDateTime Utc(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute), Qt::UTC);
}

// Rome: 31 March 2024 the clock goes from 02:00 to 03:00 (at 01:00 UTC), 27 October 2024 from
// 03:00 back to 02:00 (at 01:00 UTC). The alarms are armed as the recorder arms them.
TEST_F(RealAlarmTest, TimedRecordingsAroundADaylightSavingChange)
{
    const ScopedLocalZone rome("Europe/Rome");
    // Rome in summer is UTC+2. Any other offset means the zone did not take effect, and the
    // expected moments below would be meaningless.
    ASSERT_EQ(QDateTime(QDate(2024, 3, 31), QTime(12, 0)).offsetFromUtc(), 7200) << "the zone is in effect";
    const QDate spring(2024, 3, 30);
    const QDate autumn(2024, 10, 26);
    // Worked rows: 02:15 on 31 March does not exist, so the start fires at the change itself,
    // 01:00 UTC. A time in the repeated October hour resolves to its first pass, so 02:30 falls at
    // 00:30 UTC and 03:30 at 02:30 UTC. Armed at 10:00 on 31 March, 02:15 is the next day, 00:15
    // UTC.
    const TimedRecordingCase cases[] = {
        {"start in the skipped hour", spring, QTime(20, 0), QTime(2, 15), QTime(4, 0), Utc(3, 31, 1, 0), Utc(3, 31, 2, 0)},
        {"end in the skipped hour", spring, QTime(20, 0), QTime(1, 30), QTime(2, 30), Utc(3, 31, 0, 30), Utc(3, 31, 1, 0)},
        {"over midnight to the skipped hour", spring, QTime(20, 0), QTime(23, 0), QTime(2, 30), Utc(3, 30, 22, 0),
         Utc(3, 31, 1, 0)},
        {"armed after the change on its day", QDate(2024, 3, 31), QTime(10, 0), QTime(2, 15), QTime(2, 45),
         Utc(4, 1, 0, 15), Utc(4, 1, 0, 45)},
        {"end in the repeated hour", autumn, QTime(20, 0), QTime(1, 30), QTime(2, 30), Utc(10, 26, 23, 30),
         Utc(10, 27, 0, 30)},
        {"both in the repeated hour", autumn, QTime(20, 0), QTime(2, 10), QTime(2, 40), Utc(10, 27, 0, 10),
         Utc(10, 27, 0, 40)},
        {"start in the repeated hour, end after it", autumn, QTime(20, 0), QTime(2, 30), QTime(3, 30),
         Utc(10, 27, 0, 30), Utc(10, 27, 2, 30)},
        {"an ordinary day", QDate(2024, 3, 10), QTime(15, 0), QTime(14, 30), QTime(14, 45), Utc(3, 11, 13, 30),
         Utc(3, 11, 13, 45)},
    };
    for (const TimedRecordingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake clock holds a local time, so every expectation here depends on the zone set
        // above.
        clock->now = QDateTime(c.armedOn, c.armedAt);
        TRealAlarm start(nullptr);
        TRealAlarm end(nullptr);
        start.SetAlarmTime(c.start);
        end.SetAlarmTime(c.end);
        start.SetActive(true);
        // The end is armed from the start's due moment, not from the clock. An end time earlier in
        // the day than the start, as in the over-midnight row, therefore falls on the following
        // day.
        end.ActivateAfter(start.Due());
        ASSERT_TRUE(start.Active() && end.Active());
        EXPECT_EQ(start.Due().toUTC(), c.startsAt) << start.Due().toString(Qt::ISODate).toStdString();
        EXPECT_EQ(end.Due().toUTC(), c.endsAt) << end.Due().toString(Qt::ISODate).toStdString();

        int fired = 0;
        start.OnAlarm = [&fired](TObject*) { ++fired; };
        // The UTC moments are turned back into local time because the fake clock works in local
        // time. One second early must not fire; the exact moment must.
        clock->now = c.startsAt.addSecs(-1).toLocalTime();
        start.CheckTime();
        EXPECT_EQ(fired, 0);
        clock->now = c.startsAt.toLocalTime();
        start.CheckTime();
        EXPECT_EQ(fired, 1) << "the start fires when its moment comes";
    }
}

} // namespace
