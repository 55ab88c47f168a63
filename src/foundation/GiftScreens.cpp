/*
 * Shows gifts on small screen parts and grants them in return for a watched advertisement. Both
 * granting components ask through the showRewarded link of CatalogLinks and do nothing while that
 * link is unset. The answer comes back in a callback, which grants only if the component's object
 * is still alive. Granting runs under a SaveBatch, calls Use on the component's own copy of the
 * gift, then hands that copy to the optional flyGift link.
 */
#include "foundation/GiftScreens.h"

#include <fmt/format.h>

#include <memory>

#include "engine/content/Content.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "engine/ui/Wiring.h"
#include "foundation/CatalogLinks.h"
#include "foundation/SavePrefs.h"

namespace redoubt {

GameObjectRenderer* GiftPreview::objectRenderer() {
    auto* r = gameObject().Get<GameObjectRenderer>();
    return r ? r : gameObject().Add<GameObjectRenderer>();
}

void GiftPreview::Setup(const Gift& gift) {
    // The picture is a copy of the gift's template, held by the renderer beside the preview.
    GameObjectRenderer* renderer = objectRenderer();
    renderer->SetTemplate(gift.picture);
    if (engine::GameObject* p = renderer->gameObjectRenderer()) p->name = "Picture";
    countText_ = gift.count <= 0 ? std::string() : fmt::format("{1}{0}", gift.count, showExtension ? "+" : "");
    if (auto* label = gameObject().Find(countLabel))
        if (auto* text = label->Get<engine::Text>()) text->text = countText_;
}

engine::GameObject* GiftPreview::picture() const {
    auto* r = gameObject().Get<GameObjectRenderer>();
    return r ? r->gameObjectRenderer() : nullptr;
}

void GiftVideo::Awake() { preview_ = gameObject().Get<GiftPreview>(); }

void GiftVideo::Start() { engine::OnClick(gameObject().Find(buttonWatchVideo), [this] { WatchVideo(); }); }

void GiftVideo::Setup(const Gift& gift) {
    // Covers a Setup that runs before Awake, when preview_ is still null.
    if (!preview_) preview_ = gameObject().Get<GiftPreview>();
    gift_ = gift.CloneGift();
    // A new offer clears the mark, so the same widget can grant again after an earlier gift.
    granted_ = false;
    if (preview_) preview_->Setup(*gift_);
    if (auto* button = gameObject().Find(buttonWatchVideo)) button->SetActive(true);
}

void GiftVideo::WatchVideo() {
    if (!gift_ || granted_) return;
    auto& show = CatalogLinks::Get().showRewarded;
    if (!show) return;
    // The callback captures a bare this pointer, so the id is taken now and checked before this is
    // used.
    engine::ObjectId self = gameObject().id();
    show("gift_video", [this, self] {
        if (engine::Scene::IsAlive(self)) OnVideoWatched();
    });
}

void GiftVideo::OnVideoWatched() {
    SaveBatch batch;
    if (!gift_ || granted_) return;
    granted_ = true;
    gift_->Use();
    if (auto& fly = CatalogLinks::Get().flyGift) fly(*gift_, transform().position());
    if (auto* button = gameObject().Find(buttonWatchVideo)) button->SetActive(false);
}

void RewardItemVideoSupplies::Start() {
    if (auto* asset = engine::Content::Get().Data<Gift>(gift)) {
        reward_ = asset->CloneGift();
        reward_->count = count;
    }
}

void RewardItemVideoSupplies::OnClickWatchVideo() {
    auto& show = CatalogLinks::Get().showRewarded;
    if (!show) return;
    ++requests_;
    engine::ObjectId self = gameObject().id();
    // The flag is made per tap and shared by all copies of the callback. Two taps can therefore
    // pay twice, once for each request.
    auto answered = std::make_shared<bool>(false);
    show("supplies_video", [this, self, answered] {
        // The answer of one video pays once, however often it comes.
        if (*answered) return;
        *answered = true;
        if (engine::Scene::IsAlive(self)) OnVideoWatched();
    });
}

void RewardItemVideoSupplies::OnVideoWatched() {
    SaveBatch batch;
    // Covers an answer that comes before Start made the copy. If no asset has the name in gift,
    // reward_ stays null and nothing is granted or counted.
    if (!reward_) Start();
    if (!reward_) return;
    ++granted_;
    reward_->Use();
    if (auto& fly = CatalogLinks::Get().flyGift) fly(*reward_, transform().position());
    for (auto& h : onRewarded)
        if (h) h();
}

REGISTER_COMPONENT(GiftPreview)
REGISTER_COMPONENT(GiftVideo)
REGISTER_COMPONENT(RewardItemVideoSupplies)

}  // namespace redoubt
