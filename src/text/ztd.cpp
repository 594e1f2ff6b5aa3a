/*
 * Converts between broken-down ZtdDatim records and 32-bit seconds since 1 January 1970, and does
 * calendar arithmetic on records. Month lengths and days-before-month come from the two 24-entry
 * tables, whose upper half is chosen by ZtdIsLeapYear. ZtdSecs2Date and ZtdDate2Secs apply the
 * zone's offset, then a daylight-saving shift decided by month, day and hour. Arithmetic first
 * widens records to plain ints so fields may run out of range, then narrows them back. Every
 * function that changes a date recomputes the weekday through ZtdWeekDay, which builds on
 * ZtdFirstWeekdayOfYear and ZtdDayOfYear; ZtdDayOfWeek moves a date only through ZtdResolveDay.
 */
#include "text/ztd.h"

#include <ctime>

const std::uint16_t mdays[24] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31,
                                 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const std::uint16_t ydays[24] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334,
                                 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

namespace {

constexpr std::uint32_t kDay = 86400;

// Month indexes outside 0..11 are read as the nearest month so that no
// table lookup leaves the tables.
int month_index(int month) {
    return month < 0 ? 0 : (month > 11 ? 11 : month);
}

int month_len(int year, int month) {
    return mdays[(ZtdIsLeapYear(static_cast<unsigned>(year)) ? 12 : 0) + month_index(month)];
}

int days_before(int year, int month) {
    return ydays[(ZtdIsLeapYear(static_cast<unsigned>(year)) ? 12 : 0) + month_index(month)];
}

// C++ % keeps the sign of v, so the second +7 and %7 bring negatives into 0..6: -3 gives -3, then
// 4, then 4.
int mod7(long long v) {
    return static_cast<int>(((v % 7) + 7) % 7);
}

// (month, day) ordering inside a year.
int md_cmp(int m1, int d1, int m2, int d2) {
    if (m1 != m2) return m1 < m2 ? -1 : 1;
    if (d1 != d2) return d1 < d2 ? -1 : 1;
    return 0;
}

// Whether daylight saving applies when turning GMT into local time.
bool dst_for_local(const ZtdZone& z, int month, int day, int hour) {
    bool on_start = month == z.dst_start_month && day == z.dst_start_day;
    bool on_end = month == z.dst_end_month && day == z.dst_end_day;
    if (on_start) return hour >= 2;
    if (on_end) return hour == 0;
    return md_cmp(month, day, z.dst_start_month, z.dst_start_day) > 0 &&
           md_cmp(month, day, z.dst_end_month, z.dst_end_day) < 0;
}

// Whether daylight saving applies to a local date being turned into GMT.
bool dst_for_gmt(const ZtdZone& z, int month, int day, int hour) {
    bool on_start = month == z.dst_start_month && day == z.dst_start_day;
    bool on_end = month == z.dst_end_month && day == z.dst_end_day;
    if (on_start) return hour >= 2;
    if (on_end) return hour <= 1;
    return md_cmp(month, day, z.dst_start_month, z.dst_start_day) > 0 &&
           md_cmp(month, day, z.dst_end_month, z.dst_end_day) < 0;
}

// Stands in for a null zone pointer: offset 0 and dst_shift 0, so no saving is ever applied.
const ZtdZone kNoZone{};

// A record as plain integers, for arithmetic that may leave the ranges of
// the record's fields for a while.
struct Wide {
    // narrow casts each field without any range check, so callers must fold values into range
    // before narrowing.
    int year, month, day, hour, minute, second;
};
Wide widen(const ZtdDatim& d) {
    return {d.year, d.month, d.day, d.hour, d.minute, d.second};
}
void narrow(const Wide& w, ZtdDatim* d) {
    d->year = static_cast<std::uint16_t>(w.year);
    d->month = static_cast<std::uint8_t>(w.month);
    d->day = static_cast<std::uint8_t>(w.day);
    d->hour = static_cast<std::uint8_t>(w.hour);
    d->minute = static_cast<std::uint8_t>(w.minute);
    d->second = static_cast<std::uint8_t>(w.second);
}

void set_weekday(ZtdDatim* d) {
    d->weekday = static_cast<std::uint8_t>(ZtdWeekDay(d));
}

// Leap years from 1600 up to the year before `year`.
long long leaps_since_1600(int year) {
    if (year <= 1600) return 0;
    auto leaps = [](long long y) { return y / 4 - y / 100 + y / 400; };
    return leaps(year - 1) - leaps(1599);
}

// Counts minutes from 1600 with every year taken as 525600 minutes; leap days come in through
// leaps_since_1600. The day of the month is added whole, not less one. A year of 0 counts only the
// days before the month, the day and the time.
long long whole_minutes(const ZtdDatim& d) {
    long long n = d.year == 0 ? 0 : static_cast<long long>(d.year) - 1600;
    long long days = days_before(d.year, d.month) + leaps_since_1600(d.year) + d.day;
    return n * 525600 + days * 1440 + d.hour * 60LL + d.minute;
}

}  // namespace

