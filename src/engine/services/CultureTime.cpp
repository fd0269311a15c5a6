/*
 * Writes, reads and does arithmetic on wall-clock readings that carry no time zone. The arithmetic
 * turns a reading into seconds from 1970-01-01 through a day count and back, so a difference is a
 * plain subtraction and an addition carries across months and years. Parsing consumes the text
 * left to right through a Reader, after which ParseGeneral checks that nothing is left over and
 * that the fields form a real date. The local time zone enters only in FromTimeT.
 */
#include "engine/services/CultureTime.h"

#include <array>
#include <cstddef>
#include <cstdio>

namespace engine {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays[static_cast<std::size_t>(month - 1)];
}

// Rounds towards negative infinity where plain division rounds towards zero: -1 over 86400 gives
// -1, so the second before 1970 falls on the previous day.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1970-01-01 in the proleptic Gregorian calendar; month is first brought into 1..12 so
// that AddSeconds can carry out-of-range fields.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    // The year must be carried before month is overwritten, as both use the original month: month
    // 14 of 2026 becomes February 2027, and month 0 becomes December of the year before.
    year += FloorDiv(month - 1, 12);
    month = month - 12 * FloorDiv(month - 1, 12);
    // Years are counted from March, which puts the leap day last, where it shifts no other month.
    year -= month <= 2 ? 1 : 0;
    // The calendar repeats every 400 years, or 146097 days; FloorDiv keeps yoe within 0..399 for
    // negative years too.
    const std::int64_t era = FloorDiv(year, 400);
    const std::int64_t yoe = year - era * 400;
    // With March as 0, (153 * m + 2) / 5 is the number of days before month m: 0 for March, 31 for
    // April, 61 for May.
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant makes 1970-01-01 day 0: era 4 and doe 135080 give 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil. It sets only year, month and day and leaves the time fields alone.
void CivilFromDays(std::int64_t days, LocalDateTime& out) {
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t doe = days - era * 146097;
    // Takes out the leap days before dividing by 365. On the era's last day, doe 146096, this
    // gives 145999 / 365 = 399; without the corrections it would give 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    // mp counts from March, so 10 and 11 are January and February, which belong to the next
    // calendar year; the year line below adds that 1.
    const std::int64_t month = mp + (mp < 10 ? 3 : -9);
    out.year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    out.month = static_cast<int>(month);
    out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
}

std::int64_t ToSeconds(const LocalDateTime& v) {
    // Fields are not range-checked: hour 25 simply adds 25 hours. Widening to 64 bits before
    // multiplying keeps large fields from overflowing int.
    return DaysFromCivil(v.year, v.month, v.day) * kSecondsPerDay +
           static_cast<std::int64_t>(v.hour) * 3600 + static_cast<std::int64_t>(v.minute) * 60 +
           v.second;
}

