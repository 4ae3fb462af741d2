/*
 * Records lifecycle callbacks as strings of the form "tag.Callback" in one process-wide log, which
 * tests compare with an expected order. A recorder notes a callback before it runs the matching
 * hook, so whatever the hook triggers appears later in the log. The fixture empties that log and
 * resets the engine singleton around each test, and collects engine messages separately in its own
 * list. A derived fixture that overrides set-up or tear-down has to call the base version.
 */
#pragma once
// A behaviour that writes every lifecycle callback into a shared log, and a fixture that starts
// each test from a fresh engine and collects engine errors.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace enginetest {

inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class Recorder : public engine::Behaviour {
public:
    explicit Recorder(std::string tag = "R") : m_Tag(std::move(tag)) {}

    void Awake() override {
        Note("Awake");
        Run(onAwake);
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override {
        Note("Start");
        Run(onStart);
    }
    void Update() override {
        Note("Update");
        Run(onUpdate);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override {
        Note("OnDestroy");
        Run(onDestroy);
    }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause(true)" : "Pause(false)"); }
    void OnApplicationQuit() override { Note("Quit"); }

    std::function<void(Recorder&)> onAwake, onStart, onUpdate, onDestroy;

private:
    void Note(std::string_view what) { Log().push_back(m_Tag + "." + std::string(what)); }
    void Run(const std::function<void(Recorder&)>& f) {
        if (f) f(*this);
    }
    std::string m_Tag;
};

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        // The handler captures this, so TearDown has to replace it before the fixture goes away.
        engine::Engine::Instance().SetLogHandler([this](std::string_view m) { errors.emplace_back(m); });
        Log().clear();
    }
    void TearDown() override {
        // Reset first, so messages it causes still reach a live handler.
        engine::Engine::Instance().Reset();
        engine::Engine::Instance().SetLogHandler(nullptr);
        Log().clear();
    }
    static std::vector<std::string> TakeLog() {
        auto out = std::move(Log());
        // A moved-from vector has no specified content, so it is cleared explicitly.
        Log().clear();
        return out;
    }
    static void Step(float dt = 0.02f) { engine::Engine::Instance().Step(dt); }

    std::vector<std::string> errors;
};

}  // namespace enginetest
