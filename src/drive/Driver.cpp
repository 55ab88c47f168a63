/*
 * Turns text command lines into actions on a running game and answers each with one line of JSON.
 * Execute splits the line and finds the handler for its first word in a table shared by the whole
 * program; the handler fills the reply, and a failure travels as an exception that becomes an
 * answer with ok false. Pointer commands queue an input event and run frames so that the game sees
 * it, and AutoPlay plays a battle through the same taps and drags. The scene must be launched
 * before input or scene queries, which start, scene and battle do. The constructor registers the
 * core commands and keeps the reason of a failed start for later answers.
 */
#include "drive/Driver.h"
#include "drive/BotHands.h"
#include "drive/DriverReply.h"
#include "drive/GunReach.h"
#include "drive/HeroPlay.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiQuery.h"
#include "foundation/TimeOnline.h"
#include "battle/GamePlay.h"
#include "battle/Map.h"
#include "battle/Waves.h"
#include "battle/BattleCamera.h"
#include "battle/BattleScreen.h"
#include "battle/GunInfoTable.h"
#include "battle/GunTable.h"
#include "engine/ui/Controls.h"
#include "foundation/GunCatalog.h"
#include "units/Gun.h"
#include "units/GunAttack.h"
#include "units/GunPoint.h"
#include "units/GunUpgrade.h"
#include "proof/Proof.h"
#include "battle/WaveMarkers.h"
#include "tutorials/Hand.h"
#include "tutorials/Talk.h"
#include "foundation/Boards.h"
#include "foundation/GameDatas.h"
#include "foundation/SavePrefs.h"
#include "menus/WorldMap.h"

namespace fs = std::filesystem;

namespace redoubt {

using json = nlohmann::ordered_json;


namespace {

// The table is a local static, built on the first call, so a command can be added before any
// driver exists.
std::map<std::string, Driver::Handler>& Commands() {
    static std::map<std::string, Driver::Handler> c;
    return c;
}

// The text reaches the caller of Execute as the answer's error. Being noreturn, it lets functions
// such as Num end on it without a return.
[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }

// Reads argument `i` as a number; `what` names it in the error. The whole word has to be the
// number: for '12px' stof stops after 2 of 4 characters and the word is refused.
float Num(const std::vector<std::string>& a, size_t i, const char* what) {
    if (i >= a.size()) Fail(fmt::format("expected {}", what));
    try {
        size_t used = 0;
        float v = std::stof(a[i], &used);
        // Thrown as invalid_argument so that it meets the same catch as stof's own
        // invalid_argument and out_of_range, which are logic errors too.
        if (used != a[i].size()) throw std::invalid_argument("");
        // stof accepts 'nan' and 'inf', which would slip through later range checks written as
        // comparisons. Fail throws a runtime_error, so the catch below does not replace this
        // message.
        if (!std::isfinite(v)) Fail(fmt::format("expected {} as a finite number, got '{}'", what, a[i]));
        return v;
    } catch (const std::logic_error&) {
        Fail(fmt::format("expected {} as a number, got '{}'", what, a[i]));
    }
}

// Whether `inner` lies at or below `outer`, both already resolved.
bool Within(const fs::path& inner, const fs::path& outer) {
    // Compared part by part, not as text: /a/bc starts with the letters of /a/b but does not lie
    // within it.
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // the empty last part of a path ending in a slash
        if (i == inner.end() || *i != *o) return false;
    }
    // Each part of `outer` was matched, so equal paths count as within.
    return true;
}

// A picture goes only where the driver writes anyway: under the working folder (a relative name is taken
// from there, as always) or under the player's folder. Links and ".." are resolved before the check.
fs::path ShotFile(const std::string& name, const fs::path& data) {
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and only tidies the rest, so the
    // picture need not exist yet.
    fs::path file = fs::weakly_canonical(fs::absolute(name, ec), ec);
    if (ec) Fail(fmt::format("cannot write a picture to '{}': {}", name, ec.message()));
    fs::path here = fs::weakly_canonical(fs::current_path(ec), ec);
    fs::path player = fs::weakly_canonical(fs::absolute(data, ec), ec);
    // A path with an empty last part names a folder and not a file, so it is refused with the same
    // message.
    if (file.filename().empty() || (!Within(file, here) && !Within(file, player)))
        Fail(fmt::format("a picture is written under the working folder or the player's folder, not to '{}'", name));
    return file;
}

// Rounded to thousandths as a double, so that 1.23456 is printed as 1.235 and not with the long
// tail a float would leave.
json Vec(engine::Vec2 v) { return json::array({std::round(double(v.x) * 1000) / 1000, std::round(double(v.y) * 1000) / 1000}); }

// Folds `n` bytes into a running hash, xor first and then multiply, as FNV-1a does. The earlier
// value is passed in, so a chain of calls hashes a sequence and its order matters.
uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
    return h;
}

// Declared early because the constructor calls it; the body stands at the end, after the Driver
// methods its commands use.
void RegisterCoreCommands();

