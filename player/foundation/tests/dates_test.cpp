/*
 * Checks the date helpers, which hold a date as one decimal number, year * 10000 + month * 100 +
 * day, so that 24.12.1999 is 19991224 and a zero month or day marks a partial date. Most tests
 * walk a table of inputs and expected results and print the input or row name on a mismatch. The
 * tests share no state. Several results are no calendar days, such as 20000231, because some
 * helpers work on the month or year digits and leave the day digits alone.
 */
#include <gtest/gtest.h>

#include "foundation/Dates.h"

TEST(Dates, ParseGermanDate) {
    struct Case {
        const char* text;
        int32_t date;
        char sep;
    };
    // The results show a walk from the end of the text backwards: "123.4.2000" yields day 23, its
    // last two digits, and "7 ; 3 , 2001" reports ';', the separator met last. Parts that are
    // missing or out of range become zero, so "3.15.2000" loses its month and gives 20000003. A
    // two-digit year stays as typed, so 99 gives 990201.
    const Case cases[] = {
        {"24.12.1999", 19991224, '.'},
        {"31-12-1999", 19991231, '-'},
        {"12/1999", 19991200, '/'},
        {"1999", 19990000, '.'},
        {"1.2.99", 990201, '.'},
        {"3.15.2000", 20000003, '.'},
        {"32.1.2000", 20000100, '.'},
        {"1.1.12345", 23450000, '.'},  // a fifth year digit ends the walk
        {"  7 ; 3 , 2001 ", 20010307, ';'},
        {"Datum: 5.6.2007", 20070605, '.'},
        {"123.4.2000", 20000423, '.'},  // a day holds two digits; the walk stops at the third
        {"", -1, '.'},
        {"kein Datum", -1, '.'},
        {"..", -1, '.'},
    };
    for (const auto& c : cases) {
        // The start values differ from the expected ones, so a part the parser fails to set shows
        // up. The separator is compared even for failed rows, where it must come back as '.'.
        int d = 9, m = 9, y = 9;
        char sep = '?';
        EXPECT_EQ(ParseGermanDate(c.text, d, m, y, sep), c.date) << c.text;
        EXPECT_EQ(sep, c.sep) << c.text;
        // The parts are compared for parsed dates only; a result of -1 promises nothing here about
        // day, month and year.
        if (c.date >= 0) {
            EXPECT_EQ(y * 10000 + m * 100 + d, c.date) << c.text;
        }
    }
    int d, m, y;
    EXPECT_TRUE(ParseDateParts("24.12.1999", d, m, y));
    EXPECT_EQ(d, 24);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(y, 1999);
    EXPECT_FALSE(ParseDateParts("x", d, m, y));
}

TEST(Dates, MonthLengthsAndLeapYears) {
    struct Case {
        int year;
        bool leap;
    };
    // 1900 and 2100 divide by 100 but not by 400 and are no leap years; 2000 divides by 400 and is
    // one.
    for (const Case& c : {Case{1900, false}, Case{2000, true}, Case{1996, true}, Case{1999, false}, Case{2100, false}})
        EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    struct Len {
        int32_t date;
        int32_t days;
    };
    // The day digits play no part: 20000200 has day 0 and still gives 29. A month of 0 or 13 gives
    // 31.
    for (const Len& c : {Len{20000200, 29}, Len{19000215, 28}, Len{19990400, 30}, Len{19991100, 30}, Len{19990100, 31},
                         Len{19990000, 31}, Len{19991300, 31}})
        EXPECT_EQ(DaysInMonthOf(c.date), c.days) << c.date;
    // Month comes first, then year. Month 0 gives 0 here, unlike the 31 of DaysInMonthOf.
    EXPECT_EQ(DaysInMonth(0, 0), 0);
    EXPECT_EQ(DaysInMonth(2, 2004), 29);
}

