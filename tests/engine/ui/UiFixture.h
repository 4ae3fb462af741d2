#pragma once
// A fresh engine with a 1280 x 720 screen, and helpers that build UI trees by code.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/scene/Recorder.h"

namespace uitest {

class UiFixture : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Screen::ResetForTests();
        engine::Screen::SetResolution(1280, 720, false);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::Screen::ResetForTests();
    }

    // An overlay canvas with a raycaster (and an event system when asked).
    engine::GameObject* MakeCanvas(const std::string& name = "Canvas", bool withEventSystem = true) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->AddComponent<engine::Canvas>();
        go->AddComponent<engine::GraphicRaycaster>();
        if (withEventSystem && !engine::EventSystem::current())
            engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        return go;
    }

    // A child rectangle of size w x h centred at (x, y) in its parent's centre-anchored space.
    static engine::RectTransform* MakeRect(engine::GameObject* parent, const std::string& name, float x, float y,
                                           float w, float h) {
        engine::GameObject* go = engine::GameObject::Create(name, parent);
        engine::RectTransform* rt = engine::RectTransform::Of(go);
        rt->SetSizeDelta({w, h});
        rt->SetAnchoredPosition({x, y});
        return rt;
    }

    static engine::Image* MakeImage(engine::GameObject* parent, const std::string& name, float x, float y, float w,
                                    float h) {
        engine::RectTransform* rt = MakeRect(parent, name, x, y, w, h);
        return rt->GetGameObject()->AddComponent<engine::Image>();
    }
};

inline void ExpectNear(const engine::Vector2& a, const engine::Vector2& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}
inline void ExpectNear(const engine::Vector3& a, const engine::Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace uitest
