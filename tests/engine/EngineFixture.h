#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/HeadlessBackend.h"
#include "engine/core/Scene.h"
#include "engine/loop/Engine.h"
#include "engine/services/Log.h"

namespace enginetest {

// What the test components saw, in order, as "object:Hook" (or any text a test adds).
inline std::vector<std::string>& Seen() {
    static std::vector<std::string> seen;
    return seen;
}
inline void See(std::string what) { Seen().push_back(std::move(what)); }
// Everything seen so far, leaving the record empty.
inline std::vector<std::string> TakeSeen() { return std::exchange(Seen(), {}); }

// Records each lifecycle hook of its object. Awake runs inside AddComponent, before a test can
// set anything, so behaviour hangs only on the later hooks.
class Recorder : public engine::Component {
public:
    std::function<void(Recorder&)> onUpdate;
    bool recordUpdates = true;
    int updates = 0;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        if (recordUpdates) Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

private:
    void Note(const char* hook) { See(GetGameObject().name + ":" + hook); }
};

// A component with no behaviour of its own, to own routines.
class Host : public engine::Component {};

inline void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// A scene run by the real frame loop on the headless backend's 60 Hz stepped clock.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        Seen().clear();
        engine::Log::Clear();
    }
    ~EngineTest() override { Seen().clear(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step();
    }
    engine::Clock& Clock() { return scene.GetClock(); }

    engine::Scene scene;
    backends::HeadlessBackend backend;
    engine::Engine engine{scene, backend};
};

}  // namespace enginetest
