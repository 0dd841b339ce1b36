// The daily log.

#include "Support/core/Log.h"
#include "support/FakeClock.h"
#include "support/TestSandbox.h"
#include "vcl/core/DateTimeText.h"
#include "vcl/core/StringList.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A clock that moves on one second each time it is read.
class TickingClock : public IClock {
public:
    // Returns the current time, then moves it on by one second, so every read of the clock costs
    // one second. The field is mutable because Now is const.
    QDateTime Now() const override
    {
        const QDateTime time = now;
        now = now.addSecs(1);
        return time;
    }
    // Starts ten seconds before midnight of a fixed day.
    mutable QDateTime now = QDateTime(QDate(2011, 6, 7), QTime(23, 59, 50));
};

class LogTest : public ::testing::Test {
protected:
    TempFolder temp;
    // Installs the TickingClock as the program's clock for the life of the fixture; clock-> lets a
    // test set the time.
    ScopedFake<TickingClock, IClock, &InstallClock> clock;

    // The expected prefix of a line logged at the given second past 23:59.
    QString Stamp(int second) const
    {
        return DateTimeToStr(QDateTime(QDate(2011, 6, 7), QTime(23, 59, second))) + QStringLiteral(": ");
    }
};

TEST_F(LogTest, NamesTheFileByTheDayTheLogWasMadeAndCreatesItsFolder)
{
    const TLog log(temp.File("Debug/deeper"));
    // The day has no leading zeros. Missing folders, including intermediate ones, are made by the
    // constructor.
    EXPECT_EQ(log.FileName(), temp.File("Debug/deeper/Log_2011_6_7.log"));
    EXPECT_TRUE(QFileInfo(temp.File("Debug/deeper")).isDir());
    EXPECT_FALSE(QFile::exists(log.FileName())); // made only by the first line
}

TEST_F(LogTest, StampsEveryLineOfOneCallAlikeAndAppendsUtf8WithCrLf)
{
    TLog log(temp.Path()); // reads the clock at 23:59:50
    TStringList lines;
    lines.AddStrings(QStringList{"Errore livello 0", "città", ""});
    log.AddLines(lines); // one stamp, 23:59:51
    log.Add(QStringLiteral("----")); // 23:59:52
    const QString expected = Stamp(51) + "Errore livello 0\r\n" + Stamp(51) + "città\r\n" + Stamp(51) + "\r\n" +
                             Stamp(52) + "----\r\n";
    EXPECT_EQ(ReadFile(log.FileName()), expected.toUtf8());
    // The log file is readable and writable by its owner only.
    EXPECT_EQ(UnixMode(log.FileName()), 0600);
}

TEST_F(LogTest, TwoLogsOfOneDayShareTheFileAndAfterMidnightANewOneStarts)
{
    TLog first(temp.Path());
    first.Add(QStringLiteral("one"));
    TLog second(temp.Path());
    second.Add(QStringLiteral("two"));
    EXPECT_EQ(second.FileName(), first.FileName());
    // Reads of the clock: first's constructor at 50, "one" at 51, second's constructor at 52, and
    // "two" at 53.
    EXPECT_EQ(ReadFile(first.FileName()), (Stamp(51) + "one\r\n" + Stamp(53) + "two\r\n").toUtf8());

    clock->now = QDateTime(QDate(2011, 6, 8), QTime(0, 0, 1));
    TLog next(temp.Path());
    next.Add(QStringLiteral("three"));
    EXPECT_EQ(next.FileName(), temp.File("Log_2011_6_8.log"));
    // The log made after midnight writes to a new file, and the earlier file keeps its two lines.
    EXPECT_EQ(ReadFile(first.FileName()).count('\n'), 2);
}

TEST_F(LogTest, AFileThatCannotBeOpenedTakesNothingAndRaisesNothing)
{
    // Write makes a plain file named Debug, so the log's folder can't be made there.
    TLog log(temp.Write("Debug", "a file where the folder should be"));
    EXPECT_NO_THROW(log.Add(QStringLiteral("lost")));
    EXPECT_EQ(ReadFile(temp.File("Debug")), QByteArray("a file where the folder should be"));
}

} // namespace
