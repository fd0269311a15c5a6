/*
 * Turns parsed JSON objects into range-checked, typed values, and reports a bad field by throwing
 * through Fail with its dotted path. Required getters go through Field, which fails on a missing
 * key; the overloads with a fallback ask Has first and return the fallback unchecked when the key
 * is absent. Child and Array hand out readers for nested objects whose paths extend the parent's.
 * A reader only points at its JSON node, so the document must outlive every reader made from it.
 */
#include "app/ContentReader.h"

#include <cmath>
#include <cstdint>
#include <sstream>

namespace app {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string NumberText(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

// The wording has to match what Holds accepts: Positive(2) reads "greater than 0 and at most 2",
// Within(2) reads "from -2 to 2".
std::string Range::Describe() const {
    if (minExcluded) return "greater than " + NumberText(min) + " and at most " + NumberText(max);
    return "from " + NumberText(min) + " to " + NumberText(max);
}

// Each channel is two hex digits divided by 255: "#FF8000" gives 1, 128 / 255 = about 0.502, and
// 0. Six digits fill three channels and leave alpha at its preset 1.
std::optional<engine::Color> ParseHexColor(const std::string& text) {
    // The length check also keeps text[i + 1] in bounds: with 7 or 9 characters, the digits after
    // # pair up exactly.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    float channels[4] = {0, 0, 0, 1};
    for (std::size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        int hi = HexDigit(text[i]);
        int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return engine::Color{channels[0], channels[1], channels[2], channels[3]};
}

// An empty key means the reader's own node: path "a[2]" with key "b" gives "a[2].b", and with an
// empty key "a[2]". At the root the key stands alone.
std::string ContentReader::PathOf(const std::string& key) const {
    if (key.empty()) return path_;
    return path_.empty() ? key : path_ + "." + key;
}

void ContentReader::Fail(const std::string& key, const std::string& problem) const {
    throw ContentError(file_ + ": field '" + PathOf(key) + "': " + problem);
}

const nlohmann::json& ContentReader::Field(const std::string& key) const {
    if (!node_->is_object()) Fail("", "must be an object");
    auto it = node_->find(key);
    if (it == node_->end()) Fail(key, "is missing");
    return *it;
}

ContentReader ContentReader::Child(const std::string& key) const {
    const nlohmann::json& f = Field(key);
    if (!f.is_object()) Fail(key, "must be an object");
    return ContentReader(f, file_, PathOf(key));
}

std::vector<ContentReader> ContentReader::Array(const std::string& key) const {
    std::vector<ContentReader> items;
    if (!Has(key)) return items;
    const nlohmann::json& f = Field(key);
    if (!f.is_array()) Fail(key, "must be a list");
    for (std::size_t i = 0; i < f.size(); ++i) {
        items.emplace_back(f[i], file_, PathOf(key) + "[" + std::to_string(i) + "]");
        // The new reader reports the error, so the message names the item, such as "children[1]",
        // rather than the list.
        if (!f[i].is_object()) items.back().Fail("", "must be an object");
    }
    return items;
}

std::vector<std::string> ContentReader::Keys(const std::string& key) const {
    std::vector<std::string> keys;
    if (!Has(key)) return keys;
    const nlohmann::json& f = Field(key);
    if (!f.is_object()) Fail(key, "must be an object");
    for (auto it = f.begin(); it != f.end(); ++it) keys.push_back(it.key());
    return keys;
}

std::string ContentReader::String(const std::string& key) const {
    const nlohmann::json& f = Field(key);
    if (!f.is_string()) Fail(key, "must be text");
    return f.get<std::string>();
}

// A key present with null is not absent: it goes to the strict overload and fails there instead of
// giving the fallback.
std::string ContentReader::String(const std::string& key, const std::string& fallback) const {
    return Has(key) ? String(key) : fallback;
}

// The finite and range checks run on the double, before it is narrowed to float. key only labels
// the error, so the components of a vector can share it.
float ContentReader::Number(const std::string& key, const nlohmann::json& value,
                            Range range) const {
    if (!value.is_number()) Fail(key, "must be a number");
    double v = value.get<double>();
    if (!std::isfinite(v) || !range.Holds(v)) Fail(key, "must be a number " + range.Describe());
    return static_cast<float>(v);
}

float ContentReader::Float(const std::string& key, Range range) const {
    return Number(key, Field(key), range);
}

float ContentReader::Float(const std::string& key, float fallback, Range range) const {
    return Has(key) ? Float(key, range) : fallback;
}

int ContentReader::Int(const std::string& key, int fallback, int min, int max) const {
    if (!Has(key)) return fallback;
    const nlohmann::json& f = Field(key);
    // A number written as 2.0 is stored as floating point and refused here.
    if (!f.is_number_integer()) Fail(key, "must be a whole number");
    // Unsigned storage may hold values beyond any signed type; those are out of range too.
    bool fits =
        !f.is_number_unsigned() || f.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX);
    // fits is tested first because the signed conversions after it would wrap:
    // 18446744073709551615 would read as -1 and could pass a range that includes -1.
    if (!fits || f.get<std::int64_t>() < min || f.get<std::int64_t>() > max)
        Fail(key,
             "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    return static_cast<int>(f.get<std::int64_t>());
}

bool ContentReader::Bool(const std::string& key, bool fallback) const {
    if (!Has(key)) return fallback;
    const nlohmann::json& f = Field(key);
    if (!f.is_boolean()) Fail(key, "must be true or false");
    return f.get<bool>();
}

engine::Color ContentReader::Color(const std::string& key) const {
    const nlohmann::json& f = Field(key);
    if (!f.is_string()) Fail(key, "must be a colour like \"#RRGGBB\"");
    auto c = ParseHexColor(f.get<std::string>());
    if (!c)
        Fail(key, "must be a colour like \"#RRGGBB\" or \"#RRGGBBAA\", not \"" +
                      f.get<std::string>() + "\"");
    return *c;
}

engine::Color ContentReader::Color(const std::string& key, engine::Color fallback) const {
    return Has(key) ? Color(key) : fallback;
}

engine::Vector2 ContentReader::Vec2(const std::string& key, engine::Vector2 fallback,
                                    Range range) const {
    if (!Has(key)) return fallback;
    const nlohmann::json& f = Field(key);
    if (!f.is_array() || f.size() != 2) Fail(key, "must be [x, y]");
    return {Number(key, f[0], range), Number(key, f[1], range)};
}

engine::Vector3 ContentReader::Vec3(const std::string& key, engine::Vector3 fallback,
                                    Range range) const {
    if (!Has(key)) return fallback;
    const nlohmann::json& f = Field(key);
    if (!f.is_array() || f.size() != 3) Fail(key, "must be [x, y, z]");
    return {Number(key, f[0], range), Number(key, f[1], range), Number(key, f[2], range)};
}

}  // namespace app
