#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/services/Log.h"
#include "engine/services/Prefs.h"
#include "platform/desktop/SqlitePrefs.h"

namespace {

namespace fs = std::filesystem;

// A store on a fresh directory under the system temp folder, removed afterwards. Write figures
// depend on that folder's file system: every Set waits for an fsync.
class TempStore {
public:
    TempStore() {
        std::string pattern = (fs::temp_directory_path() / "rollpaint-prefs-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        dir_ = pattern;
        std::string error;
        store_ = engine::SqlitePrefs::Open(dir_, &error);
    }
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;
    ~TempStore() {
        store_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    engine::SqlitePrefs* get() const { return store_.get(); }

private:
    fs::path dir_;
    std::unique_ptr<engine::SqlitePrefs> store_;
};

void BM_SqliteGetIntPresent(benchmark::State& state) {
    TempStore temp;
    if (!temp.get()) return state.SkipWithError("could not open a store");
    temp.get()->SetInt("Level", 12);
    for (auto _ : state) benchmark::DoNotOptimize(temp.get()->GetInt("Level"));
}
BENCHMARK(BM_SqliteGetIntPresent);

void BM_SqliteGetIntAbsent(benchmark::State& state) {
    TempStore temp;
    if (!temp.get()) return state.SkipWithError("could not open a store");
    temp.get()->SetInt("Level", 12);
    for (auto _ : state) benchmark::DoNotOptimize(temp.get()->GetInt("Missing"));
}
BENCHMARK(BM_SqliteGetIntAbsent);

// A failed write returns early and would pass for a fast one.
void FailIfLogged(benchmark::State& state) {
    if (!engine::Log::Errors().empty()) state.SkipWithError(engine::Log::Errors().front().c_str());
}

void BM_SqliteSetInt(benchmark::State& state) {
    TempStore temp;
    if (!temp.get()) return state.SkipWithError("could not open a store");
    std::int32_t value = 0;
    for (auto _ : state) temp.get()->SetInt("Level", ++value);
    FailIfLogged(state);
}
BENCHMARK(BM_SqliteSetInt)->UseRealTime();

void BM_SqliteSetText(benchmark::State& state) {
    TempStore temp;
    if (!temp.get()) return state.SkipWithError("could not open a store");
    // SQLite skips rewriting a row whose bytes are unchanged, so the text changes every time.
    std::string text = "Sunset skin, level 42, 3 stars #0";
    char& last = text.back();
    for (auto _ : state) {
        last = static_cast<char>('0' + (last - '0' + 1) % 10);
        temp.get()->SetText("LastSkin", text);
    }
    FailIfLogged(state);
}
BENCHMARK(BM_SqliteSetText)->UseRealTime();

void BM_MemoryGetIntPresent(benchmark::State& state) {
    engine::MemoryPrefs prefs;
    prefs.SetInt("Level", 12);
    for (auto _ : state) benchmark::DoNotOptimize(prefs.GetInt("Level"));
}
BENCHMARK(BM_MemoryGetIntPresent);

}  // namespace
