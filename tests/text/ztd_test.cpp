/*
 * Checks the ztd date and time routines against hand-traced values and the C library. ZtdDatim
 * months run from 0, so D(2000, 2, 1) is 1 March, and weekdays are compared with tm_wday, where 0
 * is Sunday. Conversions go between 32-bit GMT seconds and ZtdDatim, and an optional ZtdZone adds
 * an offset and a daylight window. Other tests cover calendar helpers, part-selected compare and
 * copy, add, subtract and divide, day stepping and weekday search. A last one reads the clock.
 */
#include "text/ztd.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {
// Year 0 marks an amount or a pure time; the weekday is set to 0 for it, since it is no calendar
// date.
ZtdDatim D(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    ZtdDatim r;
    r.year = static_cast<std::uint16_t>(y);
    r.month = static_cast<std::uint8_t>(mo);
    r.day = static_cast<std::uint8_t>(d);
    r.hour = static_cast<std::uint8_t>(h);
    r.minute = static_cast<std::uint8_t>(mi);
    r.second = static_cast<std::uint8_t>(s);
    r.weekday = static_cast<std::uint8_t>(y ? ZtdWeekDay(&r) : 0);
    return r;
}
#define EXPECT_DATE(r, y, mo, d)  \
    do {                          \
        EXPECT_EQ((r).year, y);   \
        EXPECT_EQ((r).month, mo); \
        EXPECT_EQ((r).day, d);    \
    } while (0)
#define EXPECT_TIME(r, h, mi, s)   \
    do {                           \
        EXPECT_EQ((r).hour, h);    \
        EXPECT_EQ((r).minute, mi); \
        EXPECT_EQ((r).second, s);  \
    } while (0)

// Local time runs one hour ahead of GMT, plus one more hour inside the window; the window's months
// use the same 0-based numbering as ZtdDatim.
ZtdZone summer_zone() {
    ZtdZone z;
    z.offset = 3600;
    z.dst_shift = 3600;
    z.dst_start_day = 1;
    z.dst_start_month = 3;
    z.dst_end_day = 1;
    z.dst_end_month = 9;
    return z;
}
}  // namespace

// February's length comes from ZtdLastDayofMonth on month 1; 1900 and 2100 are not leap years,
// 2000 is.
TEST(ZtdCalendar, LeapRuleAndTables) {
    struct {
        unsigned year;
        bool leap;
        int feb;
        int jan1;  // weekday of 1 January
    } cases[] = {{1970, false, 28, 4}, {1972, true, 29, 6},  {1900, false, 28, 1},
                 {2000, true, 29, 6},  {2100, false, 28, 5}, {2026, false, 28, 4}};
    for (auto& c : cases) {
        EXPECT_EQ(ZtdIsLeapYear(c.year), c.leap) << c.year;
        ZtdDatim feb = D(c.year, 1, 10);
        EXPECT_EQ(ZtdLastDayofMonth(&feb), c.feb) << c.year;
        EXPECT_EQ(ZtdFirstWeekdayOfYear(c.year), c.jan1) << c.year;
    }
    EXPECT_EQ(ZtdLeapYearsSince1970(1970), 0);
    // Counts leap years before the given year: 1972 alone for 1973, and 1972 to 2000 in steps of
    // four, eight years, for 2001.
    EXPECT_EQ(ZtdLeapYearsSince1970(1973), 1);
    EXPECT_EQ(ZtdLeapYearsSince1970(2001), 8);
    ZtdDatim d = D(2000, 2, 1);  // 1 March 2000
    // Day of year counts from 1: 31 + 29 + 1 = 61 for 1 March 2000.
    EXPECT_EQ(ZtdDayOfYear(&d), 61);
    EXPECT_EQ(ZtdWeekDay(&d), 3);
    ZtdDatim dec = D(2026, 11, 25);
    EXPECT_EQ(ZtdFirstOfMonth(&dec), 2);  // 1 December 2026 is a Tuesday
    EXPECT_EQ(ZtdLastDayofMonth(&dec), 31);
}

