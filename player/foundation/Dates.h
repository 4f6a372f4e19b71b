#pragma once
// Date numbers: year x 10,000 + month x 100 + day (19991224); a month or day of
// 0 means "not given", -1 means no date. Periods are written the same way.
#include <cstddef>
#include <cstdint>
#include <string>

// German date text (24.12.1999, 12/1999, 1999, 1.2.99 = 990201) read from its
// end: year (4 digits), month (2), day (2), parts separated by , . / - ;.
// Day outside 1..31 and month outside 1..12 become 0; -1 for no digits.
int32_t ParseGermanDate(const std::string& text, int& day, int& month, int& year, char& separator);
int32_t ParseDate(const std::string& text);
bool ParseDateParts(const std::string& text, int& day, int& month, int& year);

// Splits a date; with validate, false for an impossible date, and with repair
// the parts are then moved to the nearest possible ones (the result stays false).
bool SplitDate(int32_t date, int& day, int& month, int& year, bool validate, bool repair);
bool IsValidDate(int32_t date);
// With normalise, overflowing months carry into years and days into months.
int32_t MakeDate(int day, int month, int year, bool normalise);

// 'H' half year, 'J' year, 'M' month, 'V' quarter; 0 for any other letter.
int32_t PeriodUnitValue(char letter);
int32_t DaysInMonthOf(int32_t date);
int32_t DaysInMonth(int month, int year);
bool IsLeapYear(int year);

int32_t AddYears(int32_t date, int32_t n);
int32_t SubtractYears(int32_t date, int32_t n);
// The day is kept as it is, also beyond the new month's length.
int32_t AddMonths(int32_t date, int32_t n);
int32_t SubtractMonths(int32_t date, int32_t n);
int32_t NextDay(int32_t date);
int32_t PreviousDay(int32_t date);
// 0 for a negative count.
int32_t AddDays(int32_t date, int32_t n);
int32_t SubtractDays(int32_t date, int32_t n);
// Days, months, years in that order with daysFirst, the reverse otherwise; 0 for a negative period.
int32_t AddPeriod(int32_t date, int32_t period, bool daysFirst);
int32_t SubtractPeriod(int32_t date, int32_t period, bool daysFirst);

int32_t LastDayOfMonth(int32_t date);
int32_t FirstDayOfNextMonth(int32_t date);
int32_t NextMonthEnd(int32_t date);
int32_t RoundToMonthStart(int32_t date);
// Stretches start and end over whole periods of the unit (see PeriodUnitValue).
void AlignPeriod(int32_t& start, char unit, int32_t& end);
int32_t DayDifference(int32_t a, int32_t b);
int32_t MonthDifference(int32_t a, int32_t b);

// "24.12.1999", "12.1999" or "1999": parts that are 0 are left out.
char* FormatDateShort(int32_t date, char* buffer, size_t size);
void FormatDateShortString(int32_t date, std::string& out);
// day.month.year; padded: 01.02.0999. Empty for -1, or for an invalid date when
// validate is set without repair.
char* FormatDate(int32_t date, char* buffer, size_t size, bool padded, bool validate, bool repair);
void FormatDateString(int32_t date, std::string& out, bool padded, bool validate, bool repair);
// Today's local date as day.month.year without leading zeros.
std::string TodayText();
