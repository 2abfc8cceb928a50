#pragma once
// The scene's music and the two audio switches ("Music", "Sound": 1 on, 0 off, both on for
// a new installation), horn tunes by number, and the sound-toggled event the bus's engine
// and the kids' voices follow. Each scene that has music carries its own AudioManager; the
// newest one is `Instance`.
#include "host/Event.h"
#include "host/Object.h"

#include <string>
#include <string_view>

class AudioManager : public host::Behaviour<AudioManager> {
public:
    using OnSoundToggle = host::Event<int>;  // the new "Sound" value

    static constexpr const char* kMusicKey = "Music";
    static constexpr const char* kSoundKey = "Sound";
    static constexpr const char* kHornCategory = "Parapap";
    static constexpr const char* kHornPrefix = "Par_";

    static host::Ref<AudioManager> Instance;
    static OnSoundToggle onAudioToggle;

    std::string musicID;  // this scene's music item

    static void Play(std::string_view id);
    // Horn tune `id` counted from 0: "Par_01" … "Par_09", then "Par_10", "Par_11" …; the tune
    // sounding is cut off first, so at most one plays at a time.
    static void PlayParapap(int id);
    static std::string ParapapName(int id);
    static void StopParapap();
    // Flips "Sound": mutes or unmutes the effects, tells the listeners (who still read the
    // old value from the store), then stores it.
    static void ToggleSound();
    // Flips "Music": starts this scene's music or stops the music.
    void ToggleMusic();

    static bool MusicOn();
    static bool SoundOn();

    void Awake() override;
    void Start() override;
    // Developer keys: M flips the sound, N the music.
    void Update() override;

    static void ResetStatics();
};
