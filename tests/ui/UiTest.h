#pragma once
// A headless engine for interface tests, with helpers to build canvases and to drive the pointer.
#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/content/Content.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace engine {
inline void PrintTo(const Rect& r, std::ostream* os) { *os << "[" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "]"; }
}  // namespace engine

namespace uitest {

using namespace engine;

inline std::unique_ptr<Engine> MakeEngine(int w = 1280, int h = 720) {
    EngineOptions o;
    o.width = w;
    o.height = h;
    auto e = std::make_unique<Engine>(o);
    std::string error;
    EXPECT_TRUE(e->Init(&error)) << error;
    return e;
}

/// An element with a RectTransform (placed by `anchor` and offsets) under `parent`.
inline GameObject* Element(Scene& s, GameObject* parent, const char* name, RectTransform::Anchor anchor, Vec2 pos,
                           Vec2 size) {
    GameObject* o = s.CreateObject(name, parent);
    auto* rt = o->Add<RectTransform>();
    rt->SetAnchor(anchor);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

inline GameObject* MakeCanvas(Scene& s, const char* name = "Canvas", int sortOrder = 0) {
    GameObject* o = s.CreateObject(name);
    o->Add<Canvas>()->sortOrder = sortOrder;
    return o;
}

/// Pointer gestures, one input event and one frame at a time.
struct Pointer {
    Engine& e;
    int id = 0;
    void Down(Vec2 p) { Send(InputEvent::PointerDown, p); }
    void Move(Vec2 p) { Send(InputEvent::PointerMove, p); }
    void Up(Vec2 p) { Send(InputEvent::PointerUp, p); }
    void Tap(Vec2 p) {
        Down(p);
        Up(p);
    }
    /// Down at a, moves in `steps` frames to b, up at b.
    void Drag(Vec2 a, Vec2 b, int steps = 6) {
        Down(a);
        for (int i = 1; i <= steps; ++i) Move(a + (b - a) * (float(i) / steps));
        Up(b);
    }
    void Send(InputEvent::Kind k, Vec2 p) {
        e.input().Push({k, id, p});
        e.Frame();
    }
};

}  // namespace uitest
