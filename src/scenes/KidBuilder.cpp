#include "scenes/KidBuilder.h"

#include "world/KidManager.h"

namespace scenes {

void BuildKids(host::Runtime& rt, host::GameObject* bus, KidManager* manager) {
    (void)rt;
    (void)bus;
    (void)manager;
}

}  // namespace scenes
