/*
 * Gathers the game's log lines into a list without repeats and draws them as pressable rows with a
 * detail text beside them. Update pulls new lines through Collect and Add whether or not the panel
 * is open, so opening it shows what was logged meanwhile. Methods that change something visible
 * only set dirty_; the next Update with the panel shown calls Refresh, which does the drawing.
 * Only the panel object is switched off when the console closes, not the object that holds this
 * component.
 */
#include "foundation/GameDebug.h"

#include <algorithm>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/app/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"

namespace redoubt {

REGISTER_COMPONENT(GameDebug)

using engine::GameObject;

// The backquote opens the console in any scene, the first time by making it.
REGISTER_SYSTEM(AfterInput, 50, [](engine::Engine& e) {
    if (e.input().KeyDown(GameDebug::kToggleKey)) GameDebug::Toggle(e.scene());
})

namespace {

// The three failure types share one red, and plain log takes the colour after the switch.
const char* ColorOf(LogType t) {
    switch (t) {
        case LogType::error:
        case LogType::exception:
        case LogType::assert: return "#ff8a8a";
        case LogType::warning: return "#ffcf4a";
        case LogType::log: break;
    }
    return "#cfe6f5";
}

// An exception reads "critical" because TypeOf makes that type from spdlog's critical level.
const char* NameOf(LogType t) {
    switch (t) {
        case LogType::error: return "error";
        case LogType::assert: return "assert";
        case LogType::warning: return "warning";
        case LogType::exception: return "critical";
        case LogType::log: break;
    }
    return "log";
}

}  // namespace

void GameDebug::Toggle(engine::Scene& scene) {
    GameDebug* console = Instance();
    if (!console) {
        engine::Content::Get().Instantiate(scene, kTemplate);
        // Instance() is asked again because the new console may not have registered; show starts
        // false, so the panel must be opened explicitly.
        if ((console = Instance())) console->SetShow(true);
        return;
    }
    console->SetShow(!console->show);
}

void GameDebug::Awake() {
    // One console for the whole run: kept across scenes, a later copy destroys itself.
    LastingService<GameDebug>::Awake();
    // A duplicate stops here, before it wires any control.
    if (duplicate()) return;
    // A path that finds no object, or one without a button, is passed over.
    auto bind = [&](const std::string& path, std::function<void()> fn) {
        if (GameObject* b = gameObject().Find(path))
            if (auto* button = b->Get<engine::Button>()) button->onClick.push_back(std::move(fn));
    };
    bind(closeButton, [this] { SetShow(false); });
    bind(clearButton, [this] { Clear(); });
    if (GameObject* s = gameObject().Find(sizeSlider))
        if (auto* slider = s->Get<engine::Slider>()) {
            // The starting value is set before the listener is added, so it cannot come back
            // through SetSize.
            slider->SetValue(float(size), false);
            slider->onChanged.push_back([this](float v) { SetSize(int(v)); });
        }
    if (GameObject* p = gameObject().Find(panel)) p->SetActive(show);
}

void GameDebug::OnDestroy() { LastingService<GameDebug>::OnDestroy(); }

// Trace, debug and info all fall to the default and list as plain log.
LogType GameDebug::TypeOf(int level) {
    switch (level) {
        case spdlog::level::warn: return LogType::warning;
        case spdlog::level::err: return LogType::error;
        case spdlog::level::critical: return LogType::exception;
        default: return LogType::log;
    }
}

void GameDebug::Collect() {
    for (auto& line : engine::Log::Since(cursor_)) Add({TypeOf(line.level), line.text, {}});
}

void GameDebug::Add(MessageLog m) {
    // Equality covers type, message and trace, so the same text logged as warning and as error
    // gives two entries. The search walks the whole list for each new line.
    if (std::find(listMessage.begin(), listMessage.end(), m) != listMessage.end()) return;
    listMessage.push_back(std::move(m));
    dirty_ = true;
}

void GameDebug::Clear() {
    // What was logged up to now is cleared too, collected or not.
    engine::Log::Since(cursor_);
    // With the list empty, a line seen before can be listed again when it is next logged.
    listMessage.clear();
    describeLog.clear();
    dirty_ = true;
}

void GameDebug::SetShow(bool on) {
    show = on;
    if (GameObject* p = gameObject().Find(panel)) p->SetActive(on);
    dirty_ = true;
}

void GameDebug::ShowLog(const MessageLog& m) {
    // The detail shows the stack trace; lines without one show themselves in full.
    describeLog = m.stackTrace.empty() ? fmt::format("<color={}>{}</color>\n{}", ColorOf(m.logType), NameOf(m.logType), m.message)
                                       : m.stackTrace;
    dirty_ = true;
}

void GameDebug::SetSize(int s) {
    // The clamp also covers callers other than the slider, whose value arrives cut to a whole
    // number.
    size = std::clamp(s, 14, 40);
    dirty_ = true;
}

void GameDebug::Update() {
    Collect();
    // While hidden, dirty_ stays set, so the first Update after opening draws everything gathered.
    if (show && dirty_) Refresh();
}

void GameDebug::Refresh() {
    dirty_ = false;
    if (GameObject* d = gameObject().Find(detail))
        if (auto* t = d->Get<engine::Text>()) {
            t->text = describeLog;
            t->fontSize = float(size);
        }
    GameObject* content = gameObject().Find(list);
    if (!content || rowTemplate.empty()) return;
    // One row a message, made as the list grows and reused after a clear.
    std::vector<GameObject*> rows = content->children();
    while (rows.size() < listMessage.size()) {
        GameObject* row = engine::Content::Get().Instantiate(scene(), rowTemplate.name, content);
        if (!row) return;
        // Rows are never removed here, so the index stays the row's place in the list. The press
        // looks the message up by index, so a row reused after Clear shows its new message; the
        // bounds check covers a list that has since shrunk.
        size_t index = rows.size();
        if (auto* b = row->Get<engine::Button>())
            b->onClick.push_back([this, index] {
                if (index < listMessage.size()) ShowLog(listMessage[index]);
            });
        rows.push_back(row);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        bool used = i < listMessage.size();
        rows[i]->SetActive(used);
        if (!used) continue;
        auto& m = listMessage[i];
        // Height follows the font with a floor of 44: size 20 gives 40 and is raised to 44, size
        // 40 gives 72.
        engine::RectTransform::Of(*rows[i]).sizeDelta.y = std::max(44.f, size * 1.6f + 8);
        if (auto* t = rows[i]->GetInChildren<engine::Text>(true)) {
            t->text = fmt::format("<color={}>{}</color>", ColorOf(m.logType), m.message);
            t->fontSize = float(size);
        }
    }
}

}  // namespace redoubt
