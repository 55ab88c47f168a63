#pragma once
// The talking character of the guided battles: a speaker's panel comes up, types its line letter by letter
// with a key click, and waits; the first tap finishes the line, the second sends the panel away. The
// dialogue step holds the battle (its time stands still, the HUD and the camera drag are put away) for as
// long as the panel waits, then gives back exactly what it found.
#include <string>

#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

namespace engine {
class SkeletonAnimator;
class Text;
}  // namespace engine

namespace redoubt {

enum class TypeCharacterTalk { girl = 0, girl2 = 1, man = 2 };

/// Types a line into the text beside it.
class TextRuner : public engine::Component {
public:
    float timeJump = 0.01f;  ///< Real seconds between two letters.
    FIELDS(timeJump)

    bool activate = false;
    engine::Text* textMesh = nullptr;
    std::string text;
    std::function<void()> callBack;

    void SetText(const std::string& text, std::function<void()> callBack);
    /// Finishes the line at once.
    void Ignore();
    engine::Routine IEAction();
    /// Starts typing the stored line.
    void Run();

    void Awake() override;

private:
    engine::RoutineId typing_{};
};

/// One speaker's panel: `show` and `hide` are its animations; a tap on its catcher calls Next.
class CharacterTalk : public engine::Component {
public:
    std::string catcher = "Catcher";  ///< The full-screen child that takes the taps while the panel talks.
    std::string continueObj = "Panel/Continue";  ///< Shown once the line is out.
    FIELDS(catcher, continueObj)

    bool active = false;
    engine::SkeletonAnimator* anim = nullptr;
    TextRuner* textRuner = nullptr;

    void Show(const std::string& text);
    void Next();

    void Awake() override;
    void Update() override;
};

/// The dialogue step on the battle's tutorial object.
class GameTutorials_TalkHandle : public engine::Component {
public:
    std::string girlTalk, girlTalk2, manTalk;  ///< Scene paths of the three panels.
    FIELDS(girlTalk, girlTalk2, manTalk)

    CharacterTalk* characterTalk = nullptr;

    /// Says the localized line of `key` with that speaker; the caller waits on the answer.
    engine::Routine Talk(const std::string& key, TypeCharacterTalk typeCharacterTalk);
    engine::Routine IETalk(std::string text);

    /// The panel of a speaker, or null.
    CharacterTalk* Panel(TypeCharacterTalk type) const;
};

}  // namespace redoubt

ENUM_NAMES(redoubt::TypeCharacterTalk, girl, girl2, man)