/// Input and the queries of the scene need a running game; `pref` and `clock` do not.
void NeedLaunched(Driver& d) {
    // Handlers call this before they read their arguments, so before a launch the answer speaks of
    // the launch even when the arguments are wrong too.
    if (!d.launched()) Fail("the game has not launched: send start, scene or battle first");
}

/// A float as the shortest decimal that reads back as the same float (0.3, not 0.30000001192092896).
double Short(float v) { return std::stod(fmt::format("{}", v)); }

}  // namespace

// A name already in the table gets the new handler, for all drivers in the program. The core
// commands are assigned when the first driver is made, so a command of the same name added before
// that is replaced by the core one.
void Driver::AddCommand(const std::string& name, Handler h) { Commands()[name] = std::move(h); }

Driver::Driver(GameOptions options) : options_(std::move(options)) {
    // `state` reports the errors of this game: a driver made after another in one program starts clean.
    engine::Log::ClearErrors();
    RegisterCoreCommands();
    // Built from the member, since the parameter has already been moved from.
    game_ = std::make_unique<Game>(options_);
    // A failed start does not throw: the driver stays usable as an object, and Execute and
    // EnsureLaunched report the kept text.
    if (!game_->Init(&initError_)) spdlog::error("{}", initError_);
}

Driver::~Driver() = default;

void Driver::Frame() { game_->engine().Frame(); }

// With an empty name it launches the first scene if nothing runs yet and otherwise changes
// nothing, so a second `start` is harmless to a running scene. With a name, a running game loads
// that scene again even if it is the current one.
void Driver::EnsureLaunched(const std::string& scene) {
    if (!initError_.empty()) Fail(initError_);
    if (!game_->launched()) {
        if (!game_->Launch(scene)) Fail(fmt::format("cannot load the scene '{}'", scene.empty() ? Game::FirstScene() : scene));
    } else if (!scene.empty()) {
        if (!game_->engine().LoadSceneNow(scene)) Fail(fmt::format("there is no scene named '{}'", scene));
    }
}

void Driver::Press(float x, float y) {
    // A pointer already down is first lifted where it last was, at the cost of one more frame, so
    // the game does not get two downs in a row from Press.
    if (pressed_) Release();
    game_->engine().input().Push({engine::InputEvent::PointerDown, 0, {x, y}});
    pressed_ = true;
    // Kept because Release takes no position: the pointer goes up wherever Press or Move last put
    // it.
    px_ = x, py_ = y;
    Frame();
}

// Does not ask whether the pointer is down: between Press and Release this is a drag, otherwise a
// hover.
void Driver::Move(float x, float y) {
    game_->engine().input().Push({engine::InputEvent::PointerMove, 0, {x, y}});
    px_ = x, py_ = y;
    Frame();
}

// Sends the up event even when nothing is pressed. The flag is cleared before the frame runs.
void Driver::Release() {
    game_->engine().input().Push({engine::InputEvent::PointerUp, 0, {px_, py_}});
    pressed_ = false;
    Frame();
}

// The pointer is brought to the place before it goes down, and an extra frame follows both the
// press and the release. With the pointer up beforehand a tap takes five frames: move, down, one
// held, up, one after.
void Driver::Tap(float x, float y) {
    Move(x, y);
    Press(x, y);
    Frame();
    Release();
    Frame();
}

// Takes 17 frames when the pointer starts up: one to move, one to press, twelve on the way, one
// held at the end, one to release and one after.
void Driver::Drag(float x1, float y1, float x2, float y2) {
    Move(x1, y1);
    Press(x1, y1);
    const int steps = 12;
    // Intermediate points let the game follow the pointer instead of seeing it jump: from x 100 to
    // 220 it passes 110, 120 and so on up to 220. The product is a float before the division, so
    // nothing is cut to whole numbers.
    for (int i = 1; i <= steps; ++i) Move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
    Frame();
    Release();
    Frame();
}

