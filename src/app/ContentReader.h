#pragma once

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Math.h"

namespace app {

// A problem in a content file: the file, the field's path and what is wrong with it.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The values a number field accepts: from min (or above it, when minExcluded) up to max.
struct Range {
    double min;
    double max;
    bool minExcluded = false;

    // Greater than 0, up to max.
    static constexpr Range Positive(double max) { return {0, max, true}; }
    // From -limit to limit.
    static constexpr Range Within(double limit) { return {-limit, limit}; }
    bool Holds(double v) const { return (minExcluded ? v > min : v >= min) && v <= max; }
    std::string Describe() const;
};

// Reads typed fields out of a JSON object, naming the full field path in every error. Every
// number is checked against its range before it is converted, so no conversion can overflow.
class ContentReader {
public:
    ContentReader(const nlohmann::json& node, std::string file, std::string path)
        : node_(&node), file_(std::move(file)), path_(std::move(path)) {}

    bool Has(const std::string& key) const { return node_->is_object() && node_->contains(key); }
    ContentReader Child(const std::string& key) const;
    // The items of a list field (none when the field is absent); each must be an object.
    std::vector<ContentReader> Array(const std::string& key) const;
    // Keys of an object field, in file order.
    std::vector<std::string> Keys(const std::string& key) const;

    std::string String(const std::string& key) const;
    std::string String(const std::string& key, const std::string& fallback) const;
    float Float(const std::string& key, Range range) const;
    float Float(const std::string& key, float fallback, Range range) const;
    int Int(const std::string& key, int fallback, int min, int max) const;
    bool Bool(const std::string& key, bool fallback) const;
    engine::Color Color(const std::string& key) const;
    engine::Color Color(const std::string& key, engine::Color fallback) const;
    engine::Vector2 Vec2(const std::string& key, engine::Vector2 fallback, Range range) const;
    engine::Vector3 Vec3(const std::string& key, engine::Vector3 fallback, Range range) const;
    // A text field naming one of choices: the value that name stands for.
    template <typename T>
    T Choice(const std::string& key,
             std::initializer_list<std::pair<const char*, T>> choices) const {
        const std::string name = String(key);
        std::string names;
        for (const auto& [choice, value] : choices) {
            if (name == choice) return value;
            names += (names.empty() ? "" : ", ") + std::string(choice);
        }
        Fail(key, "must be one of " + names + ", not \"" + name + "\"");
    }
    template <typename T>
    T Choice(const std::string& key, std::initializer_list<std::pair<const char*, T>> choices,
             T fallback) const {
        return Has(key) ? Choice(key, choices) : fallback;
    }

    // Fails naming this node's path.
    [[noreturn]] void Fail(const std::string& key, const std::string& problem) const;
    std::string PathOf(const std::string& key) const;
    const nlohmann::json& Node() const { return *node_; }
    const std::string& File() const { return file_; }
    // value, found under key, as a number within range.
    float Number(const std::string& key, const nlohmann::json& value, Range range) const;

private:
    const nlohmann::json& Field(const std::string& key) const;

    const nlohmann::json* node_;
    std::string file_;
    std::string path_;
};

// "#RRGGBB" or "#RRGGBBAA"; nullopt for anything else.
std::optional<engine::Color> ParseHexColor(const std::string& text);

}  // namespace app
