/*
 * Holds the one shared set of replaceable answers; each getter calls the function installed for
 * it, or gives a fixed default while none is.
 */
#include "foundation/CatalogLinks.h"

#include "foundation/Game.h"

namespace redoubt {

CatalogLinks& CatalogLinks::Get() {
    static CatalogLinks links;
    return links;
}

// Assigning a fresh object empties every function in place, so references obtained from Get stay
// valid.
void CatalogLinks::Reset() { *this = CatalogLinks{}; }

std::string CatalogLinks::Text(const std::string& key) const { return text ? text(key) : key; }
GameMode CatalogLinks::Mode() const { return gameMode ? gameMode() : GameMode::normal; }
GameLevel CatalogLinks::Level() const { return gameLevel ? gameLevel() : GameLevel::normal; }

int CatalogLinks::Healthy2Star(GameLevel level) const {
    // An installed function overrides the whole table below, including the 0 for a level not
    // listed.
    if (healthy2Star) return healthy2Star(level);
    switch (level) {
        case GameLevel::normal: return 15;
        case GameLevel::hard: return 5;
        case GameLevel::veryHard: return 1;
    }
    return 0;
}

bool CatalogLinks::Myrdex() const { return myrdexTournament && myrdexTournament(); }
bool CatalogLinks::BoardOpen(std::string_view board) const { return boardOpen && boardOpen(board); }

std::string CatalogLinks::ActiveScene() const {
    if (activeScene) return activeScene();
    // The scene is asked for only once the game has launched; before that the name is empty.
    if (Game* g = Game::Get(); g && g->launched()) return g->engine().scene().name();
    return {};
}

}  // namespace redoubt
