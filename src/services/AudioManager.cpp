#include "services/AudioManager.h"

#include "host/Audio.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"

host::Ref<AudioManager> AudioManager::Instance;
AudioManager::OnSoundToggle AudioManager::onAudioToggle;
const host::StaticReset kStatics("AudioManager", &AudioManager::ResetStatics);

namespace {
host::PrefStore& Prefs() { return host::Runtime::Current().prefs(); }
// A switch reads as on unless it holds exactly 0, so a damaged value never leaves the
// player without a way back (the next toggle stores a clean 0).
int Switch(const char* key) { return Prefs().GetInt(key, 1) == 0 ? 0 : 1; }
}  // namespace

bool AudioManager::MusicOn() { return Switch(kMusicKey) == 1; }
bool AudioManager::SoundOn() { return Switch(kSoundKey) == 1; }

void AudioManager::Play(std::string_view id) { host::Audio::Play(id); }

std::string AudioManager::ParapapName(int id) {
    const std::string n = std::to_string(id + 1);
    // The test is on id, which is one below the printed number: id 8 prints 9 and needs the zero,
    // id 9 prints 10 and does not.
    return std::string(kHornPrefix) + (id <= 8 && id >= 0 ? "0" : "") + n;
}

void AudioManager::PlayParapap(int id) {
    StopParapap();
    host::Audio::Play(ParapapName(id));
}

void AudioManager::StopParapap() { host::Audio::StopCategory(kHornCategory, 0.0f); }

void AudioManager::ToggleSound() {
    const int a = (Switch(kSoundKey) + 1) % 2;
    if (a == 0)
        host::Audio::MuteAllSfx();
    else
        host::Audio::UnmuteAllSfx();
    if (onAudioToggle.HasListeners()) onAudioToggle.Raise(a);
    Prefs().SetInt(kSoundKey, a);
}

void AudioManager::ToggleMusic() {
    const int a = (Switch(kMusicKey) + 1) % 2;
    if (a == 1) {
        // In a scene without a music item nothing starts, but the switch is still stored as on.
        if (!musicID.empty()) host::Audio::PlayMusic(musicID);
    } else {
        host::Audio::StopMusic();
    }
    Prefs().SetInt(kMusicKey, a);
}

void AudioManager::Awake() { Instance = this; }

void AudioManager::Start() {
    // the music of the scene before goes on only until this one's takes over (a crossfade),
    // and stops when the music is switched off
    if (MusicOn() && !musicID.empty()) host::Audio::PlayMusic(musicID);
    else if (!MusicOn()) host::Audio::StopMusic();
    if (SoundOn())
        host::Audio::UnmuteAllSfx();
    else
        host::Audio::MuteAllSfx();
}

void AudioManager::Update() {
    const host::Input& input = host::Runtime::Current().input;
    if (input.GetKeyDown("M")) ToggleSound();
    if (input.GetKeyDown("N")) ToggleMusic();
}

void AudioManager::ResetStatics() {
    Instance.reset();
    onAudioToggle.Clear();
}
