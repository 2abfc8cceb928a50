/*
 * Start and Update both feed Follow, which moves the panel between its two parents on the first
 * call and then only when the text size crosses 100 %.
 */
#include "host/UiSheet.h"

#include "host/Runtime.h"
#include "host/Ui.h"

namespace host {

void UiSheet::Open() {
    if (large_ && sheet) sheet->SetActive(true);
}

void UiSheet::Close() {
    if (sheet) sheet->SetActive(false);
}

void UiSheet::Start() { Follow(Runtime::Current().ui().textScale > 1.0f + 1e-3f); }

void UiSheet::Update() { Follow(Runtime::Current().ui().textScale > 1.0f + 1e-3f); }

void UiSheet::Follow(bool large) {
    // known_ lets the first call through even when large equals the initial false, so opener and
    // closer get hidden at 100 %.
    if (known_ && large == large_) return;
    known_ = true;
    large_ = large;
    if (!panel) return;
    if (large) {
        if (sheet) {
            sheet->SetActive(false);  // the player opens it
            panel->SetParent(sheet.get(), false);
        }
    } else {
        if (sheet) sheet->SetActive(false);
        if (home) panel->SetParent(home.get(), false);
    }
    if (opener) opener->SetActive(large);
    if (closer) closer->SetActive(large);
}

}  // namespace host
