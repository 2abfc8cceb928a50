#pragma once
// The free gift button's attention animation: a wobble while its animator runs.
#include "host/Animator.h"
#include "host/Object.h"

class GiftWobble : public host::Behaviour<GiftWobble> {
public:
    host::Ref<host::Animator> anim;
    void Update() override;

private:
    float t_ = 0.0f;
};