// 1900 is not a leap year; 2000 is.
bool ZtdIsLeapYear(unsigned year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// y counts the years from 1601, cut to 16 bits. The formula gives 89 at 1970, so subtracting it
// makes 1970 answer 0. 1973 gives 93-3+0-89 = 1, counting 1972.
int ZtdLeapYearsSince1970(unsigned year) {
    auto y = static_cast<std::uint16_t>(year - 1601);
    return y / 4 - y / 100 + y / 400 - 89;
}

// Each year moves 1 January on by one weekday, and each leap year by two. A leap year's own leap
// day lies after 1 January, so it is taken back off. For 2000: 400+100+1-4-1+7 = 503, mod 7 = 6, a
// Saturday.
int ZtdFirstWeekdayOfYear(unsigned year) {
    long long y = static_cast<long long>(year) - 1600;
    return mod7(y + y / 4 + y / 400 - y / 100 - (ZtdIsLeapYear(year) ? 1 : 0) + 7);
}

ZtdDatim* ZtdGetLocalTime(ZtdDatim* date) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // localtime_r is POSIX; tm_mon and tm_wday already use the record's 0-based month and
    // Sunday-first weekday.
    localtime_r(&now, &tm);
    date->year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    date->month = static_cast<std::uint8_t>(tm.tm_mon);
    date->day = static_cast<std::uint8_t>(tm.tm_mday);
    date->weekday = static_cast<std::uint8_t>(tm.tm_wday);
    date->hour = static_cast<std::uint8_t>(tm.tm_hour);
    date->minute = static_cast<std::uint8_t>(tm.tm_min);
    // a leap second reads as 59
    date->second = static_cast<std::uint8_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
    date->reserved1 = 0;
    return date;
}

ZtdDatim* unixgtdat(ZtdDatim* date) {
    return ZtdGetLocalTime(date);
}

// The local clock is read as if it were local time, and ZtdDate2Secs then removes the zone's
// offset and shift.
std::uint32_t* ZtdGetGMT(std::uint32_t* secs, const ZtdZone* zone) {
    ZtdDatim now;
    ZtdGetLocalTime(&now);
    *secs = ZtdDate2Secs(&now, zone);
    return secs;
}

ZtdDatim* ZtdSecs2Date(std::uint32_t secs, ZtdDatim* out, const ZtdZone* zone) {
    const ZtdZone& z = zone ? *zone : kNoZone;
    // A negative offset wraps through unsigned arithmetic, which gives the same result as
    // subtraction modulo 2^32.
    std::uint32_t a = secs + static_cast<std::uint32_t>(z.offset);
    bool applied = false;
    for (;;) {
        std::uint32_t days = a / kDay;
        // The year is first estimated as if no year were leap. The remainder is then lowered by
        // the leap days before that year, stepping back a year whenever it would go negative. Day
        // 1095 gives 1973 with r = 0, below 1 leap day, so the year becomes 1972 with r = 365,
        // which is 31 December.
        int year = 1970 + static_cast<int>(days / 365);
        int r = static_cast<int>(days % 365);
        while (r < ZtdLeapYearsSince1970(static_cast<unsigned>(year))) {
            --year;
            r += 365;
        }
        r -= ZtdLeapYearsSince1970(static_cast<unsigned>(year));
        int month = 0;
        // month < 11 stops the walk at December, so a remainder too large for the year stays in
        // December.
        while (month < 11 && r >= month_len(year, month)) {
            r -= month_len(year, month);
            ++month;
        }
        std::uint32_t sod = a % kDay;
        out->year = static_cast<std::uint16_t>(year);
        out->month = static_cast<std::uint8_t>(month);
        out->day = static_cast<std::uint8_t>(r + 1);
        out->hour = static_cast<std::uint8_t>(sod / 3600);
        out->minute = static_cast<std::uint8_t>(sod / 60 % 60);
        out->second = static_cast<std::uint8_t>(sod % 60);
        // The test uses the unshifted date; once the shift is added the date is recomputed.
        // applied makes sure the shift is added at most once.
        if (!applied && z.dst_shift != 0 && dst_for_local(z, month, r + 1, out->hour)) {
            a += static_cast<std::uint32_t>(z.dst_shift);
            applied = true;
            continue;
        }
        break;
    }
    set_weekday(out);
    return out;
}

