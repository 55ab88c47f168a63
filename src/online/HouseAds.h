#pragma once
// The house advertising network: our own short promotions of the game's modes and offers, in the four
// formats (banner, interstitial, rewarded, app-open), drawn as interface boards from content/templates/ads/.
// It behaves as an advertising network does toward the game: an advertisement is loaded ahead (a short
// real-time wait), has a ready test, is shown once, and reports opened, clicked, closed and failures; a
// unit or format it has no promotion for answers "no fill" honestly. Full-screen formats run on real time
// with a countdown: an interstitial or app-open advertisement can be closed once it has run out, a rewarded
// one at any time, but it earns its reward only when watched to the end. The game's time stands still
// while a full-screen advertisement covers it, as it would while the application is in the background.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/scene/Registry.h"

namespace redoubt {

enum class AdFormat : int { banner, interstitial, rewarded, appOpen };

/// One promotion: what it shows, and in which formats.
struct HousePromotion {
    std::string id;
    std::vector<AdFormat> formats;
    std::string title;
    std::string text;
    engine::SpriteRef art;       ///< an icon of the mode or offer
    engine::SpriteRef portrait;  ///< a hero or speaker beside it
    std::string cta;             ///< the button's label
    FIELDS(id, formats, title, text, art, portrait, cta)
};

/// "HouseAds": the network's promotions, units and timings.
class HouseAdSettings final : public engine::DataAsset {
public:
    float loadSeconds = 0.4f;          ///< real seconds a load takes
    float interstitialSeconds = 5;
    float rewardedSeconds = 15;
    float appOpenSeconds = 4;
    float bannerRotateSeconds = 30;
    std::vector<std::string> units;    ///< the unit ids the network fills; any other fails to load
    std::vector<HousePromotion> promotions;
    FIELDS(loadSeconds, interstitialSeconds, rewardedSeconds, appOpenSeconds, bannerRotateSeconds, units, promotions)

    static const HouseAdSettings& Instance();
    /// Replaces the settings for the rest of the run (tests); null: back to the asset.
    static void Use(const HouseAdSettings* settings);
};

/// A loaded advertisement, shown at most once.
class HouseAd : public std::enable_shared_from_this<HouseAd> {
public:
    AdFormat format = AdFormat::interstitial;
    HousePromotion promotion;
    std::string unitId;

    std::function<void()> onOpened, onClicked, onImpression;
    /// `earned`: a rewarded advertisement ran to its end.
    std::function<void(bool earned)> onClosed;
    std::function<void(const std::string& error)> onFailedToOpen;

    bool CanShow() const { return !shown_ && !destroyed_; }
    bool showing() const { return shown_ && !closed_; }
    /// Puts the board on the screen; a board that cannot be made fails to open.
    void Show();
    /// Takes the board down without a close report (a banner being hidden).
    void Destroy();

    // From the board.
    void Closed(bool earned);
    void Clicked();

    engine::ObjectId board() const { return board_; }

private:
    bool shown_ = false, closed_ = false, destroyed_ = false;
    engine::ObjectId board_;
};

class HouseAdNetwork {
public:
    using Loaded = std::function<void(std::shared_ptr<HouseAd> ad, const std::string& error)>;
    /// Loads an advertisement for the unit after the settings' load time, on `host`'s routines; `done` gets it
    /// or the error ("no fill: ...").
    static void Load(engine::Component& host, AdFormat format, const std::string& unitId, Loaded done);
    /// The promotion the next load of a format would get, or null for none.
    static const HousePromotion* Next(AdFormat format);
    /// The template of a format's board.
    static std::string TemplateOf(AdFormat format);

private:
    static engine::Routine IELoad(AdFormat format, std::string unitId, Loaded done);
};

/// The board of a shown advertisement: fills its texts and pictures from the promotion, counts down on
/// real time and offers the close button as its format allows.
class HouseAdView final : public engine::Component {
public:
    std::string title = "Frame/Title";
    std::string text = "Frame/Text";
    std::string art = "Frame/Art";
    std::string portrait = "Frame/Portrait";
    std::string cta = "Frame/Action/Label";
    std::string countdown = "Frame/Countdown";
    std::string close = "Frame/Close";
    std::string closeLabel = "Frame/Close/Label";
    std::string action = "Frame/Action";
    float seconds = 5;          ///< real seconds it runs
    bool rewarded = false;
    bool closableAtOnce = false;
    bool timed = true;          ///< false for a banner: it stays until taken down
    FIELDS(title, text, art, portrait, cta, countdown, close, closeLabel, action, seconds, rewarded, closableAtOnce, timed)

    std::weak_ptr<HouseAd> ad;

    void Bind(std::shared_ptr<HouseAd> shown);
    void Awake() override;
    void Start() override;
    /// The close button.
    void Close();
    /// A tap on the promotion.
    void Click();
    bool earned() const { return earned_; }
    float remaining() const { return remaining_; }

private:
    engine::Routine IEPlay();
    void SetText(const std::string& path, const std::string& value);
    void Refresh();
    bool earned_ = false, closing_ = false;
    float remaining_ = 0;
};

/// Asks once whether the player agrees to the promotions' events being counted; the answer is saved.
class AdConsentBoard final : public engine::Component {
public:
    enum State : int { unknown = 0, agreed = 1, declined = 2 };
    static constexpr const char* kSaveKey = "AdsConsent";
    std::string accept = "Frame/Accept", decline = "Frame/Decline";
    FIELDS(accept, decline)
    void Awake() override;
    static State state();
    /// Shows the board when the player has not answered yet; `done` runs once answered (at once otherwise).
    static void ShowIfRequired(std::function<void()> done);
    void Accept();
    void Decline();

    std::function<void()> done;

private:
    void Answer(State s);
};

}  // namespace redoubt

ENUM_NAMES(redoubt::AdFormat, banner, interstitial, rewarded, appOpen)
