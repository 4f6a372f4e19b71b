/*
 * Calendar dates are held as one decimal integer, year * 10000 + month * 100 + day, so 5 March
 * 2024 is 20240305 and comparing two non-negative dates as integers orders them in time. A month
 * or day of 0 stands for a part not given, and the parsers return -1 when there is no date.
 * Periods use the same layout, so 300 is three months. Parsing and formatting sit at the two ends;
 * between them the arithmetic splits a value into its fields, changes them and composes a new
 * value, with the day steps and month lengths as the base for periods.
 */
#include "foundation/Dates.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
int32_t DayOf(int32_t d) { return d % 100; }
int32_t MonthOf(int32_t d) { return (d % 10000) / 100; }
int32_t YearOf(int32_t d) { return d / 10000; }
// No range check: out-of-range parts spill into the neighbouring digits or stay as an impossible
// date, so callers must pass parts that fit. The 64-bit parameters keep the sum from overflowing
// before it is narrowed.
int32_t Compose(int64_t y, int64_t m, int64_t d) { return int32_t(y * 10000 + m * 100 + d); }

bool IsSeparator(char c) { return c == ',' || c == '.' || c == '/' || c == '-' || c == ';'; }

// Parts that are 0 or out of range are left out together with their dot: 20240300 gives "3.2024"
// and 20240000 gives "2024". A month above 12 drops the day too, since a day without its month
// would read as one. Negative dates and years from 10000 on give an empty string.
std::string FormatShort(int32_t date) {
    if (date < 0) date = 0;
    int32_t year = date / 10000, month = 0, day = 0;
    if (year < 10000) {
        const int32_t rawMonth = (date / 100) % 100;
        month = rawMonth < 13 ? rawMonth : 0;
        day = date % 100;
        if (day >= 32 || rawMonth >= 13) day = 0;
    } else {
        year = 0;
    }
    std::string s;
    if (day > 0) s += std::to_string(day) + ".";
    if (month > 0) s += std::to_string(month) + ".";
    if (year > 0) s += std::to_string(year);
    return s;
}

std::string FormatFull(int32_t date, bool padded, bool validate, bool repair) {
    if (date == -1) return {};
    int day, month, year;
    // Only validation without repair turns a bad date into an empty string. With repair, SplitDate
    // still returns false but has already corrected the parts, and those are printed.
    if (!SplitDate(date, day, month, year, validate, repair) && validate && !repair) return {};
    // Keeps the padded form at ten characters: year 12345 prints as 2345.
    if (padded && year > 9999) year %= 10000;
    char buf[48];
    if (padded)
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", day, month, year);
    else
        std::snprintf(buf, sizeof buf, "%d.%d.%d", day, month, year);
    return buf;
}

// Cuts the text to size - 1 characters so that the terminator fits. A null buffer or a size of 0
// is handed back with nothing written.
char* CopyOut(const std::string& s, char* buffer, size_t size) {
    if (!buffer || size == 0) return buffer;
    const size_t n = std::min(s.size(), size - 1);
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
    return buffer;
}
}  // namespace

// Reads from the right so that the year is found first and a lone number counts as a year: "2024"
// gives 20240000, "3.2024" gives 20240300. A two-digit year is taken literally, so "24" is year
// 24. The separator reported is the leftmost one read, or '.' if there was none.
int32_t ParseGermanDate(const std::string& text, int& day, int& month, int& year, char& separator) {
    day = month = year = 0;
    separator = '.';
    if (text.empty()) return -1;
    static constexpr size_t kMaxDigits[3] = {4, 2, 2};
    std::string digits[3];  // year, month, day; each collected right to left
    size_t part = 0;
    bool any = false;
    for (size_t i = text.size(); i-- > 0;) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // A digit too many for its part ends the scan and everything further left is ignored:
            // "32024" yields year 2024 only. Testing part first keeps the index inside the three
            // strings.
            if (part > 2 || digits[part].size() >= kMaxDigits[part]) break;
            digits[part] += c;
            any = true;
        } else if (IsSeparator(c)) {
            // Every separator moves on one part, even next to another, so "5..2024" has an empty
            // month and gives 20240005. Characters that are neither digit nor separator are
            // skipped.
            ++part;
            separator = c;
        }
    }
    if (!any) return -1;
    int values[3] = {0, 0, 0};
    // The digits were stored last first, so walking each string backwards restores their order; an
    // empty part stays 0.
    for (int p = 0; p < 3; ++p)
        for (size_t k = digits[p].size(); k-- > 0;) values[p] = values[p] * 10 + (digits[p][k] - '0');
    year = values[0];
    // An impossible month or day becomes 0, a part not given, and the parse still succeeds.
    month = (values[1] >= 1 && values[1] <= 12) ? values[1] : 0;
    day = (values[2] >= 1 && values[2] <= 31) ? values[2] : 0;
    if (year < 0 || year > 9999) return -1;
    return Compose(year, month, day);
}