std::uint32_t ZtdDate2Secs(const ZtdDatim* date, const ZtdZone* zone) {
    const ZtdZone& z = zone ? *zone : kNoZone;
    Wide w = widen(*date);
    // Months past December count into the years rather than off the tables.
    if (w.year != 0 && w.month > 11) {
        w.year += w.month / 12;
        w.month %= 12;
    }
    // Any later input is clamped to ZTD_LATEST_SECS, the last value that fits.
    static constexpr Wide kLatest{2106, 1, 6, 11, 0, 0};
    auto later = [](const Wide& a, const Wide& b) {
        const int fa[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
        const int fb[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
        for (int i = 0; i < 6; ++i)
            if (fa[i] != fb[i]) return fa[i] > fb[i];
        return false;
    };
    if (later(w, kLatest)) w = kLatest;
    long long days = 0;
    // With year 0 only the time of day counts, so 01:00:00 gives 3600 less the offset.
    if (w.year != 0) {
        days = (w.year - 1970) * 365LL + ZtdLeapYearsSince1970(static_cast<unsigned>(w.year)) +
               days_before(w.year, w.month) + w.day - 1;
    }
    // 12:00 on 1 January 1970 with an offset of 3600 gives 43200-3600 = 39600. A result below 0
    // wraps when cast to 32 bits.
    long long s = ((days * 24 + w.hour) * 60 + w.minute) * 60 + w.second - z.offset;
    if (z.dst_shift != 0 && dst_for_gmt(z, w.month, w.day, w.hour)) s -= z.dst_shift;
    return static_cast<std::uint32_t>(s);
}

// The day count is cut to 8 bits; 90061 gives day 1, 01:01:01.
ZtdDatim* ZtdSecs2Time(std::uint32_t secs, ZtdDatim* out) {
    out->day = static_cast<std::uint8_t>(secs / kDay);
    std::uint32_t sod = secs % kDay;
    out->hour = static_cast<std::uint8_t>(sod / 3600);
    out->minute = static_cast<std::uint8_t>(sod / 60 % 60);
    out->second = static_cast<std::uint8_t>(sod % 60);
    return out;
}

// Any part other than ZTD_DATE and ZTD_TIME compares all six fields; weekday and the reserved
// bytes are never compared.
int ZtdCmpDate(const ZtdDatim* a, const ZtdDatim* b, int part) {
    const int fa[] = {a->year, a->month, a->day, a->hour, a->minute, a->second};
    const int fb[] = {b->year, b->month, b->day, b->hour, b->minute, b->second};
    int from = part == ZTD_TIME ? 3 : 0;
    int to = part == ZTD_DATE ? 3 : 6;
    for (int i = from; i < to; ++i)
        if (fa[i] != fb[i]) return fa[i] < fb[i] ? -1 : 1;
    return 0;
}

// Any other part copies the whole record, reserved bytes included.
ZtdDatim* ZtdCopyDatim(const ZtdDatim* src, ZtdDatim* dst, int part) {
    if (part == ZTD_DATE) {
        dst->year = src->year;
        dst->month = src->month;
        dst->day = src->day;
        dst->weekday = src->weekday;
    } else if (part == ZTD_TIME) {
        dst->hour = src->hour;
        dst->minute = src->minute;
        dst->second = src->second;
    } else {
        *dst = *src;
    }
    return dst;
}

int ZtdWeekDay(const ZtdDatim* date) {
    // ZtdDayOfYear is 1-based, hence the -1: 1 January 2000 gives 6+1-1 = 6.
    return mod7(ZtdFirstWeekdayOfYear(date->year) + ZtdDayOfYear(date) - 1);
}

int ZtdDayOfYear(const ZtdDatim* date) {
    return days_before(date->year, date->month) + date->day;
}

int ZtdFirstOfMonth(const ZtdDatim* date) {
    ZtdDatim first = *date;
    first.day = 1;
    return ZtdWeekDay(&first);
}

int ZtdLastDayofMonth(const ZtdDatim* date) {
    return month_len(date->year, date->month);
}

// The time carries seconds into minutes into hours. For ZTD_TIME the hour never carries into the
// day; it is capped at 23:59:59 instead. The date adds day, month and year separately, then folds
// months into years and surplus days into the next month. 31 January 2000 plus one month is 31
// February, which becomes 2 March.
ZtdDatim* ZtdAddDatim(const ZtdDatim* base, const ZtdDatim* amount, ZtdDatim* result, int part) {
    ZtdDatim start = *base;  // base and result may be the same record
    Wide r = widen(start);
    Wide a = widen(*amount);
    if (part == ZTD_ALL || part == ZTD_TIME) {
        int s = r.second + a.second;
        r.minute += s / 60;
        r.second = s % 60;
        int m = r.minute + a.minute;
        r.hour += m / 60;
        r.minute = m % 60;
        int h = r.hour + a.hour;
        if (part == ZTD_TIME) {
            if (h > 23) {
                h = 23;
                r.minute = 59;
                r.second = 59;
            }
            r.hour = h;
        } else {
            r.day += h / 24;
            r.hour = h % 24;
        }
    }
    if (part == ZTD_ALL || part == ZTD_DATE) {
        r.day += a.day;
        r.month += a.month;
        r.year += a.year;
        for (;;) {
            if (r.month > 11) {
                r.month -= 12;
                r.year += 1;
                continue;
            }
            int len = month_len(r.year, r.month);
            if (r.day > len) {
                r.day -= len;
                r.month += 1;
                continue;
            }
            break;
        }
    }
    *result = start;
    narrow(r, result);
    if (part != ZTD_TIME) set_weekday(result);
    return result;
}

// lo and hi are ordered by the chosen part, then subtracted field by field with borrows. Seconds
// are not folded, only minutes and hours. 10 March 2000 less 20 February 2000 by date gives day
// -10; February's 29 days are borrowed, giving day 19, month 0, year 0. Equal records answer 0.
int ZtdSubDatim(const ZtdDatim* a, const ZtdDatim* b, ZtdDatim* diff, int part) {
    int cmp = ZtdCmpDate(a, b, part);
    bool a_earlier = cmp < 0;
    ZtdDatim lo = a_earlier ? *a : *b;
    ZtdDatim hi = a_earlier ? *b : *a;
    auto normalise = [](ZtdDatim& d) {
        Wide w = widen(d);
        w.hour += w.minute / 60;
        w.minute %= 60;
        w.day += w.hour / 24;
        w.hour %= 24;
        narrow(w, &d);
    };
    normalise(lo);
    normalise(hi);
    Wide e = widen(lo);
    Wide d = widen(hi);
    int borrow = 0;
    if (part != ZTD_DATE) {
        d.second -= e.second;
        if (d.second < 0) d.second += 60, borrow = 1;
        d.minute -= e.minute + borrow;
        borrow = 0;
        if (d.minute < 0) d.minute += 60, borrow = 1;
        d.hour -= e.hour + borrow;
        borrow = 0;
        if (d.hour < 0) d.hour += 24, borrow = 1;
        if (part == ZTD_TIME) {
            // only the time is subtracted; a borrowed hour comes off the day
            if (borrow && d.day > 0) d.day -= 1;
            borrow = 0;
        }
    }
    if (part != ZTD_TIME) {
        d.day -= e.day + borrow;
        borrow = 0;
        // A borrowed month brings the length of the month before the
        // current one; borrow again while the day is still below zero.
        int m = d.month;
        while (d.day < 0) {
            m = m == 0 ? 11 : m - 1;
            d.day += month_len(d.year, m);
            ++borrow;
        }
        d.month -= e.month + borrow;
        borrow = 0;
        while (d.month < 0) d.month += 12, ++borrow;
        d.year -= e.year + borrow;
        // Year is floored at 0 so the 16-bit field cannot wrap.
        if (d.year < 0) d.year = 0;
    }
    *diff = hi;
    narrow(d, diff);
    set_weekday(diff);
    return a_earlier ? 1 : 0;
}

// Either count being zero answers 0, which also avoids a division by zero. A duration of 2 hours
// (year 0) divided by 30 minutes gives 120/30 = 4.
std::uint16_t ZtdDivTime(const ZtdDatim* a, const ZtdDatim* b) {
    long long ma = whole_minutes(*a);
    long long mb = whole_minutes(*b);
    if (ma == 0 || mb == 0) return 0;
    return static_cast<std::uint16_t>(ma / mb);
}

// After the step, each pass fixes one thing: the month range, then a day too low, then a day too
// long. A day too low moves to the previous month with day 32, which the length rule then
// resolves. One day back from 1 March 2001 gives day 0, then February 32, then 28+1-1 = 28
// February. month_flag allows day 0 to stand. Month and year steps clamp the day to the month's
// length.
int ZtdResolveDay(ZtdDatim* date, int step, int month_flag, const ZtdDatim* bounds) {
    int kind = step < 0 ? -step : step;
    if (kind < ZTD_STEP_DAY || kind > ZTD_STEP_YEAR) return 0;
    bool back = step < 0;
    int dir = back ? -1 : 1;
    Wide w = widen(*date);
    int before = w.day;
    int span = kind == ZTD_STEP_WEEK ? 7 : 1;
    switch (kind) {
        case ZTD_STEP_DAY:
            w.day += dir;
            break;
        case ZTD_STEP_WEEK:
            w.day += 7 * dir;
            break;
        case ZTD_STEP_MONTH:
            w.month += dir;
            break;
        default:
            w.year += dir;
            break;
    }
    // A pass that changes nothing ends the normalising.  Out-of-range input
    // could keep it going, so it is bounded and then clamped into the month.
    for (int pass = 0; pass < 64; ++pass) {
        bool changed = false;
        if (w.month < 0) {
            w.year -= 1;
            w.month += 12;
            changed = true;
        } else if (w.month > 11) {
            w.year += 1;
            w.month -= 12;
            changed = true;
        }
        if (!changed && (month_flag ? w.day < 0 : w.day <= 0)) {
            w.month -= 1;
            w.day = 32;
            changed = true;
        }
        if (!changed && w.month >= 0 && w.month <= 11) {
            int len = month_len(w.year, w.month);
            if (w.day > len) {
                if (kind == ZTD_STEP_MONTH || kind == ZTD_STEP_YEAR) {
                    w.day = len;
                } else if (back) {
                    w.day = len + before - (month_flag ? span - 1 : span);
                    if (w.day > len) w.day = len;
                } else {
                    // Forward, the surplus spills into the next month: 31 January plus one day is
                    // day 32, which becomes 1 February.
                    w.day -= len + (month_flag ? 1 : 0);
                    w.month += 1;
                }
                changed = true;
            }
        }
        if (!changed) break;
    }
    if (w.month < 0 || w.month > 11) {
        w.year += w.month < 0 ? -1 : 1;
        w.month = w.month < 0 ? 11 : 0;
    }
    if (w.day < 0) w.day = month_flag ? 0 : 1;
    if (w.day > month_len(w.year, w.month)) w.day = month_len(w.year, w.month);
    narrow(w, date);
    set_weekday(date);
    if (!bounds) return 0;
    // Only the bound in the direction of travel is checked.
    if (!back && ZtdCmpDate(date, &bounds[1], ZTD_ALL) > 0) {
        *date = bounds[1];
        return 1;
    }
    if (back && ZtdCmpDate(date, &bounds[0], ZTD_ALL) < 0) {
        *date = bounds[0];
        return 1;
    }
    return 0;
}

// Mode 1 steps back while the wanted weekday is earlier than the current one, stopping at day 1,
// and answers the requested weekday. Modes 2 and 3 step forward or back at least once until the
// weekday matches or day 1 is reached. Modes 4 and 5 stop instead at the month's last day or at
// day 0, which month_flag 1 allows. Any other mode leaves out as a copy of base.
int ZtdDayOfWeek(const ZtdDatim* base, ZtdDatim* out, int weekday, int mode,
                 const ZtdDatim* bounds) {
    *out = *base;
    // A step that was clamped to the bounds makes no more progress: the
    // search ends there.
    auto step = [&](int dir) { return ZtdResolveDay(out, dir, 1, bounds) != 0; };
    switch (mode) {
        case 1:
            while (weekday < out->weekday && out->day > 1)
                if (step(-1)) break;
            return weekday;
        case 2:
        case 3: {
            int dir = mode == 2 ? 1 : -1;
            do {
                if (step(dir)) break;
            } while (out->weekday != weekday && out->day > 1);
            return out->weekday;
        }
        case 4:
        case 5: {
            int dir = mode == 4 ? 1 : -1;
            do {
                if (step(dir)) break;
            } while (out->weekday != weekday && out->day != ZtdLastDayofMonth(out) &&
                     out->day != 0);
            return out->weekday;
        }
        default:
            return out->weekday;
    }
}
