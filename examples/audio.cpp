// Audio: named items with categories, played and stopped by name, muted as a group, and
// audio sources whose volume and pitch their owner sets every frame. Without a sound
// device the runtime keeps a recording backend, which tells what started and what sounds.
#include "host/Audio.h"
#include "host/AudioRecording.h"
#include "host/AudioSource.h"
#include "host/Object.h"
#include "host/Runtime.h"

#include <cstdio>
#include <memory>

// A sound set of its own; the game's comes from sounds.json in its data folder.
constexpr const char* kSounds = R"({"items": [
  {"name": "Par_1",    "category": "Parapap", "length": 1.2},
  {"name": "Par_2",    "category": "Parapap", "length": 1.4},
  {"name": "BtnClick", "category": "UI",      "length": 0.1},
  {"name": "Engine",   "category": "Engine",  "length": 0.5, "loop": true}
]})";

int main() {
    host::Runtime rt;
    rt.audio().SetSoundSet(std::make_shared<host::SoundSet>(host::SoundSet::Parse(kSounds)));
    host::RecordingBackend* heard = rt.audio().recording();

    host::Audio::Play("BtnClick");
    host::Audio::Play("Par_1", 0.8f);  // at 80 % of the item's own volume
    rt.Step(0.02f);
    std::printf("horn sounding: %s\n", host::Audio::IsPlaying("Par_1") ? "yes" : "no");
    host::Audio::StopCategory("Parapap", 0.2f);  // every horn tune, with a short fade
    rt.Step(0.5f);

    host::Audio::MuteAllSfx();
    const bool playedMuted = host::Audio::Play("Par_2");  // a one-shot asked for while muted is dropped
    host::Audio::UnmuteAllSfx();

    // an engine: a looping source whose pitch follows the speed
    auto* engine = rt.CreateObject("Bus")->AddComponent<host::AudioSource>();
    engine->clip = "Engine";
    engine->loop = true;
    engine->Play();
    for (float speed = 0.0f; speed <= 80.0f; speed += 20.0f) {
        engine->pitch = 0.8f + speed / 80.0f;
        rt.Step(0.02f);
    }

    for (const auto& s : heard->history()) std::printf("started %-8s in %-7s at volume %.1f\n", s.name.c_str(),
                                                       s.category.c_str(), static_cast<double>(s.volume));
    const auto* voice = heard->FindPlaying("Engine");
    std::printf("the engine sounds at pitch %.1f\n", voice ? static_cast<double>(voice->pitch) : 0.0);
    const bool ok = heard->CountStarted("Par_1") == 1 && !playedMuted && !host::Audio::IsPlaying("Par_1") &&
                    voice && voice->pitch > 1.7f;
    return ok ? 0 : 1;
}
