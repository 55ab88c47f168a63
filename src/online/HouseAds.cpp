/*
 * Serves promotions from the "HouseAds" asset as loaded advertisements and runs their boards on
 * the screen. Load waits, checks the unit, picks a promotion in rotation and hands its caller a
 * HouseAd; Show builds the board and binds a HouseAdView to it. The view holds the HouseAd weakly
 * and sends taps back through Closed and Clicked, which reach the game as callbacks. The rotation
 * counters and the count of covering boards are shared by the whole run. The consent board stands
 * apart and shares only the tap helper.
 */
#include "online/HouseAds.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <map>

#include "engine/app/Engine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/SavePrefs.h"
#include "foundation/SceneLoading.h"
#include "foundation/Ids.h"
#include "engine/scene/Time.h"

namespace redoubt {

REGISTER_DATA(HouseAdSettings)
REGISTER_COMPONENT(HouseAdView)
REGISTER_COMPONENT(AdConsentBoard)

namespace {
// Not owned: whoever calls Use keeps the object alive until Use gets null or another one.
const HouseAdSettings* g_override = nullptr;
// Successful loads per format. Indexing with a format not seen yet creates its entry at 0, so its
// rotation begins with the first promotion that fits.
std::map<AdFormat, int>& Rotation() {
    static std::map<AdFormat, int> r;
    return r;
}
int g_fullScreen = 0;  // full-screen advertisements on the screen

// Counts rather than switches: with two full-screen boards up, closing one (2 to 1) leaves time at
// 0, and closing the other brings it back to 1. Each true needs one matching false; the clamp
// keeps a surplus false from making the count negative, which would cancel the next cover.
void CoverGame(bool on) {
    g_fullScreen = std::max(0, g_fullScreen + (on ? 1 : -1));
    TimeGame::SetTimeScaleAds(g_fullScreen > 0 ? 0.f : 1.f);
}
}  // namespace

// Without an override or the asset the defaults apply. Their unit list is empty, so a load then
// ends in "no fill".
const HouseAdSettings& HouseAdSettings::Instance() {
    if (g_override) return *g_override;
    static HouseAdSettings fallback;
    const auto* s = engine::Content::Get().Data<HouseAdSettings>("HouseAds");
    return s ? *s : fallback;
}

void HouseAdSettings::Use(const HouseAdSettings* settings) { g_override = settings; }

// ---- the network ----

std::string HouseAdNetwork::TemplateOf(AdFormat format) { return "ads/" + NameOf(format); }

// Collects the promotions that list the format, in the asset's order, and indexes them by the
// counter modulo their number: with three that fit and a counter of 4, 4 % 3 = 1 gives the second.
// The counter is not advanced here, so asking ahead does not change what the next load gets.
const HousePromotion* HouseAdNetwork::Next(AdFormat format) {
    const auto& all = HouseAdSettings::Instance().promotions;
    std::vector<const HousePromotion*> fit;
    for (auto& p : all)
        for (AdFormat f : p.formats)
            if (f == format) {
                fit.push_back(&p);
                // A format listed twice must not give its promotion two places in the rotation.
                break;
            }
    if (fit.empty()) return nullptr;
    return fit[size_t(Rotation()[format]) % fit.size()];
}

void HouseAdNetwork::Load(engine::Component& host, AdFormat format, const std::string& unitId, Loaded done) {
    host.StartRoutine(IELoad(format, unitId, std::move(done)));
}

// The unit id and the callback are held by value because the routine goes on after Load has
// returned, when references to its arguments could dangle.
engine::Routine HouseAdNetwork::IELoad(AdFormat format, std::string unitId, Loaded done) {
    co_await engine::RealSeconds(HouseAdSettings::Instance().loadSeconds);
    // Looked up again after the wait, so settings that Use replaced in the meantime take effect.
    const auto& s = HouseAdSettings::Instance();
    if (std::find(s.units.begin(), s.units.end(), unitId) == s.units.end()) {
        if (done) done(nullptr, fmt::format("no fill: the unit '{}' is not one of the network's", unitId));
        co_return;
    }
    const HousePromotion* p = Next(format);
    if (!p) {
        if (done) done(nullptr, fmt::format("no fill: no promotion runs as {}", NameOf(format)));
        co_return;
    }
    // Advanced only once a promotion is found, so a failed load costs no promotion its turn.
    ++Rotation()[format];
    auto ad = std::make_shared<HouseAd>();
    ad->format = format;
    ad->promotion = *p;
    ad->unitId = unitId;
    if (done) done(ad, "");
}

// ---- one advertisement ----

void HouseAd::Show() {
    auto fail = [this](const std::string& why) {
        if (onFailedToOpen) onFailedToOpen(why);
    };
    if (!CanShow()) return fail(shown_ ? "already shown" : "destroyed");
    auto* e = engine::Engine::Get();
    if (!e) return fail("no screen");
    // Set before the board is made: a board that cannot be built still uses the advertisement up,
    // and a second Show reports "already shown".
    shown_ = true;
    engine::GameObject* o = engine::Content::Get().Instantiate(e->scene(), HouseAdNetwork::TemplateOf(format));
    auto* view = o ? o->Get<HouseAdView>() : nullptr;
    if (!view) {
        if (o) o->Destroy();
        return fail("the board " + HouseAdNetwork::TemplateOf(format) + " cannot be made");
    }
    board_ = o->id();
    // It stays over a scene change that its caller starts at once.
    o->DontDestroyOnLoad();
    const auto& s = HouseAdSettings::Instance();
    view->rewarded = format == AdFormat::rewarded;
    view->timed = format != AdFormat::banner;
    view->closableAtOnce = format == AdFormat::rewarded || format == AdFormat::banner;
    view->seconds = format == AdFormat::rewarded       ? s.rewardedSeconds
                    : format == AdFormat::appOpen      ? s.appOpenSeconds
                    : format == AdFormat::interstitial ? s.interstitialSeconds
                                                       : s.bannerRotateSeconds;
    // Must follow the fields above, since Bind starts the countdown from `seconds` and sets the
    // close button from the flags. shared_from_this needs the HouseAd to be held by a shared_ptr,
    // as IELoad makes it.
    view->Bind(shared_from_this());
    if (format != AdFormat::banner) CoverGame(true);
    if (onOpened) onOpened();
    if (onImpression) onImpression();
}

void HouseAd::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (auto* o = engine::Scene::Get(board_)) {
        // Time is released only for a board still showing; after Closed the count has already gone
        // down.
        if (showing() && format != AdFormat::banner) CoverGame(false);
        o->Destroy();
    }
    board_ = {};
}

