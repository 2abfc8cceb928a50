#pragma once
// What the two steering settings buttons share: a click plays "BtnClick" and moves an int
// preference on to its next value, one value per label, and the button's text shows the
// label of the stored value in the current language.
#include "host/UiWidgets.h"

#include <functional>
#include <string>
#include <vector>

struct SettingsCycle {
    // Stores and returns the value after the stored one of `key` (default 0), modulo
    // `count`; -1, and nothing stored, when there is nothing to cycle through.
    static int Next(const std::string& key, int count);
    // The stored value of `key` (default 0).
    static int Stored(const std::string& key);
    // The label at `index` from `indonesian` when `language` is not 0, else from `english`;
    // empty when that list has no such entry.
    static const std::string& Label(const std::vector<std::string>& english, const std::vector<std::string>& indonesian,
                                    int language, int index);
    // The click of `button` plays "BtnClick" and runs `cycle`; Unlisten removes it again.
    static void Listen(host::Button* button, const void* owner, std::function<void()> cycle);
    static void Unlisten(host::Button* button);
};
