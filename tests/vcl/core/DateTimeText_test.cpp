/*
 * Runs the date text conversions under three locales. Each case checks the written form, that it
 * reads back, that a leading space is accepted, and that rejected text leaves the output date
 * unchanged.
 */
#include "vcl/core/DateTimeText.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

struct LocaleCase {
    QLocale::Language language;
    QLocale::Territory territory;
    const char* written;
};

class DateText : public ::testing::TestWithParam<LocaleCase> {
protected:
    DateText() { QLocale::setDefault(QLocale(GetParam().language, GetParam().territory)); }
    ~DateText() override { QLocale::setDefault(m_previous); }

private:
    // Default-constructed before the constructor body runs, so it holds the locale in force before
    // the case sets its own, which the destructor puts back.
    QLocale m_previous;
};

TEST_P(DateText, ReadsWhatItWritesWithAFourDigitYear)
{
    const QDate date(1899, 1, 1);
    EXPECT_EQ(DateToStr(date), QString::fromUtf8(GetParam().written));
    QDate read;
    ASSERT_TRUE(TryStrToDate(DateToStr(date), read));
    EXPECT_EQ(read, date);
    ASSERT_TRUE(TryStrToDate(QStringLiteral(" ") + DateToStr(QDate(2024, 12, 31)), read));
    EXPECT_EQ(read, QDate(2024, 12, 31));
    // Each bad text must fail and leave read at its preset value of 2000-01-01.
    for (const char* bad : {"", "domani", "32/13/2024", "31.31.2024"}) {
        read = QDate(2000, 1, 1);
        EXPECT_FALSE(TryStrToDate(QString::fromUtf8(bad), read)) << bad;
        EXPECT_EQ(read, QDate(2000, 1, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, DateText,
                         ::testing::Values(LocaleCase{QLocale::English, QLocale::UnitedStates, "1/1/1899"},
                                           LocaleCase{QLocale::German, QLocale::Germany, "01.01.1899"},
                                           LocaleCase{QLocale::Italian, QLocale::Italy, "01/01/1899"}));

} // namespace