TEST(ZtdConvert, SecondsToDateAgreeWithTheCLibrary) {
    ZtdDatim d;
    ZtdSecs2Date(0, &d, nullptr);
    EXPECT_DATE(d, 1970, 0, 1);
    EXPECT_TIME(d, 0, 0, 0);
    EXPECT_EQ(d.weekday, 4);
    EXPECT_EQ(ZtdDate2Secs(&d, nullptr), 0u);

    // 951782400 is 29 February 2000, month 1, a Tuesday.
    ZtdSecs2Date(951782400, &d, nullptr);
    EXPECT_DATE(d, 2000, 1, 29);
    EXPECT_EQ(d.weekday, 2);

    // Every 0x1234567th second over the whole range, plus the year ends.
    for (std::uint64_t s = 0; s <= 0xFFFFFFFFull; s += 0x1234567ull) {
        for (std::uint64_t t : {s, s + 86399}) {
            if (t > 0xFFFFFFFFull) continue;
            std::time_t tt = static_cast<std::time_t>(t);
            std::tm tm{};
            gmtime_r(&tt, &tm);
            ZtdSecs2Date(static_cast<std::uint32_t>(t), &d, nullptr);
            ASSERT_EQ(d.year, tm.tm_year + 1900) << t;
            ASSERT_EQ(d.month, tm.tm_mon) << t;
            ASSERT_EQ(d.day, tm.tm_mday) << t;
            ASSERT_EQ(d.weekday, tm.tm_wday) << t;
            ASSERT_EQ(d.hour, tm.tm_hour) << t;
            ASSERT_EQ(d.minute, tm.tm_min) << t;
            ASSERT_EQ(d.second, tm.tm_sec) << t;
            // Past ZTD_LATEST_SECS, Date2Secs clamps (see the next test), so only earlier seconds
            // can round-trip.
            if (t <= ZTD_LATEST_SECS) {
                ASSERT_EQ(ZtdDate2Secs(&d, nullptr), t);
            }
        }
    }
}

TEST(ZtdConvert, LatestDateAndTimeOfDay) {
    ZtdDatim late = D(2106, 1, 6, 11, 0, 1);
    // Dates past the last representable second clamp to ZTD_LATEST_SECS instead of wrapping.
    EXPECT_EQ(ZtdDate2Secs(&late, nullptr), 4294897200u);
    ZtdDatim later = D(2200, 5, 1);
    EXPECT_EQ(ZtdDate2Secs(&later, nullptr), ZTD_LATEST_SECS);
    ZtdDatim t = D(0, 0, 0, 1, 2, 3);
    // With year 0 only the time counts: 3600 + 2*60 + 3 = 3723.
    EXPECT_EQ(ZtdDate2Secs(&t, nullptr), 3723u);
    ZtdDatim out = D(1999, 4, 4);
    // Whole days land in day (2 here), the rest in the time; year and month are not touched.
    ZtdSecs2Time(2 * 86400 + 3723, &out);
    EXPECT_EQ(out.day, 2);
    EXPECT_TIME(out, 1, 2, 3);
    EXPECT_EQ(out.year, 1999);  // untouched
    EXPECT_EQ(out.month, 4);
}

TEST(ZtdConvert, ZoneOffsetAndDaylightSavingWindow) {
    ZtdZone z = summer_zone();
    ZtdDatim noon = D(2026, 5, 15, 12);
    std::uint32_t gmt = ZtdDate2Secs(&noon, &z);
    ZtdDatim back;
    ZtdSecs2Date(gmt, &back, nullptr);
    EXPECT_DATE(back, 2026, 5, 15);
    // Local noon in May lies inside the window, so offset and shift both come off: 12 - 2 = 10
    // GMT.
    EXPECT_EQ(back.hour, 10);
    ZtdSecs2Date(gmt, &back, &z);
    EXPECT_EQ(back.hour, 12);
    ZtdDatim winter = D(2026, 11, 15, 12);
    ZtdSecs2Date(ZtdDate2Secs(&winter, &z), &back, nullptr);
    EXPECT_EQ(back.hour, 11);  // offset only

    // Edges of the window: shift from hour 2 of the start day; on the end
    // day only hours 0 and 1 (to GMT) and hour 0 (from GMT).
    struct {
        int month, day, hour;
        int gmt_hour;  // what the local time converts to
    } edges[] = {{3, 1, 1, 0}, {3, 1, 2, 0},    {9, 1, 0, 22}, {9, 1, 1, 23},
                 {9, 1, 2, 1}, {2, 30, 12, 11}, {9, 2, 12, 11}};
    for (auto& e : edges) {
        ZtdDatim l = D(2026, e.month, e.day, e.hour);
        ZtdSecs2Date(ZtdDate2Secs(&l, &z), &back, nullptr);
        EXPECT_EQ(back.hour, e.gmt_hour) << e.month << "/" << e.day << " " << e.hour;
    }
    // A window that runs across the year's end only counts its two days.
    ZtdZone wrap = z;
    wrap.dst_start_month = 9;
    wrap.dst_end_month = 3;
    ZtdDatim inside = D(2026, 11, 15, 12);
    // With start month after end month, 15 December is treated as outside, so only the offset
    // applies (11).
    ZtdSecs2Date(ZtdDate2Secs(&inside, &wrap), &back, nullptr);
    EXPECT_EQ(back.hour, 11);
}

