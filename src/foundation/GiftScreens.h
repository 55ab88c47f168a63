#pragma once
// The small screen parts that show and grant gifts: a gift's preview with its count, a gift offered for
// watching an advertisement, and supplies bought the same way.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "foundation/Gifts.h"
#include "foundation/Widgets.h"

namespace redoubt {

/// Shows a gift: its picture template as a child object named "Picture", and its count on the text of the
/// child `countLabel` ("+50", or "50" without the extension; nothing for a count of 0 or less).
class GiftPreview : public engine::Component {
public:
    std::string countLabel = "Count";
    bool showExtension = true;
    FIELDS(countLabel, showExtension)

    void Setup(const Gift& gift);
    const std::string& countText() const { return countText_; }
    /// The copy of the gift's picture template, or null.
    engine::GameObject* picture() const;
    /// The renderer on the preview's object that holds the picture (made when there is none).
    GameObjectRenderer* objectRenderer();

private:
    std::string countText_;
};

/// A gift offered for a rewarded advertisement. `buttonWatchVideo` names the child that holds the watch
/// button: a tap on it asks for the advertisement, and it is switched off once the gift is granted.
class GiftVideo : public engine::Component {
public:
    std::string buttonWatchVideo = "Watch";
    FIELDS(buttonWatchVideo)

    void Awake() override;
    void Start() override;
    /// Keeps its own copy of the gift and shows it, offered anew.
    void Setup(const Gift& gift);
    /// Asks for a rewarded advertisement ("gift_video"); the gift is granted once it was watched.
    void WatchVideo();
    /// Grants the gift, once for each offer however often the advertisement answers.
    void OnVideoWatched();
    const Gift* gift() const { return gift_.get(); }

private:
    GiftPreview* preview_ = nullptr;
    std::unique_ptr<Gift> gift_;
    bool granted_ = false;
};

/// Supplies for a rewarded advertisement ("supplies_video"): `count` of the gift asset `gift`; once
/// granted, every `onRewarded` handler runs. Each tap asks for a video, and each video pays once: a
/// second answer to the same request pays nothing.
class RewardItemVideoSupplies : public engine::Component {
public:
    std::string gift;
    int count = 0;
    FIELDS(gift, count)
    std::vector<std::function<void()>> onRewarded;

    /// Makes the copy of the gift with this component's count. The asset keeps the count it was authored
    /// with, so two of these sharing one gift asset each grant their own count.
    void Start() override;
    void OnClickWatchVideo();
    void OnVideoWatched();
    const Gift* reward() const { return reward_.get(); }
    /// Videos asked for, and gifts granted.
    int requests() const { return requests_; }
    int granted() const { return granted_; }

private:
    std::unique_ptr<Gift> reward_;
    int requests_ = 0, granted_ = 0;
};

}  // namespace redoubt
