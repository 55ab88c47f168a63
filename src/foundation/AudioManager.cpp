/*
 * Plays effects and music by key through the engine's mixer, with saved volumes and a pause that
 * silences by volume. Awake builds the key table, applies the saved volumes and hooks itself into
 * the interface's click sounds and into scene loading. The static calls go through Instance() and
 * do without sound when the service or the mixer is absent. A request by key passes the hold, then
 * Find, then the private Play, which remembers looping voices in loops_ so that Clean and UnLoop
 * can stop them later.
 */
#include "foundation/AudioManager.h"

#include <algorithm>
#include <spdlog/spdlog.h>

#include "engine/app/Engine.h"
#include "engine/content/Content.h"
#include "engine/scene/Time.h"
#include "engine/ui/Controls.h"
#include "foundation/SavePrefs.h"

namespace redoubt {

REGISTER_COMPONENT(AudioManager)
REGISTER_COMPONENT(Sounder)
REGISTER_COMPONENT(ButtonSounds)
REGISTER_DATA(AudioPackList)

namespace {

engine::Audio* Mixer() {
    engine::Engine* e = engine::Engine::Get();
    return e ? &e->audio() : nullptr;
}

}  // namespace

// ---- volumes

float AudioManager::VolumeSound() { return SavePrefs::GetFloat(kVolumeSound, 1.f); }

// While paused, only the saved value changes, as touching the mixer would break the silence;
// UnPause applies it later. Without an instance it is saved too, and Awake picks it up. Values are
// clamped, so 1.4 is saved as 1.
void AudioManager::SetVolumeSound(float v) {
    v = std::clamp(v, 0.f, 1.f);
    if (Instance() && !Instance()->paused_)
        if (auto* a = Mixer()) {
            a->SetVolume(engine::VolumeGroup::Sfx, v);
            a->SetVolume(engine::VolumeGroup::Ui, v);
        }
    SavePrefs::SetFloat(kVolumeSound, v);
}

float AudioManager::VolumeMusic() { return SavePrefs::GetFloat(kVolumeMusic, 0.8f); }

void AudioManager::SetVolumeMusic(float v) {
    v = std::clamp(v, 0.f, 1.f);
    if (Instance() && !Instance()->paused_)
        if (auto* a = Mixer()) a->SetVolume(engine::VolumeGroup::Music, v);
    SavePrefs::SetFloat(kVolumeMusic, v);
}

// ---- the service

void AudioManager::Awake() {
    LastingService<AudioManager>::Awake();
    // A duplicate leaves before it can chain a second scene handler or change the mixer.
    if (duplicate()) return;
    gameObject().name = "AudioManager";
    Register();
    if (auto* a = Mixer()) {
        a->SetVolume(engine::VolumeGroup::Sfx, VolumeSound());
        a->SetVolume(engine::VolumeGroup::Ui, VolumeSound());
        a->SetVolume(engine::VolumeGroup::Music, VolumeMusic());
    }
    // The interface's own click sounds pass through here, so they keep the hold and the volume.
    engine::UiSounds::play = [](const engine::SoundRef& s) { PlaySoundStatic(s.name); };
    // What the last scene left behind ends as the next one loads.
    if (engine::Engine* e = engine::Engine::Get()) {
        auto earlier = std::move(e->onSceneLoaded);
        // The handler holds no pointer to this object and asks Instance() on each load, so it may
        // outlive the service.
        e->onSceneLoaded = [earlier](engine::Scene& s) {
            if (earlier) earlier(s);
            if (Instance()) {
                Clean();
                UnLoop();
            }
        };
    }
}

void AudioManager::OnDestroy() {
    // A duplicate being destroyed must not take the click sounds away from the live service.
    if (Instance() == this) engine::UiSounds::play = nullptr;
    LastingService<AudioManager>::OnDestroy();
}

void AudioManager::Register() {
    clips_.clear();
    if (!table.empty() && engine::Content::Get().HasData(table)) {
        if (auto* list = engine::Content::Get().Data<AudioPackList>(table)) {
            for (auto& c : list->clips) {
                if (std::any_of(clips_.begin(), clips_.end(), [&](auto& k) { return k.name == c.name; })) {
                    spdlog::warn("Exist key {}", c.name);
                    continue;
                }
                clips_.push_back(c);
            }
        }
    }
}

const AudioPackClip* AudioManager::Find(const std::string& keyName) {
    AudioManager* m = Instance();
    if (!m || keyName.empty()) return nullptr;
    for (auto& c : m->clips_)
        if (c.name == keyName) return &c;
    // A built clip is its own key. Kept so that the pointer handed out stays valid.
    if (auto* a = Mixer(); a && a->Has(keyName)) {
        m->clips_.push_back({keyName, {keyName}, false});
        return &m->clips_.back();
    }
    return nullptr;
}

// Expired entries stay in held_ until the next play without overlap, so the time is checked here
// as well.
std::vector<std::string> AudioManager::Held() {
    std::vector<std::string> out;
    if (AudioManager* m = Instance())
        for (auto& [k, until] : m->held_)
            if (engine::Time::unscaledTime < until) out.push_back(k);
    return out;
}

int AudioManager::Play(const AudioPackClip& clip, float volumeScale) {
    engine::Audio* a = Mixer();
    if (!a || clip.audioClip.empty()) return -1;
    int voice = a->Play(clip.audioClip.name, volumeScale, engine::VolumeGroup::Sfx, clip.loop);
    if (clip.loop && voice >= 0) loops_.push_back(voice);
    return voice;
}

int AudioManager::PlaySoundStatic(const std::string& keyName, bool overlap) {
    AudioManager* m = Instance();
    if (!m) return -1;
    if (!overlap) {
        double now = engine::Time::unscaledTime;
        auto& h = m->held_;
        // A key started at 10.0 is held until 10.1: a request at 10.05 answers -1 and does not
        // prolong the hold, one at 10.2 plays. With overlap the hold is neither checked nor set.
        h.erase(std::remove_if(h.begin(), h.end(), [&](auto& e) { return now >= e.second; }), h.end());
        if (std::any_of(h.begin(), h.end(), [&](auto& e) { return e.first == keyName; })) return -1;
        // Held before it is looked up: an unknown key is held too.
        h.emplace_back(keyName, now + kHoldSeconds);
    }
    const AudioPackClip* clip = Find(keyName);
    return clip ? m->Play(*clip, 1) : -1;
}

int AudioManager::PlaySoundStatic(const AudioPackClip* clip) {
    AudioManager* m = Instance();
    if (!m || !clip) return -1;
    return m->Play(*clip, 1);
}

void AudioManager::PlayMusicStatic(const std::string& keyName) {
    const AudioPackClip* clip = Find(keyName);
    // Null must not reach the other overload, which takes it as a request to fade the music out.
    if (!clip) {
        spdlog::warn("Not exist key {}", keyName);
        return;
    }
    PlayMusicStatic(clip);
}

void AudioManager::PlayMusicStatic(const AudioPackClip* clip) {
    if (!Instance()) return;
    engine::Audio* a = Mixer();
    if (!a) return;
    // The mixer keeps the current track playing when it is asked for again, and knows when a track that
    // does not loop has ended, so such a track can be asked for again afterwards.
    if (!clip || clip->audioClip.empty()) a->StopMusic(kMusicFade);
    else a->PlayMusic(clip->audioClip.name, kMusicFade, clip->loop);
}

void AudioManager::Pause() {
    AudioManager* m = Instance();
    engine::Audio* a = Mixer();
    // Pauses are not counted: a second Pause returns here, and one UnPause ends both.
    if (!m || !a || m->paused_) return;
    m->paused_ = true;
    for (auto g : {engine::VolumeGroup::Sfx, engine::VolumeGroup::Ui, engine::VolumeGroup::Music}) a->SetVolume(g, 0);
}

void AudioManager::UnPause() {
    AudioManager* m = Instance();
    engine::Audio* a = Mixer();
    if (!m || !a || !m->paused_) return;
    m->paused_ = false;
    // The volumes come from the saved settings, so a change made during the pause takes effect
    // now.
    a->SetVolume(engine::VolumeGroup::Sfx, VolumeSound());
    a->SetVolume(engine::VolumeGroup::Ui, VolumeSound());
    a->SetVolume(engine::VolumeGroup::Music, VolumeMusic());
}

bool AudioManager::paused() { return Instance() && Instance()->paused_; }

void AudioManager::Clean() {
    AudioManager* m = Instance();
    engine::Audio* a = Mixer();
    if (!m || !a || !m->paused_) return;
    // What was held by a pause is dropped; the music is left to the next scene's request.
    for (int v : m->loops_) a->Stop(v);
    m->loops_.clear();
    UnPause();
}

// Unlike Clean, it works whether or not the sound is paused, so at a scene load it catches the
// loops of an unpaused scene.
void AudioManager::UnLoop() {
    AudioManager* m = Instance();
    engine::Audio* a = Mixer();
    if (!m || !a) return;
    for (int v : m->loops_) a->Stop(v);
    m->loops_.clear();
}

// ---- Sounder, ButtonSounds

void Sounder::OnEnable() {
    // Enabling stops the pending play with the routine; a new wait starts.
    StopAllRoutines();
    // `self` is a parameter because a coroutine copies its parameters into its frame; a captured
    // `this` would go with the temporary lambda, before the wait is over.
    StartRoutine([](Sounder* self) -> engine::Routine {
        co_await engine::Seconds(self->timeDelay);
        self->Play();
    }(this));
}

void Sounder::Play() { AudioManager::PlaySoundStatic(soundName); }

void ButtonSounds::Awake() {
    if (auto* b = gameObject().Get<engine::Button>()) b->onClick.push_back([this] { OnClick(); });
    // The toggle's new state is ignored, so turning on and off sound alike.
    if (auto* t = gameObject().Get<engine::Toggle>()) t->onChanged.push_back([this](bool) { OnClick(); });
}

void ButtonSounds::OnClick() { AudioManager::PlaySoundStatic(soundName); }

}  // namespace redoubt