TEST(ZtdCompareCopy, PartsSelectTheFields) {
    ZtdDatim a = D(2026, 5, 15, 8);
    ZtdDatim b = D(2026, 5, 15, 9);
    ZtdDatim c = D(2025, 5, 15, 23);
    // Returns -1, 0 or 1; ZTD_DATE looks only at the date fields and ZTD_TIME only at the time
    // fields, so a and c order one way by date and the other by time.
    EXPECT_EQ(ZtdCmpDate(&a, &b, ZTD_ALL), -1);
    EXPECT_EQ(ZtdCmpDate(&a, &b, ZTD_DATE), 0);
    EXPECT_EQ(ZtdCmpDate(&b, &a, ZTD_TIME), 1);
    EXPECT_EQ(ZtdCmpDate(&a, &c, ZTD_ALL), 1);
    EXPECT_EQ(ZtdCmpDate(&a, &c, ZTD_TIME), -1);
    EXPECT_EQ(ZtdCmpDate(&a, &a, ZTD_ALL), 0);

    ZtdDatim d = D(1999, 0, 1, 1, 1, 1);
    // Copying ZTD_DATE brings the weekday along and leaves the time fields of d alone.
    ZtdCopyDatim(&c, &d, ZTD_DATE);
    EXPECT_DATE(d, 2025, 5, 15);
    EXPECT_EQ(d.weekday, c.weekday);
    EXPECT_TIME(d, 1, 1, 1);
    ZtdCopyDatim(&a, &d, ZTD_TIME);
    EXPECT_TIME(d, 8, 0, 0);
    EXPECT_EQ(d.year, 2025);
    ZtdCopyDatim(&b, &d, ZTD_ALL);
    EXPECT_EQ(ZtdCmpDate(&b, &d, ZTD_ALL), 0);
}

// Adding a month past the month's end rolls over: 31 January 1997 plus one month is 31 February,
// which is 3 March since 1997 has 28 February days, and 2 March in leap 1996. With ZTD_TIME, 23:00
// plus 2 hours stops at 23:59:59 and the date stays. With ZTD_ALL, time carries into days: 10:00
// plus 50 hours is two days later at 12:00.
TEST(ZtdArithmetic, AddAmounts) {
    struct {
        ZtdDatim base, amount;
        int part;
        int y, mo, d, h, mi, s;
    } cases[] = {
        {D(1997, 0, 31), D(0, 1, 0), ZTD_DATE, 1997, 2, 3, 0, 0, 0},
        {D(1996, 0, 31), D(0, 1, 0), ZTD_DATE, 1996, 2, 2, 0, 0, 0},
        {D(2026, 11, 31), D(0, 0, 1), ZTD_DATE, 2027, 0, 1, 0, 0, 0},
        {D(2026, 10, 5), D(1, 3, 0), ZTD_DATE, 2028, 1, 5, 0, 0, 0},
        {D(2026, 4, 1, 23), D(0, 0, 0, 2), ZTD_TIME, 2026, 4, 1, 23, 59, 59},
        {D(2026, 4, 1, 23, 30, 30), D(0, 0, 0, 0, 45, 45), ZTD_ALL, 2026, 4, 2, 0, 16, 15},
        {D(2026, 11, 31, 23, 59, 59), D(0, 0, 0, 0, 0, 1), ZTD_ALL, 2027, 0, 1, 0, 0, 0},
        {D(2026, 4, 1, 10), D(0, 0, 0, 50), ZTD_ALL, 2026, 4, 3, 12, 0, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base.year << "/" << int(c.base.month) << "/"
                                        << int(c.base.day) << " part " << c.part);
        ZtdDatim r;
        ZtdAddDatim(&c.base, &c.amount, &r, c.part);
        EXPECT_DATE(r, c.y, c.mo, c.d);
        EXPECT_TIME(r, c.h, c.mi, c.s);
        if (c.part != ZTD_TIME) {
            EXPECT_EQ(r.weekday, ZtdWeekDay(&r));
        }
    }
}

