// Dates and times: a broken-down date record, conversions between it and
// seconds since 1 January 1970 (GMT) through an optional zone rule, and the
// calendar helpers built on them.
#pragma once

#include <cstdint>

// A broken-down date and time (10 bytes).  year 0 marks a time of day or a
// duration of hours, minutes and seconds.
struct ZtdDatim {
    std::uint16_t year = 0;    // full year (1997)
    std::uint8_t month = 0;    // 0 = January ... 11 = December
    std::uint8_t day = 0;      // 1 to 31
    std::uint8_t weekday = 0;  // 0 = Sunday ... 6 = Saturday
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t reserved1 = 0;  // 0 when read from the clock
    std::uint8_t reserved2 = 0;
};
static_assert(sizeof(ZtdDatim) == 10);

// A zone rule (16 bytes).  All zero: GMT without daylight saving.
struct ZtdZone {
    std::uint8_t dst_start_day = 0;
    std::uint8_t dst_start_month = 0;  // 0 to 11
    std::uint8_t dst_end_day = 0;
    std::uint8_t dst_end_month = 0;
    std::int32_t dst_shift = 0;  // seconds added while daylight saving applies
    std::int32_t offset = 0;     // local = GMT + offset, in seconds
    std::uint8_t unused[4] = {0, 0, 0, 0};
};
static_assert(sizeof(ZtdZone) == 16);

// Parts of a record that the comparing, copying and arithmetic functions
// work on.
inline constexpr int ZTD_ALL = 0;   // date and time
inline constexpr int ZTD_DATE = 1;  // year, month, day (and weekday)
inline constexpr int ZTD_TIME = 2;  // hour, minute, second

// Steps of ZtdResolveDay (negative: backwards).
inline constexpr int ZTD_STEP_DAY = 1;
inline constexpr int ZTD_STEP_WEEK = 2;
inline constexpr int ZTD_STEP_MONTH = 3;
inline constexpr int ZTD_STEP_YEAR = 4;

// The latest date that fits in 32-bit unsigned seconds:
// Saturday 6 February 2106, 11:00:00.
inline constexpr std::uint32_t ZTD_LATEST_SECS = 4294897200u;

// Days of each month: 12 for a common year, then 12 for a leap year.
extern const std::uint16_t mdays[24];
// Days before each month: common year, then leap year.
extern const std::uint16_t ydays[24];

bool ZtdIsLeapYear(unsigned year);
// Leap years from 1970 up to the year before `year` (16-bit arithmetic).
int ZtdLeapYearsSince1970(unsigned year);
// Weekday of 1 January of `year`.
int ZtdFirstWeekdayOfYear(unsigned year);

// Fill from the clock in local time; answers the record.
ZtdDatim* ZtdGetLocalTime(ZtdDatim* date);
ZtdDatim* unixgtdat(ZtdDatim* date);
// The local clock converted with the zone (none: all-zero zone).
std::uint32_t* ZtdGetGMT(std::uint32_t* secs, const ZtdZone* zone);

// Local date for GMT seconds; answers out.
ZtdDatim* ZtdSecs2Date(std::uint32_t secs, ZtdDatim* out, const ZtdZone* zone);
// GMT seconds for a local date.
std::uint32_t ZtdDate2Secs(const ZtdDatim* date, const ZtdZone* zone);
// Whole days into day, then hour, minute, second; other fields untouched.
ZtdDatim* ZtdSecs2Time(std::uint32_t secs, ZtdDatim* out);

int ZtdCmpDate(const ZtdDatim* a, const ZtdDatim* b, int part);
ZtdDatim* ZtdCopyDatim(const ZtdDatim* src, ZtdDatim* dst, int part);
int ZtdWeekDay(const ZtdDatim* date);
int ZtdDayOfYear(const ZtdDatim* date);
int ZtdFirstOfMonth(const ZtdDatim* date);
int ZtdLastDayofMonth(const ZtdDatim* date);

ZtdDatim* ZtdAddDatim(const ZtdDatim* base, const ZtdDatim* amount, ZtdDatim* result, int part);
// Answers 1 when a is earlier than b (compared by part), else 0.
int ZtdSubDatim(const ZtdDatim* a, const ZtdDatim* b, ZtdDatim* diff, int part);
// How many times b fits into a, in whole minutes, cut to 16 bits.
std::uint16_t ZtdDivTime(const ZtdDatim* a, const ZtdDatim* b);

// bounds: two records in a row, the earliest and the latest date allowed
// (none: no bounds).  Answers 1 when the date was clamped.
int ZtdResolveDay(ZtdDatim* date, int step, int month_flag, const ZtdDatim* bounds);
int ZtdDayOfWeek(const ZtdDatim* base, ZtdDatim* out, int weekday, int mode,
                 const ZtdDatim* bounds);
