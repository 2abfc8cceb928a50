#pragma once
// One group of roadside kids: calls while it waits, cheers when the bus pleases it with
// the horn tune, and sounds disappointed once when the bus reaches it without doing so.
// The "ParapapLimit" zone behind the bus removes it.
#include "host/AudioSource.h"
#include "host/Object.h"
#include "host/Physics.h"

#include <array>
#include <string>
#include <vector>

class KidController;

class KidGroup : public host::Behaviour<KidGroup> {
public:
    static constexpr const char* kLimitTag = "ParapapLimit";
    static constexpr float kMissDistance = 5.0f;  // the bus this near (or past) disappoints the group
    static constexpr float kCheerVolume = 0.8f;   // share of the "Sound" switch the cheer plays at

    std::vector<host::Ref<KidController>> kids;  // the children of the group
    host::Ref<host::AudioSource> audio;          // the group's voice
    // [0] the waiting call (looped), [1] the disappointed sound, [2] the cheer. A fixed
    // three, so a group with a clip left out plays nothing there instead of failing.
    std::array<std::string, 3> clip;
    bool isHappy = false;

    // The bus pleased the group.
    void Action();
    // The voice volume: 1 with sound on, 0 with it off.
    void SetAudioVolume(int i);

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnTriggerEnter(host::Collider& other) override;

private:
    static float SoundSwitch();  // the "Sound" preference as a volume, 1 or 0
};
