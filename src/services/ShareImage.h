#pragma once
// Shares a screenshot for coins: the screen read at the end of the frame is written as a
// PNG named by the local time into the data directory and handed to the platform's share
// with the game's text and link. The first three shares of a period pay 100 coins each;
// the fourth starts a 24-hour wait, after which the count returns to three.
//
// A write or a hand-over that fails ends the share, says why on the toast, pays nothing
// and leaves the button ready for another try.
#include "host/Object.h"
#include "host/Routine.h"
#include "host/Ui.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>

class ShareImage : public host::Behaviour<ShareImage> {
public:
    static constexpr const char* kCountKey = "ShareCount";
    static constexpr const char* kLastKey = "LastShare";
    static constexpr int kRewardedShares = 3;
    static constexpr int kReward = 100;
    static constexpr double kWaitHours = 24.0;

    bool isProcessing = false;
    std::string shareText = "Realistic bus driving with simple control, so much FUN!!\n";
    std::string gameLink = "Download now https://play.google.com/store/apps/details?id=com.parapap.bus";
    std::string subject = "Play Now!";
    std::string imageName = "test";
    host::Ref<host::Text> debug;
    host::Ref<host::GameObject> shareGO;    // switched off after each share
    host::Ref<host::GameObject> incentive;  // the reward marker
    host::Ref<host::Text> toast;            // where the picture went, or why it did not
    float toastSeconds = 4.0f;
    // The toast's texts {English, Indonesian} (scene data). The saved picture's path follows
    // the first; a failure is said in the player's words alone, its reason (a system text
    // in English, with the file's path) goes to the log.
    using Words = std::array<std::string, 2>;
    Words savedText{"Screenshot saved: ", "Tangkapan layar disimpan: "};
    Words noShotText{"Cannot take the screenshot.", "Tidak bisa mengambil tangkapan layar."};
    Words noSaveText{"Cannot save the screenshot.", "Tidak bisa menyimpan tangkapan layar."};
    Words noShareText{"The screenshot is saved, but it could not be shared.",
                      "Tangkapan layar tersimpan, tetapi tidak bisa dibagikan."};

    // The share button: starts a share unless one is under way.
    void shareImage();

    void OnEnable() override;

    // "yyyy-MM-dd-HHmmss.png" of the local time.
    static std::string FileName(std::chrono::system_clock::time_point t);

private:
    host::Routine Share();
    void IncentiveStep();
    // The toast in the player's language; `detail` follows it on screen only when `shown`.
    void Say(const Words& words, const std::string& detail, bool shown);
};
