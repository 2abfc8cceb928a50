/*
 * Moves the camera rig after its target and switches between the views. Start shows the stored
 * view; ToggleCam advances it, stores the new index and keeps the cabin objects in step.
 * FixedUpdate works apart from the view choice, closing part of the distance to the target at each
 * step.
 */
#include "driving/CameraFollow.h"

#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/RunState.h"
#include "driving/UIManager.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"

#include <algorithm>
#include <string>

host::Ref<CameraFollow> CameraFollow::Instance;
const host::StaticReset kStatics("CameraFollow", &CameraFollow::ResetStatics);

void CameraFollow::Awake() { Instance = this; }

void CameraFollow::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
}

int CameraFollow::StoredView() const {
    const int i = host::Runtime::Current().prefs().GetInt("Cam", 0);
    // a view the scene does not have (a hand-edited preference) shows the first one
    return i >= 0 && static_cast<size_t>(i) < cam.size() ? i : 0;
}

// Searches by object, so an empty activeCam gives -1 even if the list holds empty entries.
int CameraFollow::ActiveIndex() const {
    for (size_t i = 0; i < cam.size(); ++i)
        if (activeCam && cam[i] == activeCam) return static_cast<int>(i);
    return -1;
}

void CameraFollow::Start() {
    if (cam.empty()) return;
    const int i = StoredView();
    if (camID) camID->text = std::to_string(i + 1);
    if (cam[static_cast<size_t>(i)]) cam[static_cast<size_t>(i)]->SetActive(true);
    activeCam = cam[static_cast<size_t>(i)];
    if (static_cast<size_t>(i) == cam.size() - 1 && cabinSteer) cabinSteer->SetActive(true);
}

void CameraFollow::FixedUpdate() {
    if (RunState::GameState == eGameState::STATE_PAUSE) return;  // follows also after game over
    CarControl* car = PlayerController::Car();
    if (!car) return;
    if (offset.empty()) offset.emplace_back(0.0f);
    offsetIndex = std::clamp(offsetIndex, 0, static_cast<int>(offset.size()) - 1);
    glm::vec3& off = offset[static_cast<size_t>(offsetIndex)];
    host::Transform& rig = transform();
    if (!target) {
        target = car->gameObject();
        // Overwrites the selected offset entry. A target set beforehand skips this block and uses
        // the entry as configured.
        off = target->transform().position() - rig.position();  // keep the distance the scene placed
    }
    targetPosition = target->transform().position() - off;
    // A lock zeroes the goal only; the rig still glides there at the common rate.
    if (lockX) targetPosition.x = 0.0f;
    if (lockY) targetPosition.y = 0.0f;
    if (lockZ) targetPosition.z = 0.0f;
    // The fraction of the gap closed in this step: at speed 15 and a 0.02 s step it is 0.3. The
    // cap at 1 keeps a long step from overshooting the goal.
    const float t = std::clamp(host::Time::deltaTime() * speed, 0.0f, 1.0f);
    const glm::vec3 p = rig.position();
    rig.SetPosition(p + (targetPosition - p) * t);
}

void CameraFollow::ToggleCam() {
    if (cam.empty()) return;
    // Counts on from the stored view and wraps: with 3 views, 2 is followed by 0.
    const int n = (StoredView() + 1) % static_cast<int>(cam.size());
    host::Ref<host::GameObject> next = cam[static_cast<size_t>(n)];
    if (next) next->SetActive(true);
    // With a single view, `next` is the active one and must stay on.
    if (activeCam && activeCam != next) activeCam->SetActive(false);
    activeCam = next;
    if (camID) camID->text = std::to_string(n + 1);
    host::Runtime::Current().prefs().SetInt("Cam", n);
    if (static_cast<size_t>(n) == cam.size() - 1) {
        if (cabinSteer) cabinSteer->SetActive(true);
    } else {
        // Leaving the last view hides both the wheel model and the notice.
        if (cabinSteer) cabinSteer->SetActive(false);
        if (cabinNotif) cabinNotif->SetActive(false);
    }
}

void CameraFollow::CabinCam() {
    // Stored before ToggleControl is called, so the new method is already in the preferences by
    // then.
    host::Runtime::Current().prefs().SetInt("Steer", 1);
    if (UIManager::Instance) UIManager::Instance->ToggleControl();
}

void CameraFollow::ResetStatics() { Instance.reset(); }
