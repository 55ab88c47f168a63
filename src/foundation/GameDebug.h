#pragma once
// The testers' log console: every line the game logs, repeats dropped, in a list over the game; a line
// pressed shows in full beside the list. On the desktop the backquote key (`) opens and closes it; it
// is made the first time it opens and then lives for the whole run.
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Singleton.h"

namespace redoubt {

enum class LogType : uint8_t { error, assert, warning, log, exception };

struct MessageLog {
    LogType logType = LogType::log;
    std::string message;
    std::string stackTrace;  ///< Empty: the log carries no stack traces.
    bool operator==(const MessageLog&) const = default;
};

class GameDebug : public LastingService<GameDebug> {
public:
    int size = 20;  ///< Font size of every line, 14 to 40.
    engine::TemplateRef rowTemplate;
    std::string panel = "Panel";
    std::string list = "Panel/List/Content";
    std::string detail = "Panel/Detail/Text";
    std::string sizeSlider = "Panel/Bar/Size";
    std::string closeButton = "Panel/Bar/Close";
    std::string clearButton = "Panel/Bar/Clear";
    FIELDS(size, rowTemplate, panel, list, detail, sizeSlider, closeButton, clearButton)

    static constexpr const char* kTemplate = "debug/log_console";
    static constexpr const char* kToggleKey = "`";

    std::vector<MessageLog> listMessage;
    std::string describeLog;
    bool show = false;

    /// Opens or closes the console, making it first when there is none.
    static void Toggle(engine::Scene& scene);

    /// Appends a line unless an equal one is listed.
    void Add(MessageLog m);
    void Clear();
    void SetShow(bool on);
    void ShowLog(const MessageLog& m);
    void SetSize(int s);
    /// Reads the lines logged since the last call.
    void Collect();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Refresh();
    static LogType TypeOf(int level);
    uint64_t cursor_ = 0;
    bool dirty_ = true;
};

}  // namespace redoubt
