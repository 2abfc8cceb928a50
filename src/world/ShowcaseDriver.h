#pragma once
// Runs the showcase scene (the still pictures of the game): drives the bus, moves the
// traffic, relays the road pieces, cheers the kids, bobs the barrel, sways the world and
// keeps the HUD figures going. Nothing of the run's rules plays here.
#include "host/Object.h"
#include "host/Render.h"
#include "host/UiWidgets.h"

#include <glm/glm.hpp>

#include <vector>

class ShowcaseDriver : public host::Behaviour<ShowcaseDriver> {
public:
    static constexpr float kPiece = 177.8f;                              // a road piece's length
    static constexpr float kLanes[4] = {-10.5f, -3.5f, 3.5f, 10.5f};   // lane centres, left to right

    struct Mover {
        host::GameObject* object;
        float speed;
    };
    host::GameObject* bus = nullptr;
    host::GameObject* rig = nullptr;
    glm::vec3 rigOffset{0.0f};
    std::vector<host::GameObject*> pieces;
    std::vector<Mover> traffic;
    std::vector<host::GameObject*> kidGroups;
    std::vector<bool> cheered;  // by group: pleased on this pass
    host::GameObject* barrel = nullptr;
    host::GameObject* rain = nullptr;
    std::vector<host::MaterialRef> curved;
    host::GameObject* brakeLampLeft = nullptr;
    host::GameObject* brakeLampRight = nullptr;
    host::Text* distance = nullptr;
    host::Text* speedLabel = nullptr;
    host::Image* health = nullptr;
    float busSpeed = 62.0f;
    bool sway = true;
    float yCurve = -0.35f;
    unsigned seed = 7;

    void Update() override;
};
