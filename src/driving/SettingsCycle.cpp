/*
 * Each step reads the preference afresh and writes the new value at once, so no copy is kept here
 * and a later Stored call returns the new value.
 */
#include "driving/SettingsCycle.h"

#include "host/Audio.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"

int SettingsCycle::Stored(const std::string& key) { return host::Runtime::Current().prefs().GetInt(key, 0); }

int SettingsCycle::Next(const std::string& key, int count) {
    if (count <= 0) return -1;
    // The double modulo brings a negative stored value back into range: -5 with count 3 gives -4 %
    // 3 = -1, then 2.
    const int next = ((Stored(key) + 1) % count + count) % count;
    host::Runtime::Current().prefs().SetInt(key, next);
    return next;
}

const std::string& SettingsCycle::Label(const std::vector<std::string>& english,
                                        const std::vector<std::string>& indonesian, int language, int index) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    const std::vector<std::string>& labels = language != 0 ? indonesian : english;
    return index >= 0 && static_cast<size_t>(index) < labels.size() ? labels[static_cast<size_t>(index)] : none;
}

void SettingsCycle::Listen(host::Button* button, const void* owner, std::function<void()> cycle) {
    if (!button) return;
    button->onClick.AddListener(owner, [cycle = std::move(cycle)] {
        host::Audio::Play("BtnClick");
        cycle();
    });
}

void SettingsCycle::Unlisten(host::Button* button) {
    if (button) button->onClick.RemoveAllListeners();
}