TEST(ZtdArithmetic, SubtractAndDivide) {
    ZtdDatim a = D(2026, 2, 1, 10, 0, 0);
    ZtdDatim b = D(2026, 1, 27, 12, 30, 15);
    ZtdDatim diff;
    // Returns 0 when the first argument is the later and 1 when it is the earlier; the difference
    // itself is the same either way.
    EXPECT_EQ(ZtdSubDatim(&a, &b, &diff, ZTD_ALL), 0);  // a is the later
    EXPECT_EQ(diff.year, 0);
    EXPECT_EQ(diff.month, 0);
    EXPECT_EQ(diff.day, 1);  // 1 March 10:00 - 27 February 12:30:15, 2026
    EXPECT_TIME(diff, 21, 29, 45);
    EXPECT_EQ(ZtdSubDatim(&b, &a, &diff, ZTD_ALL), 1);
    EXPECT_EQ(diff.day, 1);

    ZtdDatim t1 = D(0, 0, 5, 9, 15, 0);
    ZtdDatim t2 = D(0, 0, 5, 7, 45, 30);
    EXPECT_EQ(ZtdSubDatim(&t2, &t1, &diff, ZTD_TIME), 1);
    EXPECT_TIME(diff, 1, 29, 30);
    EXPECT_EQ(diff.day, 5);

    // Traced: 20 September 2024 plus 1 year is 20 September 2025, plus 6 months 20 March 2026,
    // plus 21 days 10 April, month 3.
    ZtdDatim y1 = D(2026, 3, 10), y2 = D(2024, 8, 20);
    ZtdSubDatim(&y1, &y2, &diff, ZTD_DATE);
    EXPECT_EQ(diff.year, 1);
    EXPECT_EQ(diff.month, 6);
    EXPECT_EQ(diff.day, 21);  // 20 September 2024 + 1 year 6 months 21 days

    ZtdDatim two_hours = D(0, 0, 0, 2, 0);
    ZtdDatim half_hour = D(0, 0, 0, 0, 30);
    ZtdDatim zero = D(0, 0, 0);
    // Two hours hold four half hours; a zero on either side gives 0 instead of dividing by zero.
    EXPECT_EQ(ZtdDivTime(&two_hours, &half_hour), 4);
    EXPECT_EQ(ZtdDivTime(&two_hours, &zero), 0);
    EXPECT_EQ(ZtdDivTime(&zero, &half_hour), 0);
}

// As the cases show, step ±1 moves a day, ±2 a week, ±3 a month and ±4 a year; month and year
// steps clamp to the target month's last day (31 January + month is 28 February). With flag 1, day
// 0 is a stop before day 1, so stepping off a month's edge lands on day 0 first.
TEST(ZtdStepping, ResolveDay) {
    struct {
        ZtdDatim date;
        int step, flag;
        int y, mo, d;
    } cases[] = {
        {D(2000, 2, 1), -1, 0, 2000, 1, 29}, {D(1997, 2, 1), -1, 0, 1997, 1, 28},
        {D(1997, 2, 3), -2, 0, 1997, 1, 24}, {D(1997, 0, 31), 1, 0, 1997, 1, 1},
        {D(1997, 0, 28), 2, 0, 1997, 1, 4},  {D(1997, 0, 31), 3, 0, 1997, 1, 28},
        {D(2000, 1, 29), 4, 0, 2001, 1, 28}, {D(2000, 0, 15), -3, 0, 1999, 11, 15},
        {D(2026, 11, 31), 1, 0, 2027, 0, 1}, {D(2027, 0, 1), -1, 0, 2026, 11, 31},
        {D(1997, 0, 31), 1, 1, 1997, 1, 0},  {D(1997, 2, 1), -1, 1, 1997, 2, 0},
        {D(1997, 2, 0), -1, 1, 1997, 1, 28}, {D(1997, 1, 0), 1, 1, 1997, 1, 1},
    };
    for (auto& c : cases) {
        ZtdDatim d = c.date;
        EXPECT_EQ(ZtdResolveDay(&d, c.step, c.flag, nullptr), 0);
        SCOPED_TRACE(testing::Message() << c.date.year << "/" << int(c.date.month) << "/"
                                        << int(c.date.day) << " step " << c.step);
        EXPECT_DATE(d, c.y, c.mo, c.d);
        EXPECT_EQ(d.weekday, ZtdWeekDay(&d));
    }
    ZtdDatim same = D(2026, 4, 4);
    // Step 5 is no step the routine acts on: it returns 0 and leaves the date as it was.
    EXPECT_EQ(ZtdResolveDay(&same, 5, 0, nullptr), 0);
    EXPECT_DATE(same, 2026, 4, 4);

    // bounds holds the lowest and highest allowed dates; a step that would leave them returns 1
    // and leaves the date unchanged.
    ZtdDatim bounds[2] = {D(2026, 0, 1), D(2026, 11, 31)};
    ZtdDatim d = D(2026, 11, 31);
    EXPECT_EQ(ZtdResolveDay(&d, 1, 0, bounds), 1);
    EXPECT_DATE(d, 2026, 11, 31);
    d = D(2026, 0, 1);
    EXPECT_EQ(ZtdResolveDay(&d, -2, 0, bounds), 1);
    EXPECT_DATE(d, 2026, 0, 1);

    // Out-of-range input ends rather than loops.
    ZtdDatim odd = D(2026, 1, 200);
    ZtdResolveDay(&odd, -1, 0, nullptr);
    EXPECT_LE(odd.day, 28);
}

