#pragma once
// The menu boards' developer scene through the driver, in a fresh player folder: taps by object or by the
// path of a control, and what the popups say.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "drive/Driver.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiQuery.h"
#include "engine/core/Version.h"

namespace redoubt::testing {

class MenuDriver {
public:
    explicit MenuDriver(int w = 1280, int h = 720) {
        static int n = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("menus-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::remove_all(folder_);
        GameOptions o;
        o.data = folder_;
        o.width = w;
        o.height = h;
        engine::Log::ClearErrors();
        d_ = std::make_unique<Driver>(o);
        EXPECT_TRUE(Ask("scene MenuGallery")["ok"].get<bool>());
        Ask("step 0.6");  // the panel has slid in
    }
    ~MenuDriver() {
        d_.reset();
        std::filesystem::remove_all(folder_);
    }

    nlohmann::json Ask(const std::string& cmd) { return nlohmann::json::parse(d_->Execute(cmd)); }
    void Step(double s) { Ask("step " + std::to_string(s)); }
    engine::Scene& scene() { return d_->game().engine().scene(); }
    engine::GameObject* Find(const std::string& path) { return scene().Find(path); }
    bool Shown(const std::string& path) {
        engine::GameObject* o = Find(path);
        return o && o->activeInHierarchy();
    }
    std::string TextOf(const std::string& path) {
        engine::GameObject* o = Find(path);
        auto* t = o ? o->Get<engine::Text>() : nullptr;
        return t ? t->text : "<none>";
    }

    /// Taps the middle of the object as drawn.
    void TapObject(engine::GameObject* o) {
        ASSERT_TRUE(o);
        auto* rt = o->Get<engine::RectTransform>();
        ASSERT_TRUE(rt);
        auto c = rt->screenRect().Center();
        char buf[64];
        std::snprintf(buf, sizeof buf, "tap %g %g", c.x, c.y);
        Ask(buf);
    }
    /// Taps the control whose path ends with `suffix`, as `buttons` lists it; false when none is tappable.
    bool Tap(const std::string& suffix) {
        nlohmann::json buttons = Ask("buttons")["buttons"];
        for (auto& b : buttons)
            if (b["path"].get<std::string>().ends_with(suffix)) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "tap %g %g", b["screen"][0].get<float>(), b["screen"][1].get<float>());
                Ask(buf);
                return true;
            }
        return false;
    }
    /// Opens a board by its gallery button and lets its lists build.
    void Open(const std::string& button) {
        ASSERT_TRUE(Tap("Menu/Panel/" + button)) << button;
        Step(1.0);
    }
    /// The popup's message while it shows, else empty.
    std::string Popup(const std::string& name) {
        if (!Shown("Popups/" + name)) return "";
        return TextOf("Popups/" + name + "/Frame/Message");
    }
    void ClosePopups() {
        while (Tap("BoardConfirm/Frame/Cancel") || Tap("BoardNotice/Frame/OK")) Step(0.3);
    }

    /// No text overflows and every control a tap reaches is at least 44 reference units each way.
    void ExpectTidy(const std::string& where) {
        for (auto& t : engine::UiQuery::VisibleTexts(scene())) EXPECT_FALSE(t.overflows) << where << ": " << t.path;
        float scale = engine::Canvas::ScreenSize().y / engine::Canvas::kReferenceHeight;
        for (auto& b : engine::UiQuery::TappableControls(scene())) {
            auto* rt = scene().Find(b.path)->Get<engine::RectTransform>();
            EXPECT_GE(rt->hitRect().w / scale, 44.f) << where << ": " << b.path;
            EXPECT_GE(rt->hitRect().h / scale, 44.f) << where << ": " << b.path;
        }
    }
    void Shot(const std::string& name) {
        // Under the working folder, where the driver writes pictures.
        auto dir = std::filesystem::current_path() / "shots";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(Ask("shot " + (dir / name).string())["ok"].get<bool>());
    }

private:
    std::filesystem::path folder_;
    std::unique_ptr<Driver> d_;
};

}  // namespace redoubt::testing