// Later calls stop at the flag, so time is released once and the reward reported once. The
// callback comes last and finds the board gone and its own hold on time released.
void HouseAd::Closed(bool earned) {
    if (closed_) return;
    closed_ = true;
    if (format != AdFormat::banner) CoverGame(false);
    if (auto* o = engine::Scene::Get(board_)) o->Destroy();
    board_ = {};
    if (onClosed) onClosed(earned);
}

void HouseAd::Clicked() {
    if (onClicked) onClicked();
}

// ---- the board ----

void HouseAdView::Bind(std::shared_ptr<HouseAd> shown) {
    ad = shown;
    const auto& p = shown->promotion;
    SetText(title, p.title);
    SetText(text, p.text);
    SetText(cta, p.cta);
    auto picture = [&](const std::string& path, const engine::SpriteRef& sprite) {
        if (auto* o = gameObject().Find(path))
            if (auto* img = o->Get<engine::Image>()) {
                img->image = sprite;
                o->SetActive(!sprite.empty());
            }
    };
    picture(art, p.art);
    picture(portrait, p.portrait);
    remaining_ = seconds;
    Refresh();
}

void HouseAdView::SetText(const std::string& path, const std::string& value) {
    if (auto* o = gameObject().Find(path))
        if (auto* t = o->Get<engine::Text>()) t->text = value;
}

