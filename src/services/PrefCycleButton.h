#pragma once
// A settings button that moves an int preference on to its next value (values[0] when the
// stored one is none of them) and shows the value's label in the current language.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <functional>
#include <string>
#include <vector>

class PrefCycleButton : public host::Behaviour<PrefCycleButton> {
public:
    host::Ref<host::Button> btn;
    host::Ref<host::Text> label;
    std::string prefKey;
    int defaultValue = 0;
    std::vector<int> values{0, 1};
    std::vector<std::string> labels;     // English, one per value
    std::vector<std::string> labelsInd;  // Indonesian, one per value
    std::function<void(int)> onChanged;  // after a click has stored the new value

    // The stored value's place in `values` (0 when it is none of them).
    int Index() const;
    void Cycle();
    void SetText(int language);

    void OnEnable() override;
    void OnDisable() override;
};