int32_t ParseDate(const std::string& text) {
    int d, m, y;
    char sep;
    return ParseGermanDate(text, d, m, y, sep);
}

// On failure the three outputs keep the values the caller had in them.
bool ParseDateParts(const std::string& text, int& day, int& month, int& year) {
    const int32_t date = ParseDate(text);
    if (date == -1) return false;
    day = DayOf(date);
    month = MonthOf(date);
    year = YearOf(date);
    return true;
}

// True with validate set means the date was valid as passed in; a repaired date still returns
// false, so the result can't tell whether the parts are now usable. Without validate the raw parts
// come back and the result is true.
bool SplitDate(int32_t date, int& day, int& month, int& year, bool validate, bool repair) {
    day = DayOf(date);
    month = MonthOf(date);
    year = YearOf(date);
    if (!validate) return true;
    const int32_t length = DaysInMonthOf(date);
    if (month >= 1 && month <= 12 && day >= 1 && day <= length) return true;
    if (!repair) return false;
    // Month 0 counts as the month before January: 20240015 becomes 15.12.2023. The length taken
    // before the repair still fits, because months outside 1 to 12 count 31 days, as December
    // does.
    if (month == 0) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 12;
    }
    if (day == 0)
        day = 1;
    else if (day > length)
        day = length;
    return false;
}

bool IsValidDate(int32_t date) {
    int d, m, y;
    return SplitDate(date, d, m, y, true, true);
}

// Normalising starts at month 0, day 0 of the year and adds the parts, so excess carries over: day
// 31, month 2, 2023 becomes 20230303, and month 14 lands in February of the next year. A negative
// day gives 0.
int32_t MakeDate(int day, int month, int year, bool normalise) {
    if (!normalise) return Compose(year, month, day);
    return AddDays(AddMonths(Compose(year, 0, 0), month), day);
}

// Results are periods in the date layout: six months, one year, one month, three months. An
// unknown letter gives 0, which AlignPeriod tests for.
int32_t PeriodUnitValue(char letter) {
    switch (letter) {
        case 'H': return 600;
        case 'J': return 10000;
        case 'M': return 100;
        case 'V': return 300;
        default: return 0;
    }
}

bool IsLeapYear(int year) { return year % 4 == 0 && !(year % 100 == 0 && year % 400 != 0); }

int32_t DaysInMonthOf(int32_t date) {
    switch (MonthOf(date)) {
        case 2: return IsLeapYear(YearOf(date)) ? 29 : 28;
        case 4: case 6: case 9: case 11: return 30;
        default: return 31;
    }
}

int32_t DaysInMonth(int month, int year) {
    const int32_t d = Compose(year, month, 0);
    return d == 0 ? 0 : DaysInMonthOf(d);
}

int32_t AddYears(int32_t date, int32_t n) { return int32_t(int64_t(date) + int64_t(n) * 10000); }
int32_t SubtractYears(int32_t date, int32_t n) { return int32_t(int64_t(date) - int64_t(n) * 10000); }

// The day is carried over unchanged, so 20240131 plus 1 gives 20240231; a later AddDays moves such
// a day on to the first of the next month. Month plus n must not be negative, as the remainder
// would then be negative too.
int32_t AddMonths(int32_t date, int32_t n) {
    int64_t year = YearOf(date);
    const int64_t t = int64_t(MonthOf(date)) + n;
    year += t / 12;
    int64_t month = t % 12;
    // December is remainder 0 and has already been counted as a full year: November 2024 plus 1
    // gives t = 12, year 2025, month 0, corrected to December 2024.
    if (month == 0) {
        month = 12;
        --year;
    }
    return Compose(year, month, DayOf(date));
}

int32_t SubtractMonths(int32_t date, int32_t n) {
    // Folding the year into the month count lets the subtraction borrow across years: January 2024
    // minus 1 is 24288, which divides to 2024 remainder 0 and becomes December 2023.
    const int64_t t = int64_t(YearOf(date)) * 12 + MonthOf(date) - n;
    int64_t year = t / 12;
    int64_t month = t % 12;
    if (month == 0) {
        month = 12;
        --year;
    }
    return Compose(year, month, DayOf(date));
}

int32_t FirstDayOfNextMonth(int32_t date) {
    const int32_t month = MonthOf(date);
    if (month == 12) return Compose(int64_t(YearOf(date)) + 1, 1, 1);
    return Compose(YearOf(date), month + 1, 1);
}

int32_t NextDay(int32_t date) {
    const int32_t day = DayOf(date);
    if (day > 27 && day >= DaysInMonthOf(date)) return FirstDayOfNextMonth(date);
    return date + 1;
}

int32_t PreviousDay(int32_t date) {
    const int32_t day = DayOf(date);
    if (day > 1) return date - 1;
    const int32_t year = YearOf(date), month = MonthOf(date);
    if (month == 1) return Compose(int64_t(year) - 1, 12, 31);
    const int32_t previous = Compose(year, month - 1, 0);
    return Compose(year, month - 1, DaysInMonthOf(previous));
}