TEST(Dates, SplitAndRepair) {
    struct Case {
        int32_t date;
        bool validate, repair, result;
        int day, month, year;
    };
    // The result judges the date passed in, so a repaired date still returns false. Repair clamps:
    // 30 February becomes 29, month 15 becomes 12, and 20000000 becomes 1.12.1999 as month 0 steps
    // back a year. Without validation the digits are split as they are and the result is true.
    const Case cases[] = {
        {20000000, true, true, false, 1, 12, 1999},
        {20000230, true, true, false, 29, 2, 2000},
        {20001531, true, true, false, 31, 12, 2000},
        {20000230, true, false, false, 30, 2, 2000},
        {20000230, false, false, true, 30, 2, 2000},
        {20000229, true, false, true, 29, 2, 2000},
    };
    for (const auto& c : cases) {
        int d, m, y;
        EXPECT_EQ(SplitDate(c.date, d, m, y, c.validate, c.repair), c.result) << c.date;
        EXPECT_EQ(d, c.day) << c.date;
        EXPECT_EQ(m, c.month) << c.date;
        EXPECT_EQ(y, c.year) << c.date;
    }
    EXPECT_TRUE(IsValidDate(19991231));
    EXPECT_FALSE(IsValidDate(19990231));
}

TEST(Dates, Arithmetic) {
    struct Case {
        const char* name;
        int32_t got, expected;
    };
    // A period uses the digits of a date, so 101 is one month and one day. The order matters: from
    // 20000130, day first gives 31 January and then 20000231, while month first gives 20000230 and
    // then 20000301. DayDifference compares day digits alone, 5 - 10 = -5; MonthDifference gives 2
    // * 12 + 2 - 11 = 15.
    const Case cases[] = {
        {"AddMonths keeps the day", AddMonths(20000131, 1), 20000231},
        {"AddMonths into next year", AddMonths(19991115, 3), 20000215},
        {"AddMonths to December", AddMonths(19990115, 11), 19991215},
        {"SubtractMonths over a year", SubtractMonths(20000215, 3), 19991115},
        {"SubtractMonths to December", SubtractMonths(20000115, 1), 19991215},
        {"NextDay year end", NextDay(19991231), 20000101},
        {"NextDay month end", NextDay(20000229), 20000301},
        {"NextDay plain", NextDay(20000228), 20000229},
        {"PreviousDay January", PreviousDay(20000101), 19991231},
        {"PreviousDay March", PreviousDay(20000301), 20000229},
        {"PreviousDay plain", PreviousDay(20000315), 20000314},
        {"AddDays across months", AddDays(19991230, 40), 20000208},
        {"AddDays one leap year", AddDays(20000101, 366), 20010101},
        {"AddDays negative", AddDays(20000101, -1), 0},
        {"SubtractDays across a year", SubtractDays(20000110, 10), 19991231},
        {"SubtractDays one leap year", SubtractDays(20010101, 366), 20000101},
        {"AddYears", AddYears(19991224, 2), 20011224},
        {"SubtractYears", SubtractYears(19991224, 2), 19971224},
        {"MakeDate plain", MakeDate(31, 2, 2000, false), 20000231},
        {"MakeDate normalised months", MakeDate(5, 14, 1999, true), 20000205},
        {"MakeDate normalised days", MakeDate(31, 2, 2000, true), 20000302},
        {"AddPeriod days first", AddPeriod(20000131, 10001, true), 20010201},
        {"AddPeriod years first", AddPeriod(20000131, 10001, false), 20010201},
        {"AddPeriod month then day", AddPeriod(20000130, 101, false), 20000301},
        {"AddPeriod day then month", AddPeriod(20000130, 101, true), 20000231},
        {"AddPeriod negative", AddPeriod(20000101, -1, true), 0},
        {"SubtractPeriod", SubtractPeriod(20000301, 101, false), 20000131},
        {"LastDayOfMonth", LastDayOfMonth(20000205), 20000229},
        {"FirstDayOfNextMonth", FirstDayOfNextMonth(19991215), 20000101},
        {"NextMonthEnd", NextMonthEnd(20000115), 20000201 + 30},
        {"RoundToMonthStart up", RoundToMonthStart(20000215), 20000301},
        {"RoundToMonthStart down", RoundToMonthStart(20000214), 20000201},
        {"DayDifference", DayDifference(20000110, 20000305), -5},
        {"MonthDifference", MonthDifference(19991110, 20010205), 15},
        {"PeriodUnit H", PeriodUnitValue('H'), 600},
        {"PeriodUnit J", PeriodUnitValue('J'), 10000},
        {"PeriodUnit M", PeriodUnitValue('M'), 100},
        {"PeriodUnit V", PeriodUnitValue('V'), 300},
        {"PeriodUnit other", PeriodUnitValue('x'), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(Dates, AlignPeriod) {
    struct Case {
        int32_t start;
        char unit;
        int32_t end;
        int32_t startAfter, endAfter;
    };
    // -1 marks an open end and stays -1. A start rounds to the nearer month start, and the end
    // then moves to close a whole number of units: with 'V', three months, 1 January to 15 April
    // grows to two units and ends on 30 June. An unknown unit sets the end to the start.
    const Case cases[] = {
        {-1, 'M', -1, -1, -1},
        {-1, 'M', 20000210, -1, 20000229},
        {20000220, 'M', -1, 20000301, -1},
        {20000220, 'x', 20001231, 20000220, 20000220},
        {20000110, 'M', 20000315, 20000101, 20000331},
        {20000110, 'V', 20000415, 20000101, 20000630},
        {20000120, 'J', 20000201, 20000201, 20010131},
    };
    for (const auto& c : cases) {
        int32_t s = c.start, e = c.end;
        AlignPeriod(s, c.unit, e);
        EXPECT_EQ(s, c.startAfter) << c.start << c.unit << c.end;
        EXPECT_EQ(e, c.endAfter) << c.start << c.unit << c.end;
    }
}

TEST(Dates, Formatting) {
    struct Short {
        int32_t date;
        const char* text;
    };
    // A part that is zero or out of range is left out, and a bad month takes the day with it:
    // 19991324 prints as "1999". The year 10000 in 100000101 gives no text.
    for (const Short& c : {Short{19991224, "24.12.1999"}, Short{19991200, "12.1999"}, Short{19990000, "1999"},
                           Short{-5, ""}, Short{19991324, "1999"}, Short{19990132, "1.1999"},
                           Short{100000101, ""}}) {
        std::string s;
        FormatDateShortString(c.date, s);
        EXPECT_EQ(s, c.text) << c.date;
    }
    // Six bytes hold "24.12" and its terminator, so a text that does not fit is cut but still
    // terminated.
    char small[6];
    EXPECT_STREQ(FormatDateShort(19991224, small, sizeof small), "24.12");
    // Without a buffer the call still returns a readable empty string, not null.
    EXPECT_STREQ(FormatDateShort(19991224, nullptr, 0), "");

    struct Full {
        int32_t date;
        bool padded, validate, repair;
        const char* text;
    };
    // Padding gives two digits for day and month and four for the year, so year 12345 prints as
    // "2345". An invalid date gives an empty text when validated, a corrected one when also
    // repaired, and its raw digits when not validated.
    const Full cases[] = {
        {19991224, false, false, false, "24.12.1999"},
        {990201, true, false, false, "01.02.0099"},
        {123450607, true, false, false, "07.06.2345"},
        {-1, false, false, false, ""},
        {20000230, false, true, false, ""},
        {20000230, false, true, true, "29.2.2000"},
        {20000230, false, false, false, "30.2.2000"},
    };
    for (const auto& c : cases) {
        // The old content must vanish even when there is nothing to print.
        std::string s = "stale";
        FormatDateString(c.date, s, c.padded, c.validate, c.repair);
        EXPECT_EQ(s, c.text) << c.date;
    }
    EXPECT_NE(TodayText().find('.'), std::string::npos);
}
