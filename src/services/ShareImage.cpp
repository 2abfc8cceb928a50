/*
 * Runs a share as a coroutine that captures, encodes, writes and hands over the picture, each step
 * ending the run with a toast if it fails. isProcessing blocks a second run meanwhile and is
 * cleared on every way out of Share(). Only a completed hand-over reaches IncentiveStep(), which
 * keeps its state in two preferences: the rewarded shares left and the time the wait began. The
 * end of the wait is checked only in OnEnable(), so the count comes back when the component is
 * next enabled.
 */
#include "services/ShareImage.h"

#include "host/DateTime.h"
#include "host/Files.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/Share.h"
#include "services/MemoryManager.h"
#include "world/DisableGameobject.h"

std::string ShareImage::FileName(std::chrono::system_clock::time_point t) {
    return host::FormatLocal(t, "%Y-%m-%d-%H%M%S.png");
}

void ShareImage::OnEnable() {
    host::Runtime& rt = host::Runtime::Current();
    host::PrefStore& prefs = rt.prefs();
    if (prefs.HasKey(kLastKey)) {
        const auto last = host::ParseDateTime(prefs.GetString(kLastKey, ""));
        if (!last) {
            // a damaged time would hold the rewards back for good: the wait starts again now
            host::Log::Warning("LastShare is not a date-time; the wait starts again");
            prefs.SetString(kLastKey, host::FormatDateTime(rt.Now()));
        } else if (std::chrono::duration<double, std::ratio<3600>>(rt.Now() - *last).count() >= kWaitHours) {
            prefs.SetInt(kCountKey, kRewardedShares);
            prefs.DeleteKey(kLastKey);
        }
    }
    if (incentive) incentive->SetActive(prefs.GetInt(kCountKey, kRewardedShares) > 0);
}

void ShareImage::shareImage() {
    if (isProcessing) return;
    isProcessing = true;
    StartCoroutine(Share());
}

host::Routine ShareImage::Share() {
    co_await host::EndOfFrame();
    host::Runtime& rt = host::Runtime::Current();
    std::string error;
    host::RgbImage shot;
    if (!rt.screen().Capture(shot, &error)) {
        isProcessing = false;
        Say(noShotText, error, false);
        co_return;
    }
    const std::vector<uint8_t> png = host::EncodePng(shot);
    const std::string name = FileName(rt.Now());
    // An empty encoding skips the write and leaves error empty, which is why the message below
    // supplies its own reason.
    if (png.empty() || !rt.data().Write(name, png, &error)) {
        isProcessing = false;
        Say(noSaveText, png.empty() ? std::string("the picture could not be encoded") : error, false);
        co_return;
    }
    const std::string path = rt.data().PathOf(name).string();
    host::ShareRequest request{path, "image/png", shareText + gameLink, subject};
    if (!rt.share().Share(request, &error)) {
        isProcessing = false;
        Say(noShareText, path + ": " + error, false);
        co_return;
    }
    Say(savedText, path, true);
    if (shareGO) shareGO->SetActive(false);
    isProcessing = false;
    IncentiveStep();
}

void ShareImage::IncentiveStep() {
    host::Runtime& rt = host::Runtime::Current();
    host::PrefStore& prefs = rt.prefs();
    // Counts of 3, 2 and 1 each pay and store 2, 1 and 0; the fourth share finds 0 and stores the
    // start of the wait. Further shares during the wait find the key present and leave it alone,
    // so they do not prolong it.
    const int n = prefs.GetInt(kCountKey, kRewardedShares);
    if (n >= 1) {
        // the reward and the count of rewarded shares left go together (MemoryManager's rule)
        MemoryManager* money = MemoryManager::Instance;
        if (!money || !money->PayReward("share reward", kReward, [n](host::PrefStore& p) { p.SetInt(kCountKey, n - 1); }))
            return;
        if (n <= 1 && incentive) incentive->SetActive(false);
    } else if (!prefs.HasKey(kLastKey)) {
        prefs.SetString(kLastKey, host::FormatDateTime(rt.Now()));
    }
}

void ShareImage::Say(const Words& words, const std::string& detail, bool shown) {
    // the language at the moment (Indonesian unless English is chosen)
    const int language = host::Runtime::Current().prefs().GetInt("Localization", 1) != 0 ? 1 : 0;
    host::Log::Info(shown ? words[0] + detail : words[0] + " (" + detail + ")");
    const std::string text = words[static_cast<size_t>(language)] + (shown ? detail : std::string());
    host::Text* label = toast.get();
    if (!label) return;
    label->text = text;
    host::GameObject* holder = label->gameObject()->parent() ? label->gameObject()->parent() : label->gameObject();
    holder->SetActive(true);
    // Drops the timer of an earlier toast, which would otherwise hide this one before its own
    // toastSeconds have passed.
    CancelInvoke("HideToast");
    // Captured as a Ref and tested in the callback, because the holder may be destroyed before the
    // timer fires.
    const host::Ref<host::GameObject> ref(holder);
    Invoke("HideToast", toastSeconds, [ref] {
        if (!ref) return;
        if (auto* off = ref->GetComponent<DisableGameobject>()) off->Disable();
        else ref->SetActive(false);
    });
}
