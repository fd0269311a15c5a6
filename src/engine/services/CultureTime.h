#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/Device.h"

namespace engine {

// The culture's general date and time text: en-US "M/d/yyyy h:mm:ss tt" ("1/5/2027 12:03:09 AM"),
// ru-RU "dd.MM.yyyy HH:mm:ss" ("05.01.2027 00:03:09"). Years are written with at least four digits;
// only years 1..9999 read back.
std::string FormatGeneral(const LocalDateTime& value, Culture culture);

// Reads exactly the text FormatGeneral writes for culture, with a valid calendar date and time.
// en-US also takes U+00A0 or U+202F before the AM/PM marker, and the marker in any letter case.
std::optional<LocalDateTime> ParseGeneral(std::string_view text, Culture culture);

// to - from in seconds, both taken as naive wall-clock readings: no time zone is applied, so a zone
// or daylight-saving change between the readings shifts the result by the offset change.
std::int64_t SecondsBetween(const LocalDateTime& from, const LocalDateTime& to);

// value moved by seconds (either sign) on the naive civil time line; fields out of range in value
// are carried into the result.
LocalDateTime AddSeconds(const LocalDateTime& value, std::int64_t seconds);

// The local wall-clock reading of an instant; the 1970-01-01 default when it cannot be converted.
LocalDateTime FromTimeT(std::time_t instant);

}  // namespace engine
