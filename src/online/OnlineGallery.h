#pragma once
// The developer scene of the online and platform services: each button runs one of them (sign-in, the
// ban list, the version check, remote configuration, each advertisement format, links, a screenshot), so
// the driver and the tests reach them by pointer alone, and the status line says what came back.
#include <string>

#include "engine/scene/Registry.h"

namespace redoubt {

class OnlineGallery final : public engine::Component {
public:
    std::string buttons = "Menu/Panel/Buttons";  ///< its children are the buttons, by name
    std::string status = "Menu/Panel/Status";
    int rewards = 0;  ///< rewarded videos that paid
    FIELDS(buttons, status, rewards)

    void Awake() override;
    void Say(const std::string& text);

private:
    void Bind(const std::string& name, std::function<void()> fn);
};

}  // namespace redoubt