TEST(ZtdStepping, DayAndWeekStepsAgreeWithTheSecondsCount) {
    // Every day from 1970 to 2105: a step of a day or a week either way,
    // and adding an amount of days, land where the seconds count does.
    for (std::uint32_t day = 7; day < 49660; ++day) {
        ZtdDatim base;
        ZtdSecs2Date(day * 86400u, &base, nullptr);
        struct {
            int step;
            int days;
        } steps[] = {{1, 1}, {-1, -1}, {2, 7}, {-2, -7}};
        for (auto& s : steps) {
            ZtdDatim d = base, want;
            ASSERT_EQ(ZtdResolveDay(&d, s.step, 0, nullptr), 0);
            ZtdSecs2Date((day + s.days) * 86400u, &want, nullptr);
            ASSERT_EQ(ZtdCmpDate(&d, &want, ZTD_DATE), 0) << day << " step " << s.step;
            ASSERT_EQ(d.weekday, want.weekday) << day << " step " << s.step;
        }
        // day % 40 gives amounts of 0 to 39 days, which cross month and year ends at many points.
        ZtdDatim amount = D(0, 0, static_cast<int>(day % 40), 0, 0, 0), sum, want;
        ZtdAddDatim(&base, &amount, &sum, ZTD_DATE);
        ZtdSecs2Date((day + day % 40) * 86400u, &want, nullptr);
        ASSERT_EQ(ZtdCmpDate(&sum, &want, ZTD_DATE), 0) << day;
        ASSERT_EQ(sum.weekday, want.weekday) << day;
    }
}

// Judging by the cases, mode 2 moves forward at least one day, 3 moves back, and 1 goes back to
// the weekday or stays on it. Modes 4 and 5 do not leave the month: 4 stops at its last day and 5
// reaches day 0.
TEST(ZtdStepping, WeekdaySearch) {
    ZtdDatim thu = D(2026, 11, 10);  // Thursday 10 December 2026
    ASSERT_EQ(thu.weekday, 4);
    ZtdDatim out;
    struct {
        ZtdDatim base;
        int weekday, mode;
        int mo, d;
    } cases[] = {
        {thu, 1, 2, 11, 14},              // next Monday
        {thu, 1, 3, 11, 7},               // previous Monday
        {thu, 1, 1, 11, 7},               // back to Monday
        {thu, 4, 2, 11, 17},              // at least one step
        {D(2026, 11, 28), 0, 4, 11, 31},  // stops at the month's last day
        {D(2026, 11, 3), 0, 3, 11, 1},    // stops at day 1
        {D(2026, 11, 3), 0, 5, 11, 0},    // back past day 1: day 0
    };
    for (auto& c : cases) {
        ZtdDayOfWeek(&c.base, &out, c.weekday, c.mode, nullptr);
        EXPECT_EQ(out.month, c.mo) << "mode " << c.mode;
        EXPECT_EQ(out.day, c.d) << "mode " << c.mode;
    }
    // Going back from Thursday to Monday in mode 1 also returns 1.
    EXPECT_EQ(ZtdDayOfWeek(&thu, &out, 1, 1, nullptr), 1);
}

TEST(ZtdClock, LocalTimeAndGmt) {
    ZtdDatim now;
    // unixgtdat fills the struct with local time and returns the pointer it was given.
    EXPECT_EQ(unixgtdat(&now), &now);
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    EXPECT_EQ(now.year, tm.tm_year + 1900);
    EXPECT_EQ(now.reserved1, 0);
    std::uint32_t secs = 0;
    EXPECT_EQ(ZtdGetGMT(&secs, nullptr), &secs);
    // The expected value is the epoch seconds shifted by the local offset (tm_gmtoff); the
    // 5-second margin allows for the clock moving between the calls.
    long expect = static_cast<long>(t) + tm.tm_gmtoff;
    EXPECT_NEAR(static_cast<double>(secs), static_cast<double>(expect), 5.0);
}
