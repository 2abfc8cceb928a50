#pragma once
// The camera rig of a run: follows the bus with a smoothed lag and shows one of several
// views, cycled by the camera button and kept in "Cam". The last view is the cabin view,
// which shows the cabin's steering-wheel model.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <glm/glm.hpp>

#include <vector>

class CameraFollow : public host::Behaviour<CameraFollow> {
public:
    static host::Ref<CameraFollow> Instance;

    host::Ref<host::GameObject> target;  // followed object; unset: the bus, at the first follow step
    float speed = 15.0f;                 // follow rate per second
    bool lockX = false, lockY = false, lockZ = false;  // a locked axis is held at 0
    int offsetIndex = 0;
    std::vector<glm::vec3> offset{glm::vec3(0.0f)};  // target position − rig position

private:
    glm::vec3 targetPosition{0.0f};
    host::Ref<host::GameObject> activeCam;

public:
    std::vector<host::Ref<host::GameObject>> cam;  // views in cycling order; the last is the cabin
    host::Ref<host::GameObject> cabinSteer;        // the cabin's steering-wheel model
    host::Ref<host::GameObject> cabinNotif;        // notice of the cabin view
    host::Ref<host::Text> camID;                   // number of the current view, from 1

    // The camera button: next view.
    void ToggleCam();
    // Switches the controls to tilt steering.
    void CabinCam();

    // Index of the view shown (-1 before the rig started).
    int ActiveIndex() const;
    const glm::vec3& TargetPosition() const { return targetPosition; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    static void ResetStatics();

private:
    int StoredView() const;
};
