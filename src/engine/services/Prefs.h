#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// A persistent key-value store with typed entries. Reads of an absent key, or of a key written with
// another type, give nullopt. Implementations never throw; failures go to the error log.
// A write is durable once the call has returned, unless HasPendingWrites says it is still waiting.
class Prefs {
public:
    virtual ~Prefs() = default;

    // The integer entry under key, if there is one.
    virtual std::optional<std::int32_t> GetInt(std::string_view key) = 0;
    // The float entry under key, if there is one.
    virtual std::optional<float> GetFloat(std::string_view key) = 0;
    // The text entry under key, if there is one.
    virtual std::optional<std::string> GetText(std::string_view key) = 0;
    // Whether any entry, of any type, is stored under key.
    virtual bool Has(std::string_view key) = 0;
    // Stores an entry, replacing whatever was under key.
    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetText(std::string_view key, std::string_view value) = 0;
    // Whether writes are waiting in memory because the store could not take them yet (another
    // program's lock, a full disk, a folder that cannot be written). Reads already see them.
    virtual bool HasPendingWrites() { return false; }
    // Tries once more to write what is waiting; never waits for a lock.
    virtual void RetryPendingWrites() {}
};

// In-memory store for tests and for runs that must leave nothing behind.
class MemoryPrefs final : public Prefs {
public:
    using Value = std::variant<std::int32_t, float, std::string>;
    // Marks a store standing in for a save file that could not be opened: what it holds never
    // reaches a disk, and HasPendingWrites says so.
    struct InPlaceOfDisk {};

    MemoryPrefs() = default;
    explicit MemoryPrefs(InPlaceOfDisk) : inPlaceOfDisk_(true) {}

    std::optional<std::int32_t> GetInt(std::string_view key) override;
    std::optional<float> GetFloat(std::string_view key) override;
    std::optional<std::string> GetText(std::string_view key) override;
    bool Has(std::string_view key) override;
    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetText(std::string_view key, std::string_view value) override;
    bool HasPendingWrites() override { return inPlaceOfDisk_ && !entries_.empty(); }

    // Every entry, for tests that inspect the raw store.
    const std::map<std::string, Value, std::less<>>& Entries() const { return entries_; }

private:
    template <typename T> std::optional<T> Get(std::string_view key) const;

    std::map<std::string, Value, std::less<>> entries_;
    bool inPlaceOfDisk_ = false;
};

}  // namespace engine