// Returns when the battle is finished or its controller is gone, when wave `untilWave` is reached,
// when lives fall below `leastLives`, or after an hour of game time. Zero for `untilWave` switches
// that stop off. The autoplay command checks beforehand that a battle exists.
void Driver::AutoPlay(int untilWave, int leastLives) {
    // The bot sees what a player sees and acts only through the pointer: it drags the strongest gun it can
    // afford from the gun bar onto the free gun point that covers the most road, and when every point it
    // wants is taken or nothing more can be built, taps a built gun and its panel's upgrade button, best
    // covering guns first. Waves come when their countdown presses the next-wave button.
    auto& eng = game_->engine();
    // Keeps the object's id and not a pointer, because the points are looked up again on every
    // pass and one may be gone by then; each lookup is checked for null.
    struct Spot {
        engine::ObjectId point;
        int cover;
    };
    std::vector<Spot> spots;
    for (GunPoint* g : Map::GetGunPoint()) {
        int cover = 0;
        engine::Vec2 at = g->transform().position2();
        // Counts the road points nearer than 2.8 units, taking the first lane of each path; the
        // comparison adds 1 or 0. With 7 near points on one path and 5 on another the cover is 12,
        // so a stretch listed under two paths weighs double.
        for (auto& [way, types] : Map::GetPaths())
            for (auto& [type, paths] : types)
                for (const Lanes* lanes : paths)
                    if (!lanes->empty())
                        for (const engine::Vec3& p : (*lanes)[0]) cover += glm::length(engine::Vec2{p.x, p.y} - at) < 2.8f;
        spots.push_back({g->gameObject().id(), cover});
    }
    // Points of equal cover keep the order the map gave them, so the choice between them does not
    // hang on the sort.
    std::stable_sort(spots.begin(), spots.end(), [](const Spot& x, const Spot& y) { return x.cover > y.cover; });
    auto screenOf = bot::ScreenOf;
    auto uiCenter = bot::UiCenter;
    auto closePanel = [&] { bot::ClosePanel(*this); };
    GunReach reach;
    // Guided play, answered as a player would: a speaker's line is tapped through, a new gun's board is
    // closed, and a step that holds the battle gets the tap or the drag its hand shows.
    auto answerGuide = [&] {
        // Answers at most one thing per call and returns true, after which the main loop lets a
        // little time pass and asks again. Notices lying over each other are thus cleared one by
        // one, in the order of the checks below.
        engine::Scene& scene = eng.scene();
        for (CharacterTalk* talk : scene.FindObjectsOfType<CharacterTalk>())
            if (talk->active) {
                engine::GameObject* catcher = talk->gameObject().Find(talk->catcher);
                // Without a catcher the tap goes to the middle of the screen.
                engine::Vec2 at = catcher ? uiCenter(*catcher) : engine::Camera::ScreenSize() * 0.5f;
                Tap(at.x, at.y);
                return true;
            }
        GamePlay_State* state = GamePlay_State::Instance();
        GamePlay_UIs* uis = GamePlay_UIs::Instance();
        if (state && state->isShowGunIntroduce && uis) {
            engine::GameObject* board = uis->boardNoticeNewGun.empty() ? nullptr : scene.Find(uis->boardNoticeNewGun);
            std::vector<engine::Button*> buttons;
            if (board) board->GetAllInChildren<engine::Button>(buttons);
            // The first button that can be pressed closes the board. If none can be yet, the later
            // checks still run.
            for (engine::Button* b : buttons)
                if (b->IsInteractable()) {
                    engine::Vec2 at = uiCenter(b->gameObject());
                    Tap(at.x, at.y);
                    return true;
                }
        }
        // Quick taps may have opened the testers' panel, as they would for a player: it is closed again.
        for (GameTools* tools : scene.FindObjectsOfType<GameTools>())
            if (tools->activate)
                if (engine::GameObject* close = tools->gameObject().Find(tools->panel + "/Close")) {
                    engine::Vec2 at = uiCenter(*close);
                    Tap(at.x, at.y);
                    return true;
                }
        // A tap that met the supplies banner opened its board: the bot takes nothing and goes back to battle.
        if (Board_UIs* stack = Board_UIs::Instance; stack && stack->IsBoardActive(GamePlay_UIs::kBoardSupplies))
            if (engine::GameObject* board = uis && !uis->boardSupplie.empty() ? scene.Find(uis->boardSupplie) : nullptr)
                if (engine::GameObject* back = board->Find("Frame/Later")) {
                    engine::Vec2 at = uiCenter(*back);
                    Tap(at.x, at.y);
                    return true;
                }
        Hand* hand = Hand::Find(scene);
        // During a tutorial step the hand tells what to do: its two end points become a drag, or
        // its one position a tap, both converted from the hand's own space to the screen.
        if (state && state->isTutorial && hand && hand->showing()) {
            if (hand->dragging()) {
                engine::Vec2 a = HintSpace::ToScreen({hand->dragFrom().x, hand->dragFrom().y, 0});
                engine::Vec2 b = HintSpace::ToScreen({hand->dragTo().x, hand->dragTo().y, 0});
                Drag(a.x, a.y, b.x, b.y);
            } else {
                engine::Vec2 at = HintSpace::ToScreen(hand->posHint);
                Tap(at.x, at.y);
            }
            return true;
        }
        // The hand on a wave marker, with the battle running: the player calls the wave it shows.
        if (hand && hand->showing() && !hand->dragging() && DirectManager::IsAction())
            for (Direct* marker : scene.FindObjectsOfType<Direct>()) {
                engine::Vec3 at = HintSpace::Of(marker->gameObject());
                // The marker the hand points at is found by position, within 0.05 units of the
                // hint. If no marker is that near, the hand is ignored and normal play goes on.
                if (glm::length(engine::Vec2{at.x - hand->posHint.x, at.y - hand->posHint.y}) < 0.05f) {
                    engine::Vec2 screen = HintSpace::ToScreen(hand->posHint);
                    Tap(screen.x, screen.y);
                    return true;
                }
            }
        // Nothing to answer: the caller goes on to build and upgrade.
        return false;
    };
    // Measured in unscaled time, so a paused or slowed battle still runs out of it and the loop
    // cannot go on for ever.
    const double limit = engine::Time::unscaledTime + 3600;
    while (engine::Time::unscaledTime < limit) {
        auto* c = GamePlay_Controller::Instance();
        if (!c || c->finished) break;
        if (untilWave > 0 && GamePlay_Data::WaveCurrent() >= untilWave) break;
        // A player after a perfect battle starts again as soon as the base is hit (the lives are set by the
        // battle's start, before the first wave can come).
        if (!c->callEndGame && GamePlay_Data::WaveCurrent() > 0 && GamePlay_Data::Healthy() < leastLives) break;
        // Comes before any building, since a guided step may hold the battle until it is answered.
        // The wait is shorter than that of a normal pass, so a row of notices goes quickly.
        if (answerGuide()) {
            eng.Step(0.2);
            continue;
        }
        // The end has been called but not finished: the bot only lets time pass until `finished`
        // ends the loop.
        if (c->callEndGame) {
            eng.Step(0.5);
            continue;
        }
        GunTable* bar = GunTable::Instance();
        bool acted = true;
        // Repeats as long as something was really built or upgraded, so that money for three guns
        // is spent in one pass. Each repeat chooses afresh, because the money and the free points
        // have changed.
        while (acted && bar) {
            acted = false;
            // The strongest gun the money buys now.
            GunTableItem* best = nullptr;
            // Strength is judged by price. The comparison is strict, so of two guns at the same
            // price the first found stays chosen.
            for (auto& [id, slot] : bar->gunTableItems)
                if (slot->active && slot->interactable && slot->gunDatabase && !slot->gunDatabase->source.empty() &&
                    (!best || slot->price > best->price))
                    best = slot;
            GunPoint* free = nullptr;
            // The spots are sorted by cover, so the first usable one is the best that is left.
            for (const Spot& sp : spots) {
                engine::GameObject* o = engine::Scene::Get(sp.point);
                GunPoint* p = o ? o->Get<GunPoint>() : nullptr;
                if (p && !p->IsDeactivate()) {
                    free = p;
                    break;
                }
            }
            // With a gun to buy but no free point, or a free point but no affordable gun, control
            // falls through to the upgrades.
            if (best && free) {
                closePanel();
                engine::Vec2 from = uiCenter(best->gameObject());
                engine::Vec2 to = screenOf(free->transform().position());
                Drag(from.x, from.y, to.x, to.y);
                // The drag counts only if the point now holds a gun. A drag that failed leaves
                // `acted` false and ends this inner loop, so the bot tries again after the next
                // time step and not endlessly in the same moment.
                acted = free->occupied();
                continue;
            }
            // Nothing to build: the best covering gun that can rise a level, when the money covers it.
            for (const Spot& sp : spots) {
                engine::GameObject* o = engine::Scene::Get(sp.point);
                GunPoint* p = o ? o->Get<GunPoint>() : nullptr;
                engine::GameObject* g = p ? p->gun() : nullptr;
                Gun_Data* data = g ? g->Get<Gun_Data>() : nullptr;
                Gun_Upgrade* up = g ? g->Get<Gun_Upgrade>() : nullptr;
                // A gun in the middle of an upgrade or at its top level is passed over, and the
                // next best spot is looked at.
                if (!data || !up || up->upgrading || data->IsMaxLevel() || !data->gunDatabase()) continue;
                auto next = data->gunDatabase()->GetData(data->level + 1);
                // Stops here instead of trying the next gun, so money is saved for the best
                // covering one: with 200 in hand and its upgrade at 300, an upgrade for 150 on a
                // lesser gun is not bought.
                if (!next || GamePlay_Data::Money() < next->price) break;
                // The panel is opened only if it does not show this gun already, so several levels
                // in a row need one opening.
                if (GunInfoTable::GetGunObj() != g) {
                    closePanel();
                    engine::Vec2 at = screenOf(g->transform.position());
                    Tap(at.x, at.y);
                }
                GunInfoTable* table = GunInfoTable::Instance();
                engine::Button* b = table ? table->GetButton("ButtonUpgradeLevel") : nullptr;
                // The tap may have selected something else, or the panel may have no such button.
                // Then nothing is pressed, `acted` stays false and the attempt waits for the next
                // pass, so a wrong gun is not upgraded.
                if (!b || GunInfoTable::GetGunObj() != g) break;
                // Remembered before the tap, because an upgrade can show either as one in progress
                // or as a level already gained, and both count as success.
                int level = data->level;
                engine::Vec2 at = uiCenter(b->gameObject());
                Tap(at.x, at.y);
                acted = up->upgrading || data->level > level;
                break;
            }
        }
        closePanel();
        // With every point taken or the money spent, a target no gun reaches is built within reach.
        reach.Step(*this);
        PlayHeroSkills(*this);
        // Half a second per pass sets the bot's pace: money earned in between is seen at the next
        // one.
        eng.Step(0.5);
    }
}

