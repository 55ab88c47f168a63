#pragma once
// The arena's developer tools, in the developer scene "ArenaBots". When the scene starts, the tool posts
// fifty made-up results through the ordinary posting (all under the developer's own id, so the room keeps
// the best of them). Its panel then fills the developer's room with rivals of their own ids, written into
// the embedded store as its operator, so that a player of the embedded store meets a full room: rows above
// and below, the promotion and demotion lines, and a close-out with real places. It can also age the room
// past its closing time, so the next opening of the arena board closes it and pays the rewards.
#include <string>

#include "engine/scene/Registry.h"

namespace redoubt {

class GameArenaServerManager : public engine::Component {
public:
    int rank = 0;        ///< Read by nothing; the panel works on the developer's own room.
    int roomNumber = 0;  ///< Read by nothing.
    int posts = 50;      ///< Results posted at the start.
    std::string statusText = "Menu/Panel/Status";
    FIELDS(rank, roomNumber, posts, statusText)

    int posted = 0;  ///< Posts answered so far.
    bool loading = false;

    void Start() override;
    /// Writes `count` rivals into the developer's room (the operator's write; embedded store only).
    void AddRivals(int count);
    /// Moves the developer's room's creation back past its closing time.
    void AgeRoom();
    void BackToMenu();
    void Status(const std::string& text);

private:
    engine::Routine IEPostBot();
};

}  // namespace redoubt