// Both walk a day at a time in effect; within a month they move in one step.
int32_t AddDays(int32_t date, int32_t n) {
    if (n < 0) return 0;
    while (n > 0) {
        const int32_t day = DayOf(date), length = DaysInMonthOf(date);
        // Jumps at most to the month's last day; the other branch then spends one day on crossing
        // into the next month. 20240130 plus 5 goes to 20240131, 20240201, then 20240204. Day 0 is
        // accepted, which MakeDate relies on.
        if (day >= 0 && day < length) {
            const int32_t step = std::min(n, length - day);
            date += step;
            n -= step;
        } else {
            date = NextDay(date);
            --n;
        }
    }
    return date;
}

int32_t SubtractDays(int32_t date, int32_t n) {
    if (n < 0) return 0;
    while (n > 0) {
        const int32_t day = DayOf(date);
        if (day > 1) {
            const int32_t step = std::min(n, day - 1);
            date -= step;
            n -= step;
        } else {
            date = PreviousDay(date);
            --n;
        }
    }
    return date;
}

// The order changes the result because months differ in length: 20230228 plus 101 (one month, one
// day) is 20230401 with days first and 20230329 with years first.
int32_t AddPeriod(int32_t date, int32_t period, bool daysFirst) {
    if (period < 0) return 0;
    const int32_t days = DayOf(period), months = MonthOf(period), years = YearOf(period);
    if (daysFirst) return AddYears(AddMonths(AddDays(date, days), months), years);
    return AddDays(AddMonths(AddYears(date, years), months), days);
}

int32_t SubtractPeriod(int32_t date, int32_t period, bool daysFirst) {
    if (period < 0) return 0;
    const int32_t days = DayOf(period), months = MonthOf(period), years = YearOf(period);
    if (daysFirst) return SubtractYears(SubtractMonths(SubtractDays(date, days), months), years);
    return SubtractDays(SubtractMonths(SubtractYears(date, years), months), days);
}

int32_t LastDayOfMonth(int32_t date) { return date - DayOf(date) + DaysInMonthOf(date); }

int32_t NextMonthEnd(int32_t date) { return FirstDayOfNextMonth(date) + DaysInMonthOf(date) - 1; }

// The 14th still rounds back and the 15th rounds forward: 20240314 gives 20240301, 20240315 gives
// 20240401.
int32_t RoundToMonthStart(int32_t date) {
    if (DayOf(date) > 14) return FirstDayOfNextMonth(date);
    return Compose(YearOf(date), MonthOf(date), 1);
}

// A bound of -1 is open and stays so; only the other one is moved to a month boundary. With both
// given, the end is extended to whole units counted from the rounded start, and an unknown unit
// collapses the period to its unrounded start.
void AlignPeriod(int32_t& start, char unit, int32_t& end) {
    if (start == -1 && end == -1) return;
    if (start == -1) {
        end = LastDayOfMonth(end);
        return;
    }
    if (end == -1) {
        start = RoundToMonthStart(start);
        return;
    }
    const int32_t u = PeriodUnitValue(unit);
    if (u == 0) {
        end = start;
        return;
    }
    start = RoundToMonthStart(start);
    int32_t e = start, d;
    for (;;) {
        // One unit on, less a day, is the last day of that unit. For 20240110 to 20240520 with 'V'
        // the start becomes 20240101, the first pass ends at 20240331, and the second at 20240630,
        // which reaches the end and is kept. At least one unit results even if end lies before
        // start.
        d = SubtractPeriod(AddPeriod(e, u, false), 1, false);
        if (d >= end) break;
        e = FirstDayOfNextMonth(d);
    }
    end = d;
}

// Compares the day fields alone, not elapsed days: from 20240131 to 20240201 it is -30.
// MonthDifference likewise ignores the days and gives 1 for that pair.
int32_t DayDifference(int32_t a, int32_t b) { return DayOf(b) - DayOf(a); }

int32_t MonthDifference(int32_t a, int32_t b) {
    return 12 * (YearOf(b) - YearOf(a)) + MonthOf(b) - MonthOf(a);
}

char* FormatDateShort(int32_t date, char* buffer, size_t size) {
    static char empty[1] = {'\0'};
    // A null buffer yields a shared empty string here, whereas FormatDate hands the null back.
    if (!buffer) return empty;
    return CopyOut(FormatShort(date), buffer, size);
}

void FormatDateShortString(int32_t date, std::string& out) { out = FormatShort(date); }

char* FormatDate(int32_t date, char* buffer, size_t size, bool padded, bool validate, bool repair) {
    return CopyOut(FormatFull(date, padded, validate, repair), buffer, size);
}

void FormatDateString(int32_t date, std::string& out, bool padded, bool validate, bool repair) {
    out = FormatFull(date, padded, validate, repair);
}

std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    char buf[32];
    // tm_mon counts from 0 and tm_year from 1900, hence the offsets; the day is that of the local
    // time zone.
    std::snprintf(buf, sizeof buf, "%d.%d.%d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    return buf;
}
