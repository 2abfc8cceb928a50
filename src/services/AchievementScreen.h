#pragma once
// The achievement screen the game draws for its game service: every achievement, whether
// it is unlocked, and the steps of the incremental ones.
#include "host/Object.h"
#include "host/PlayGames.h"
#include "host/UiWidgets.h"

#include <string>
#include <vector>

class AchievementScreen : public host::Behaviour<AchievementScreen> {
public:
    host::Ref<host::GameObject> panel;
    host::Ref<host::Text> statusLabel;
    std::vector<host::Ref<host::Text>> rows;

    void Open();
    void Close();

    // "[x] Gold medal" or "[ ] Parapap lovers  30/50", in the current language.
    static std::string RowText(const host::AchievementEntry& a, bool indonesian);

    void Awake() override;
    void OnDestroy() override;

    static void ResetStatics() { current_ = nullptr; }

private:
    static AchievementScreen* current_;
    void Fill(const host::AchievementList& list);
    uint64_t request_ = 0;
};
