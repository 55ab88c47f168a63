/*
 * Types spoken lines into a speaker's panel and halts the battle around them. Talk picks the panel
 * and the localized text, and the routine it returns saves the battle's state, shows the panel and
 * polls the panel's active flag. The panel passes the text to its TextRuner, whose activate flag
 * separates typing from waiting: a tap reads it to decide between finishing the line and closing.
 * Clearing active is what lets the dialogue step restore the battle.
 */
#include "tutorials/Talk.h"

#include "battle/BattleCamera.h"
#include "battle/GamePlay.h"
#include "engine/anim/Skeleton.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "foundation/AudioManager.h"
#include "foundation/Language.h"

namespace redoubt {

REGISTER_COMPONENT(TextRuner)
REGISTER_COMPONENT(CharacterTalk)
REGISTER_COMPONENT(GameTutorials_TalkHandle)

using engine::GameObject;

// ---- the typewriter

void TextRuner::Awake() { textMesh = Get<engine::Text>(); }

void TextRuner::SetText(const std::string& t, std::function<void()> cb) {
    text = t;
    callBack = std::move(cb);
    Run();
}

void TextRuner::Run() {
    // Stops a line still being typed, so that two routines never write into the same text.
    StopRoutine(typing_);
    typing_ = StartRoutine(IEAction());
}

namespace {

/// The length in bytes of the UTF-8 character that starts with `c`.
size_t CharLength(unsigned char c) {
    // Tested from the largest lead byte down, since each bound also admits the longer forms. For
    // "é" (C3 A9) the byte C3 fails E0 but passes C0, giving 2.
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

}  // namespace

engine::Routine TextRuner::IEAction() {
    activate = true;
    std::string shown;
    for (size_t i = 0; i < text.size();) {
        // Clamped to what is left: a three-byte lead with two bytes remaining takes 2, so a
        // cut-off string never reads past its end.
        size_t n = std::min(CharLength(static_cast<unsigned char>(text[i])), text.size() - i);
        shown.append(text, i, n);
        i += n;
        if (textMesh) textMesh->text = shown;
        AudioManager::PlaySoundStatic("key_board", true);
        // Real time, so the letters keep coming while the battle's clock stands still.
        co_await engine::RealSeconds(timeJump);
    }
    activate = false;
    if (callBack) callBack();
}

void TextRuner::Ignore() {
    StopRoutine(typing_);
    if (textMesh) textMesh->text = text;
    // The stopped routine will never reach its own callback, so it is called from here.
    if (callBack) callBack();
    activate = false;
}

// ---- a speaker's panel

void CharacterTalk::Awake() {
    anim = Get<engine::SkeletonAnimator>();
    textRuner = gameObject().GetInChildren<TextRuner>(true);
    if (GameObject* c = gameObject().Find(catcher)) {
        c->SetActive(false);
        if (auto* b = c->Get<engine::Button>()) b->onClick.push_back([this] { Next(); });
    }
}

void CharacterTalk::Show(const std::string& text) {
    gameObject().SetActive(true);
    if (anim) anim->Play("show", true);
    active = true;
    if (GameObject* c = gameObject().Find(catcher)) c->SetActive(true);
    if (textRuner) {
        textRuner->text = text;
        // The panel needs no callback: Update and Next read the runner's activate flag instead.
        textRuner->callBack = nullptr;
        textRuner->Run();
    }
}

void CharacterTalk::Next() {
    // Taps that arrive after the panel has closed do nothing.
    if (!active) return;
    if (textRuner && textRuner->activate) {
        textRuner->Ignore();
        return;
    }
    if (anim) anim->Play("hide", true);
    active = false;
    if (GameObject* c = gameObject().Find(catcher)) c->SetActive(false);
}

void CharacterTalk::Update() {
    if (GameObject* o = gameObject().Find(continueObj)) {
        bool on = active && textRuner && !textRuner->activate;
        if (o->activeSelf() != on) o->SetActive(on);
    }
}

// ---- the dialogue step

CharacterTalk* GameTutorials_TalkHandle::Panel(TypeCharacterTalk type) const {
    const std::string& path = type == TypeCharacterTalk::man ? manTalk : type == TypeCharacterTalk::girl2 ? girlTalk2 : girlTalk;
    GameObject* o = path.empty() ? nullptr : scene().Find(path);
    return o ? o->Get<CharacterTalk>() : nullptr;
}

engine::Routine GameTutorials_TalkHandle::Talk(const std::string& key, TypeCharacterTalk type) {
    switch (type) {
        case TypeCharacterTalk::man:
        case TypeCharacterTalk::girl2:
        case TypeCharacterTalk::girl:
            // If the speaker has no panel, the previous one is kept and says the line.
            if (CharacterTalk* p = Panel(type)) characterTalk = p;
            break;
    }
    // The text goes in by value, so the routine's frame owns it and the caller's key need not
    // outlive this call.
    return IETalk(language::LanguageManager::GetText(key));
}

engine::Routine GameTutorials_TalkHandle::IETalk(std::string text) {
    GamePlay_UIs* uis = GamePlay_UIs::Instance();
    bool activeUI = uis ? uis->activeUI : true;
    if (uis) uis->SetActiveUI(false);
    bool cameraMove = Camera_Movement::Active();
    Camera_Movement::SetActive(false);
    GamePlay_State* state = GamePlay_State::Instance();
    bool tutorial = state ? state->isTutorial : false;
    if (state) state->SetIsTutorial(true);
    if (characterTalk) {
        characterTalk->Show(text);
        co_await engine::Until([this] { return !characterTalk || !characterTalk->active; });
    }
    // Puts back the saved value rather than false, so a battle already in tutorial state stays in
    // it.
    if (state) state->SetIsTutorial(tutorial);
    Camera_Movement::SetActive(cameraMove);
    if (uis) uis->SetActiveUI(activeUI);
    co_await engine::RealSeconds(1);
}

}  // namespace redoubt