void HouseAdView::Refresh() {
    bool canClose = closableAtOnce || remaining_ <= 0 || !timed;
    if (auto* o = gameObject().Find(close)) o->SetActive(canClose);
    if (timed) {
        // Rounds up, so 4.2 seconds left reads 5. The small subtraction keeps a float error from
        // adding a second: 5.00005 reads 5, not 6.
        std::string left = remaining_ > 0 ? fmt::format("{}", int(std::ceil(remaining_ - 1e-4f))) : "";
        if (rewarded) SetText(countdown, remaining_ > 0 ? "Reward in " + left + " s" : "Reward earned");
        else SetText(countdown, remaining_ > 0 ? "Close in " + left + " s" : "");
        if (rewarded) SetText(closeLabel, remaining_ > 0 ? "SKIP" : "CLOSE");
    }
}

namespace {
void OnTap(engine::GameObject& root, const std::string& path, std::function<void()> fn) {
    if (auto* o = root.Find(path))
        if (auto* b = o->Get<engine::Button>()) b->onClick.push_back(std::move(fn));
}
}  // namespace

void HouseAdView::Awake() {
    OnTap(gameObject(), close, [this] { Close(); });
    OnTap(gameObject(), action, [this] { Click(); });
}

void HouseAdView::Start() {
    if (timed) StartRoutine(IEPlay());
}

engine::Routine HouseAdView::IEPlay() {
    while (remaining_ > 0) {
        co_await engine::NextFrame();
        // Unscaled time, because CoverGame holds the game's own time at zero while a full-screen
        // board is up and a scaled countdown would not move.
        remaining_ -= engine::Time::unscaledDeltaTime;
        if (remaining_ <= 0) {
            remaining_ = 0;
            earned_ = rewarded;
        }
        Refresh();
    }
}

void HouseAdView::Close() {
    if (closing_) return;
    // The same test that shows the button in Refresh, repeated so that a direct call cannot end a
    // timed board early.
    if (!(closableAtOnce || remaining_ <= 0 || !timed)) return;
    closing_ = true;
    bool got = earned_;
    if (auto a = ad.lock()) a->Closed(got);
    else gameObject().Destroy();
}

void HouseAdView::Click() {
    if (auto a = ad.lock()) a->Clicked();
}

// ---- consent ----

AdConsentBoard::State AdConsentBoard::state() {
    // A saved number other than 1 or 2 reads as unknown, so the question is asked again.
    int v = SavePrefs::GetInt(kSaveKey, 0);
    return v == 1 ? agreed : v == 2 ? declined : unknown;
}

// Besides a saved answer, a missing engine or a board that cannot be made also runs `done` at
// once, so the caller is not held up. Nothing is saved in those two cases, and the next call tries
// again.
void AdConsentBoard::ShowIfRequired(std::function<void()> done) {
    auto* e = engine::Engine::Get();
    engine::GameObject* o = state() == unknown && e ? engine::Content::Get().Instantiate(e->scene(), "ads/consent") : nullptr;
    auto* board = o ? o->Get<AdConsentBoard>() : nullptr;
    if (!board) {
        if (o) o->Destroy();
        if (done) done();
        return;
    }
    o->DontDestroyOnLoad();
    board->done = std::move(done);
}

void AdConsentBoard::Awake() {
    OnTap(gameObject(), accept, [this] { Accept(); });
    OnTap(gameObject(), decline, [this] { Decline(); });
}

void AdConsentBoard::Accept() { Answer(agreed); }
void AdConsentBoard::Decline() { Answer(declined); }

void AdConsentBoard::Answer(State s) {
    SavePrefs::SetInt(kSaveKey, int(s));
    // Moved out first, because the callback is a member of the board about to be destroyed. The
    // answer is saved by then, so `done` can already read it through state().
    auto d = std::move(done);
    done = nullptr;
    gameObject().Destroy();
    if (d) d();
}

}  // namespace redoubt
