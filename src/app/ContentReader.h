#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace app {

// A problem in a content file: the file, the field's path and what is wrong with it.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads typed fields out of a JSON object, naming the full field path in every error.
class ContentReader {
public:
    ContentReader(const nlohmann::json& node, std::string file, std::string path)
        : node_(&node), file_(std::move(file)), path_(std::move(path)) {}

    bool Has(const std::string& key) const { return node_->is_object() && node_->contains(key); }
    ContentReader Child(const std::string& key) const;
    std::vector<ContentReader> Array(const std::string& key) const;
    // Keys of an object field, in file order.
    std::vector<std::string> Keys(const std::string& key) const;

    std::string String(const std::string& key) const;
    std::string String(const std::string& key, const std::string& fallback) const;
    double Number(const std::string& key) const;
    double Number(const std::string& key, double fallback) const;
    int Int(const std::string& key, int fallback) const;
    bool Bool(const std::string& key, bool fallback) const;
    engine::Color Color(const std::string& key) const;
    engine::Color Color(const std::string& key, engine::Color fallback) const;
    engine::Vector2 Vec2(const std::string& key, engine::Vector2 fallback) const;
    engine::Vector3 Vec3(const std::string& key, engine::Vector3 fallback) const;

    // Fails naming this node's path.
    [[noreturn]] void Fail(const std::string& key, const std::string& problem) const;
    std::string PathOf(const std::string& key) const;
    const nlohmann::json& Node() const { return *node_; }

private:
    const nlohmann::json& Field(const std::string& key) const;

    const nlohmann::json* node_;
    std::string file_;
    std::string path_;
};

// "#RRGGBB" or "#RRGGBBAA"; nullopt for anything else.
std::optional<engine::Color> ParseHexColor(const std::string& text);

}  // namespace app
