#pragma once
// The what's-new popup of the menu: shown once per installation ("u1.2.5"), in the
// language of the settings, switching with it while open.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <array>
#include <string>

class AnnouncementManager : public host::Behaviour<AnnouncementManager> {
public:
    static constexpr const char* kPrefKey = "u1.2.5";

    host::Ref<host::GameObject> anGO;
    host::Ref<host::Text> anLabel;
    host::Ref<host::Text> debug;  // not used
    host::Ref<host::Text> titleLabel;
    host::Ref<host::Button> okBtn;
    std::array<std::string, 2> annoucement{"- Optimization.\n- Bug fixing.", "- Optimisasi.\n- Bug Fixing."};
    std::array<std::string, 2> title{"WHAT'S NEW", "YANG BARU"};

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void SetText(int index);
};