// A fingerprint of the scene for telling whether two states are the same. It takes in active
// objects only, with name, position, rotation and the fields of their components, in the order the
// scene visits them, so the same objects in another order give another value.
uint64_t Driver::StateHash() {
    uint64_t h = 1469598103934665603ULL;
    game_->engine().scene().ForEachObject([&](engine::GameObject& o) {
        if (!o.activeInHierarchy()) return;
        h = Fnv(h, o.name.data(), o.name.size());
        // Quantised so that the hash speaks of the state, not of the last bit of a float.
        engine::Vec3 p = o.transform.position();
        // Positions count in thousandths and rotation in hundredths: x of 1.2341 and of 1.2344
        // both become 1234 and hash alike.
        int64_t q[4] = {std::llround(p.x * 1000), std::llround(p.y * 1000), std::llround(p.z * 1000),
                        std::llround(o.transform.rotation() * 100)};
        h = Fnv(h, q, sizeof q);
        for (auto& c : o.components()) {
            // A destroyed component can still be in the list; it no longer belongs to the state.
            if (c->destroyed()) continue;
            std::string f = engine::InspectFields(*c);
            h = Fnv(h, f.data(), f.size());
        }
    });
    return h;
}

// For 'tap 10 20' the command is tap, the arguments are 10 and 20, and `rest` is '10 20'. A
// handler that throws gets an error answer, but whatever it changed before throwing stays changed.
std::string Driver::Execute(const std::string& line) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    std::vector<std::string> args;
    for (std::string w; in >> w;) args.push_back(w);
    std::string rest;
    {
        // `rest` is cut from the line itself, so spaces inside it survive: 'type a  b' gives the
        // arguments a and b, but a `rest` with both spaces. Only the spaces straight after the
        // command are dropped.
        size_t p = line.find(cmd);
        p = p == std::string::npos ? line.size() : p + cmd.size();
        while (p < line.size() && line[p] == ' ') ++p;
        rest = line.substr(p);
    }
    Reply reply;
    reply.driver = this;
    try {
        if (cmd.empty()) Fail("empty command");
        auto it = Commands().find(cmd);
        // Checked before the start error, so a misspelt command is called unknown even when the
        // game could not start.
        if (it == Commands().end()) Fail(fmt::format("unknown command '{}'", cmd));
        // A game that could not start answers every command with the reason.
        if (!initError_.empty()) Fail(initError_);
        it->second(args, rest, reply);
        // The JSON keeps insertion order, so ok comes first and the handler's fields follow in the
        // order they were set.
        json out = {{"ok", true}};
        for (auto& [k, v] : reply.j.items()) out[k] = v;
        // Indent -1 keeps the answer on one line. Invalid UTF-8 is replaced, since by default the
        // dump would throw on it and turn a good result into an error.
        return out.dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception& e) {
        // The message may quote an argument with broken UTF-8; a dump that threw here would leave
        // Execute as an exception, as no catch stands around it.
        return json{{"ok", false}, {"error", e.what()}}.dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

namespace {

void RegisterCoreCommands() {
    // The table outlives any one driver, so it is filled once. A second driver does not undo
    // handlers that AddCommand has replaced in the meantime.
    static bool done = false;
    if (done) return;
    done = true;
    // The handlers capture nothing and reach the game through `r.driver`, which is why one table
    // can serve every driver.
    auto& C = Commands();

    C["start"] = [](auto&, auto&, Driver::Reply& r) { r.driver->EnsureLaunched(); };
    C["scene"] = [](auto& a, auto&, Driver::Reply& r) {
        if (a.empty()) Fail("expected a scene name");
        r.driver->EnsureLaunched(a[0]);
    };
    C["step"] = [](auto& a, auto&, Driver::Reply& r) {
        float s = Num(a, 0, "SECONDS");
        // At most ten hours in one command. Num has already refused nan, which would pass both
        // comparisons.
        if (s < 0 || s > 36000) Fail("SECONDS must be between 0 and 36000");
        if (!r.driver->launched()) Fail("the game has not launched: send start, scene or battle first");
        r.driver->game().engine().Step(s);
    };
    C["press"] = [](auto& a, auto&, Driver::Reply& r) {
        NeedLaunched(*r.driver);
        // Both numbers are read before Press runs, so a bad Y sends no event at all.
        r.driver->Press(Num(a, 0, "X"), Num(a, 1, "Y"));
    };
    C["move"] = [](auto& a, auto&, Driver::Reply& r) {
        NeedLaunched(*r.driver);
        r.driver->Move(Num(a, 0, "X"), Num(a, 1, "Y"));
    };
    C["release"] = [](auto&, auto&, Driver::Reply& r) {
        NeedLaunched(*r.driver);
        r.driver->Release();
    };
    C["tap"] = [](auto& a, auto&, Driver::Reply& r) {
        NeedLaunched(*r.driver);
        r.driver->Tap(Num(a, 0, "X"), Num(a, 1, "Y"));
    };
    C["drag"] = [](auto& a, auto&, Driver::Reply& r) {
        NeedLaunched(*r.driver);
        r.driver->Drag(Num(a, 0, "X1"), Num(a, 1, "Y1"), Num(a, 2, "X2"), Num(a, 3, "Y2"));
    };
    C["wheel"] = [](auto& a, auto&, Driver::Reply& r) {
        NeedLaunched(*r.driver);
        engine::InputEvent e{engine::InputEvent::Wheel};
        e.wheel = Num(a, 0, "N");
        r.driver->game().engine().input().Push(e);
        r.driver->game().engine().Frame();
    };
    C["key"] = [](auto& a, auto&, Driver::Reply& r) {
        NeedLaunched(*r.driver);
        if (a.empty()) Fail("expected a key name");
        auto& in = r.driver->game().engine().input();
        // Down and up are separated by a frame, so the game sees the key held. The up event is
        // only queued here and arrives with the next frame, whichever command runs it.
        in.Push({engine::InputEvent::KeyDown, 0, {}, 0, a[0]});
        r.driver->game().engine().Frame();
        in.Push({engine::InputEvent::KeyUp, 0, {}, 0, a[0]});
    };
    C["type"] = [](auto&, auto& rest, Driver::Reply& r) {
        NeedLaunched(*r.driver);
        // Takes `rest` and not the arguments, so the spaces between words are typed as given.
        r.driver->game().engine().input().Push({engine::InputEvent::Text, 0, {}, 0, rest});
        r.driver->game().engine().Frame();
    };
    // Answers before a launch too, with an empty scene name.
    C["state"] = [](auto&, auto&, Driver::Reply& r) {
        auto& eng = r.driver->game().engine();
        r.j["scene"] = r.driver->launched() ? eng.scene().name() : "";
        r.j["time"] = std::round(engine::Time::unscaledTime * 1000) / 1000;
        r.j["timeScale"] = Short(engine::Time::timeScale);
        r.j["errors"] = engine::Log::Errors();
        r.j["hash"] = fmt::format("{:016x}", r.driver->StateHash());
        // The battle fields are left out, not set to null, when no battle is loaded.
        if (r.driver->launched() && GamePlay_Data::Instance()) {
            r.j["money"] = GamePlay_Data::Money();
            r.j["lives"] = GamePlay_Data::Healthy();
            r.j["wave"] = GamePlay_Data::WaveCurrent();
            r.j["maxWave"] = GamePlay_Data::MaxWave();
            r.j["enemies"] = GamePlay_Data::CountEnemies();
            if (auto* c = GamePlay_Controller::Instance()) {
                r.j["ended"] = c->callEndGame;
                // Null until the end of the battle is called, so that false means a lost battle
                // and not an unfinished one.
                r.j["won"] = c->callEndGame ? json(c->victory) : json(nullptr);
            }
        }
    };
    C["find"] = [](auto& a, auto&, Driver::Reply& r) {
        NeedLaunched(*r.driver);
        if (a.empty()) Fail("expected a component class name");
        const auto* entry = engine::ComponentRegistry::Find(a[0]);
        if (!entry) Fail(fmt::format("no component class named '{}'", a[0]));
        json objs = json::array();
        auto& scene = r.driver->game().engine().scene();
        engine::Camera* cam = engine::Camera::main();
        scene.ForEachObject([&](engine::GameObject& o) {
            if (!o.activeInHierarchy()) return;
            json fields = json::object();
            bool match = false;
            for (auto& c : o.components()) {
                // isA also accepts classes derived from the one asked for; the fields are listed
                // under each component's own type name.
                if (c->destroyed() || !entry->isA(c.get())) continue;
                match = true;
                // Parsed with exceptions off, so one component whose text is not valid JSON does
                // not fail the whole query.
                fields[c->TypeName()] = json::parse(engine::InspectFields(*c), nullptr, false);
            }
            if (!match) return;
            engine::Vec2 w = o.transform.position2();
            // Without a main camera the world position stands in for the screen position.
            engine::Vec2 screen = cam ? cam->WorldToScreen(w) : w;
            // An interface element has a rectangle on the screen already, so its centre is used
            // instead of the camera's projection.
            if (auto* rt = o.Get<engine::RectTransform>()) screen = rt->screenRect().Center();
            objs.push_back({{"id", fmt::format("{}:{}", o.id().index, o.id().generation)},
                            {"name", o.name},
                            {"path", o.Path()},
                            {"world", Vec(w)},
                            {"screen", Vec(screen)},
                            {"fields", fields}});
        });
        r.j["objects"] = objs;
    };
    C["shot"] = [](auto& a, auto&, Driver::Reply& r) {
        NeedLaunched(*r.driver);
        if (a.empty()) Fail("expected a file name");
        // The path is checked before anything is drawn or written; the answer repeats the name as
        // it was given.
        fs::path file = ShotFile(a[0], r.driver->game().dataDir());
        std::string err;
        if (!r.driver->game().engine().Shot(file, &err)) Fail(err);
        r.j["file"] = a[0];
    };
    C["clock"] = [](auto& a, auto&, Driver::Reply& r) {
        if (a.empty()) Fail("expected a time like 2030-01-07T12:00:00Z");
        auto t = platform::WallClock::Parse(a[0]);
        if (!t) Fail(fmt::format("expected a UTC time like 2030-01-07T12:00:00Z, got '{}'", a[0]));
        // The clock belongs to the game object, which exists from the constructor on, so the time
        // can be set before the first scene is launched.
        r.driver->game().clock().Set(*t);
        r.j["time"] = platform::WallClock::Format(*t);
    };
    RegisterOnlineCommands();
    C["battle"] = [](auto& a, auto&, Driver::Reply& r) {
        if (a.size() < 3 || a.size() > 4) Fail("expected battle MODE STAGE LEVEL [HERO], e.g. battle normal 3 hard");
        auto mode = FromName<GameMode>(a[0]);
        // spaceShooter is a known mode name, but this command does not start it.
        if (!mode || *mode == GameMode::spaceShooter)
            Fail(fmt::format("MODE is normal, tournament, arena or tryHero, got '{}'", a[0]));
        float stage = Num(a, 1, "STAGE");
        // Num returns a float, so fractions are caught here: 3.5 differs from its floor 3. Whole
        // numbers up to 1000 are exact in a float.
        if (stage < 1 || stage > 1000 || stage != std::floor(stage)) Fail("STAGE is a whole number from 1");
        auto level = FromName<GameLevel>(a[2]);
        if (!level) Fail(fmt::format("LEVEL is normal, hard or veryHard, got '{}'", a[2]));
        std::optional<HeroID> hero;
        if (a.size() == 4) {
            hero = FromName<HeroID>(a[3]);
            if (!hero || *hero == HeroID::none) Fail(fmt::format("no hero named '{}'", a[3]));
        }
        std::string table = DataSpawnEnemy::NameFor(*mode, int(stage));
        if (!engine::Content::Get().HasData(table))
            Fail(fmt::format("there is no wave table {} for stage {} in {} mode", table, int(stage), a[0]));
        // From here on shared settings change. Every argument and the wave table were checked
        // above, so a refused command leaves the earlier setup as it was.
        GameSetup::gameMode = *mode;
        GameSetup::stageSelect = int(stage);
        GameSetup::gameLevel = *level;
        // Trying a hero uses a list of its own, emptied when no hero is named. In the other modes
        // a named hero becomes the one in use, and without a name the earlier choice stays.
        if (*mode == GameMode::tryHero) GameSetup::heroesUsedTryhero = hero ? std::vector<HeroID>{*hero} : std::vector<HeroID>{};
        else if (hero) GameDatas::SetHeroesUsed({*hero});
        // A battle left paused at its end does not hold the next one.
        SetBattleTimeScale(1);
        // Loads the scene even if a battle is running, so the command always begins a new one with
        // the settings made above.
        r.driver->EnsureLaunched("GamePlay");
        r.j["scene"] = "GamePlay";
        r.j["table"] = table;
        if (Map* m = Map::Instance()) r.j["map"] = m->gameObject().name;
    };
    C["stage"] = [](auto& a, auto&, Driver::Reply& r) {
        if (a.size() != 2) Fail("expected stage STAGE LEVEL, e.g. stage 12 hard");
        float stage = Num(a, 0, "STAGE");
        if (stage < 1 || stage != std::floor(stage)) Fail("STAGE is a whole number from 1");
        auto level = FromName<GameLevel>(a[1]);
        if (!level) Fail(fmt::format("LEVEL is normal, hard or veryHard, got '{}'", a[1]));
        // What the world map would offer of it, from the saved progress: no scene is needed.
        StageOffer o = OfferOfStage(int(stage), *level);
        bool table = engine::Content::Get().HasData(DataSpawnEnemy::NameFor(GameMode::normal, int(stage)));
        // Both are needed: the saved progress has to open the stage, and its wave table has to
        // exist.
        r.j["offered"] = o.offered() && table;
        r.j["reached"] = o.reached;
        r.j["stars"] = o.stars;
        r.j["need"] = o.need;
        r.j["unlocked"] = o.unlocked;
        r.j["table"] = table;
        r.j["starsWon"] = GameDatas::GetStarsStage(int(stage), *level);
        r.j["wins"] = GameDatas::GetCountPlayStage(int(stage), *level);
    };
    C["autoplay"] = [](auto& a, auto&, Driver::Reply& r) {
        // Zero means the option was not given; the checks below refuse 0 as a value, so the two
        // cannot be confused.
        int untilWave = 0, leastLives = 0;
        // Options come as pairs in either order, and a later one of the same name wins. With an
        // even count the number at `i + 1` is there.
        if (a.size() % 2) Fail("expected autoplay [wave N] [lives N]");
        for (size_t i = 0; i < a.size(); i += 2) {
            float n = Num(a, i + 1, "N");
            if (a[i] == "wave") {
                if (n < 1 || n != std::floor(n)) Fail("N is a wave number from 1");
                untilWave = int(n);
            } else if (a[i] == "lives") {
                if (n < 1 || n != std::floor(n)) Fail("N is a count of lives from 1");
                leastLives = int(n);
            } else {
                Fail("expected autoplay [wave N] [lives N]");
            }
        }
        if (!r.driver->launched() || !GamePlay_Data::Instance() || !GamePlay_Controller::Instance())
            Fail("there is no battle to play: send battle first");
        r.driver->AutoPlay(untilWave, leastLives);
        // Fetched again, because the battle may have ended during AutoPlay and its controller may
        // be gone. `won` is null when play stopped at the wave or lives limit before the end.
        auto* c = GamePlay_Controller::Instance();
        r.j["won"] = c && c->callEndGame ? json(c->victory) : json(nullptr);
        r.j["lives"] = GamePlay_Data::Healthy();
        r.j["wave"] = GamePlay_Data::WaveCurrent();
        r.j["seconds"] = std::round(GamePlay_Data::DurationPlay() * 1000) / 1000;
    };
    C["texts"] = [](auto&, auto&, Driver::Reply& r) {
        if (!r.driver->launched()) Fail("the game has not launched: send start, scene or battle first");
        json out = json::array();
        for (auto& t : engine::UiQuery::VisibleTexts(r.driver->game().engine().scene()))
            out.push_back({{"text", t.text},
                           {"path", t.path},
                           {"rect", {std::round(t.rect.x), std::round(t.rect.y), std::round(t.rect.w), std::round(t.rect.h)}},
                           {"overflows", t.overflows},
                           {"size", std::round(t.size * 10) / 10}});
        r.j["texts"] = out;
    };
    C["buttons"] = [](auto&, auto&, Driver::Reply& r) {
        if (!r.driver->launched()) Fail("the game has not launched: send start, scene or battle first");
        json out = json::array();
        for (auto& b : engine::UiQuery::TappableControls(r.driver->game().engine().scene()))
            out.push_back({{"name", b.name}, {"path", b.path}, {"label", b.label}, {"actions", b.actions},
                           {"screen", Vec(b.screen)}, {"size", Vec(b.size)}});
        r.j["buttons"] = out;
    };
    // Reads a saved value, or writes it first when VALUE is given. Either way the answer is what
    // the store then returns, and null means nothing is saved under the key.
    C["pref"] = [](auto& a, auto& rest, Driver::Reply& r) {
        if (a.size() < 2 || (a[0] != "int" && a[0] != "float" && a[0] != "text"))
            Fail("expected pref int|float|text KEY [VALUE]");
        const std::string& key = a[1];
        // VALUE is the rest of the line after the key.
        size_t at = rest.find(key, rest.find(a[0]) + a[0].size());
        std::string value = at == std::string::npos ? "" : rest.substr(at + key.size());
        // Only the one separating space is dropped; any further spaces belong to a text value.
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        // Decided by the number of words, so a key followed by nothing but spaces is a read.
        bool write = a.size() > 2;
        // Numbers are saved scrambled under the encoded key, texts plain, as the game saves them.
        if (a[0] == "int") {
            if (write) {
                size_t used = 0;
                long long v = 0;
                try { v = std::stoll(value, &used); } catch (...) { used = 0; }
                // The whole rest must be the number: '12x' uses 2 of 3 characters and is refused,
                // and so is a number with a space after it. A failed conversion arrives here with
                // `used` at 0.
                if (used == 0 || used != value.size()) Fail(fmt::format("expected a whole number, got '{}'", value));
                // Checked while still a long long, since narrowing to int would quietly change a
                // larger value.
                if (v < INT32_MIN || v > INT32_MAX) Fail(fmt::format("a saved whole number fits in 32 bits, got '{}'", value));
                SavePrefs::SetInt(key, int(v));
            }
            // Asks whether the number exists first, because the default of 0 would look the same
            // as a saved 0.
            r.j["value"] = SavePrefs::HasNumber(key) ? json(SavePrefs::GetInt(key, 0)) : json(nullptr);
        } else if (a[0] == "float") {
            if (write) SavePrefs::SetFloat(key, Num(a, 2, "VALUE"));
            r.j["value"] = SavePrefs::HasNumber(key) ? json(Short(SavePrefs::GetFloat(key, 0))) : json(nullptr);
        } else {
            if (write) SavePrefs::SetString(key, value);
            r.j["value"] = SavePrefs::HasKey(key) ? json(SavePrefs::GetString(key, "")) : json(nullptr);
        }
    };
}

}  // namespace
}  // namespace redoubt
