#pragma once
// The trigger handler of one road piece: once the "Limit" zone behind the bus has left
// the piece, the next piece is laid and this one goes back to the pool.
#include "host/Object.h"

class RoadClass : public host::Behaviour<RoadClass> {
public:
    static constexpr const char* kLimitTag = "Limit";

    void OnTriggerExit(host::Collider& other) override;
};