// A left-to-right reader over the text; every step fails the parse when the text does not match.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }

    bool Literal(std::string_view s) {
        // substr shortens near the end of the text, so a cut-off literal just compares unequal. A
        // failure leaves pos_ where it was, which lets ParseEnUs try several spaces in turn.
        if (text_.substr(pos_, s.size()) != s) return false;
        pos_ += s.size();
        return true;
    }

    // Exactly count digits.
    bool Fixed(int count, int& out) {
        out = 0;
        for (int i = 0; i < count; ++i) {
            if (pos_ == text_.size() || !IsDigit(text_[pos_])) return false;
            out = out * 10 + (text_[pos_++] - '0');
        }
        return true;
    }

    // One or two digits without a leading zero, as "M", "d" and "h" are written.
    bool Short(int& out) {
        if (pos_ == text_.size() || !IsDigit(text_[pos_]) || text_[pos_] == '0') return false;
        // Takes at most two digits: of "123" the 3 is left, and the literal that follows then
        // fails.
        out = text_[pos_++] - '0';
        if (pos_ < text_.size() && IsDigit(text_[pos_])) out = out * 10 + (text_[pos_++] - '0');
        return true;
    }

    // The AM/PM marker in any letter case; pm is set for PM.
    bool Meridiem(bool& pm) {
        // pos_ never passes the end, so the subtraction cannot wrap; the check covers both
        // characters read below.
        if (text_.size() - pos_ < 2) return false;
        const char first = Lower(text_[pos_]);
        if ((first != 'a' && first != 'p') || Lower(text_[pos_ + 1]) != 'm') return false;
        pm = first == 'p';
        pos_ += 2;
        return true;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static char Lower(char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

bool IsValid(const LocalDateTime& v) {
    // The month test must come before DaysInMonth, which indexes its table by month.
    return v.year >= 1 && v.year <= 9999 && v.month >= 1 && v.month <= 12 && v.day >= 1 &&
           v.day <= DaysInMonth(v.year, v.month) && v.hour >= 0 && v.hour <= 23 && v.minute >= 0 &&
           v.minute <= 59 && v.second >= 0 && v.second <= 59;
}

std::optional<LocalDateTime> ParseEnUs(Reader& r) {
    LocalDateTime v;
    int hour12 = 0;
    bool pm = false;
    if (!r.Short(v.month) || !r.Literal("/") || !r.Short(v.day) || !r.Literal("/") ||
        !r.Fixed(4, v.year) || !r.Literal(" ") || !r.Short(hour12) || !r.Literal(":") ||
        !r.Fixed(2, v.minute) || !r.Literal(":") || !r.Fixed(2, v.second)) {
        return std::nullopt;
    }
    // Some runtimes write a no-break or narrow no-break space before the marker.
    if (!r.Literal(" ") && !r.Literal("\u00A0") && !r.Literal("\u202F")) return std::nullopt;
    if (!r.Meridiem(pm) || hour12 > 12) return std::nullopt;
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15. Short has already refused an hour of 0.
    v.hour = hour12 % 12 + (pm ? 12 : 0);
    return v;
}

std::optional<LocalDateTime> ParseRuRu(Reader& r) {
    LocalDateTime v;
    // Fixed widths make "5.01.2027 00:03:09" fail; ranges are left to IsValid.
    if (!r.Fixed(2, v.day) || !r.Literal(".") || !r.Fixed(2, v.month) || !r.Literal(".") ||
        !r.Fixed(4, v.year) || !r.Literal(" ") || !r.Fixed(2, v.hour) || !r.Literal(":") ||
        !r.Fixed(2, v.minute) || !r.Literal(":") || !r.Fixed(2, v.second)) {
        return std::nullopt;
    }
    return v;
}

}  // namespace

std::string FormatGeneral(const LocalDateTime& value, Culture culture) {
    // Wide enough for any int fields, so out-of-range values never truncate.
    std::array<char, 96> buffer{};
    if (culture == Culture::RuRU) {
        std::snprintf(buffer.data(), buffer.size(), "%02d.%02d.%04d %02d:%02d:%02d", value.day,
                      value.month, value.year, value.hour, value.minute, value.second);
    } else {
        // Hours 0 and 12 are both written as 12, and 13 as 1.
        const int hour12 = value.hour % 12 == 0 ? 12 : value.hour % 12;
        std::snprintf(buffer.data(), buffer.size(), "%d/%d/%04d %d:%02d:%02d %s", value.month,
                      value.day, value.year, hour12, value.minute, value.second,
                      value.hour < 12 ? "AM" : "PM");
    }
    return buffer.data();
}

std::optional<LocalDateTime> ParseGeneral(std::string_view text, Culture culture) {
    Reader reader(text);
    std::optional<LocalDateTime> value =
        culture == Culture::RuRU ? ParseRuRu(reader) : ParseEnUs(reader);
    // A matching start is not enough: trailing text is refused, and so is 2/30/2027, which has the
    // right form but is no date.
    if (!value || !reader.AtEnd() || !IsValid(*value)) return std::nullopt;
    return value;
}

std::int64_t SecondsBetween(const LocalDateTime& from, const LocalDateTime& to) {
    return ToSeconds(to) - ToSeconds(from);
}

LocalDateTime AddSeconds(const LocalDateTime& value, std::int64_t seconds) {
    const std::int64_t total = ToSeconds(value) + seconds;
    // Flooring keeps rest within 0..86399 for negative totals as well: -1 gives day -1 and
    // 23:59:59.
    const std::int64_t days = FloorDiv(total, kSecondsPerDay);
    const std::int64_t rest = total - days * kSecondsPerDay;
    LocalDateTime out;
    CivilFromDays(days, out);
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest / 60 % 60);
    out.second = static_cast<int>(rest % 60);
    return out;
}

LocalDateTime FromTimeT(std::time_t instant) {
    std::tm tm{};
    if (localtime_r(&instant, &tm) == nullptr) return {};
    LocalDateTime v;
    // std::tm counts years from 1900 and months from 0.
    v.year = tm.tm_year + 1900;
    v.month = tm.tm_mon + 1;
    v.day = tm.tm_mday;
    v.hour = tm.tm_hour;
    v.minute = tm.tm_min;
    // A leap second reads as :59 so the value stays within the ranges the parser accepts.
    v.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    return v;
}

}  // namespace engine
