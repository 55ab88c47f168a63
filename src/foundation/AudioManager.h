#pragma once
// The game's sound service: every sound effect and piece of music by its key, over engine::Audio.
//
// A key names an AudioPackClip: a clip the build made and whether it loops. The table is the data asset
// "AudioClips" (content/data/AudioClips.yaml); a key that is not in it but is itself the name of a built
// clip plays that clip. The same key is not started twice within 0.1 s of real time unless the caller asks
// for overlap, so fifty reward icons landing at once are heard as one. Music cross-fades over one second of
// real time, and asking for the music that plays already does nothing. The two volumes are saved.
//
// One AudioManager lives for the whole run (start-up makes it; a second copy destroys itself). At every
// scene load it stops what the last scene left paused and ends the looping effects it left.
#include <deque>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Singleton.h"

namespace redoubt {

/// One sound key: the clip it plays and whether it loops.
struct AudioPackClip {
    std::string name;          ///< The key.
    engine::SoundRef audioClip;
    bool loop = false;
    FIELDS(name, audioClip, loop)
};

/// The table of sound keys, in order; a key met twice keeps its first entry.
class AudioPackList : public engine::DataAsset {
public:
    std::vector<AudioPackClip> clips;
    FIELDS(clips)
};

class AudioManager final : public LastingService<AudioManager> {
public:
    static constexpr const char* kVolumeSound = "VolumeSound";
    static constexpr const char* kVolumeMusic = "VolumeMusic";
    static constexpr double kHoldSeconds = 0.1;  ///< Real time a key is held after it started.
    static constexpr float kMusicFade = 1;       ///< Seconds of real time of a music change.

    std::string table = "AudioClips";  ///< The data asset of the keys.
    FIELDS(table)

    // The saved volumes, 0..1; setting one applies it at once to everything that sounds, and saves it.
    static float VolumeSound();
    static void SetVolumeSound(float v);
    static float VolumeMusic();
    static void SetVolumeMusic(float v);

    /// Plays the key's sound once (or looping, as its entry says). Nothing (-1) without the service, while
    /// the key is held, or for an unknown key (which is held all the same).
    static int PlaySoundStatic(const std::string& keyName, bool overlap = false);
    /// Plays an entry directly, with no hold. -1 without the service.
    static int PlaySoundStatic(const AudioPackClip* clip);
    /// Cross-fades to the key's music; an unknown key logs "Not exist key " and the key.
    static void PlayMusicStatic(const std::string& keyName);
    /// Cross-fades to the entry's music; null fades the music out.
    static void PlayMusicStatic(const AudioPackClip* clip);

    /// The entry of a key, or null.
    static const AudioPackClip* Find(const std::string& keyName);
    /// Keys held now (started less than 0.1 s of real time ago).
    static std::vector<std::string> Held();

    /// Silences every effect and the music while the battle is paused, and gives them back. (The mixer
    /// cannot hold a voice in place, so what sounds goes on silently.)
    static void Pause();
    static void UnPause();
    static bool paused();
    /// Stops the effects that were left paused, and gives the sound back.
    static void Clean();
    /// Ends every looping effect that still sounds (music keeps its loop).
    static void UnLoop();

    void Awake() override;
    void OnDestroy() override;

private:
    void Register();
    int Play(const AudioPackClip& clip, float volumeScale);

    std::deque<AudioPackClip> clips_;  // stable: entries are handed out by pointer
    std::vector<std::pair<std::string, double>> held_;  // key, real time it is free again
    std::vector<int> loops_;                             // voices started looping
    bool paused_ = false;
};

/// Plays a key `timeDelay` seconds of game time after each enable; enabling it again within the delay starts
/// the wait over.
class Sounder final : public engine::Component {
public:
    float timeDelay = 0;
    std::string soundName;
    FIELDS(timeDelay, soundName)
    void OnEnable() override;
    void Play();
};

/// Plays a key when the button (or toggle) on its object is clicked.
class ButtonSounds final : public engine::Component {
public:
    std::string soundName;
    FIELDS(soundName)
    void Awake() override;
    void OnClick();
};

}  // namespace redoubt
