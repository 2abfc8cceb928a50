// Physics contacts and rays: box colliders on objects, a body that moves them, contact
// and trigger reports that begin and end once per overlap, and rays against layers.
#include "host/Object.h"
#include "host/Physics.h"
#include "host/Runtime.h"

#include <cstdio>

// Drives along +z and reports what it touches.
class Car : public host::Behaviour<Car> {
public:
    int crashes = 0, zones = 0;
    void FixedUpdate() override {
        gameObject()->transform().localPosition.z += 20.0f * host::Time::fixedDeltaTime();
    }
    void OnCollisionEnter(const host::Collision& c) override {
        ++crashes;
        std::printf("hit %s (tag %s) at z %.1f\n", c.name().c_str(), c.tag().c_str(), c.contacts.at(0).point.z);
    }
    void OnTriggerEnter(host::Collider& zone) override {
        ++zones;
        std::printf("entered the zone %s\n", zone.gameObject()->name.c_str());
    }
    void OnTriggerExit(host::Collider& zone) override { std::printf("left the zone %s\n", zone.gameObject()->name.c_str()); }
};

host::GameObject* Block(host::Runtime& rt, const char* name, glm::vec3 at, glm::vec3 size, bool trigger = false) {
    host::GameObject* g = rt.CreateObject(name);
    g->transform().localPosition = at;
    auto* box = g->AddComponent<host::BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return g;
}

int main() {
    host::Runtime rt;
    host::GameObject* car = Block(rt, "Car", {0, 1, 0}, {2, 2, 4});
    car->AddComponent<host::Rigidbody>();  // a pair reports only when one side has a body
    auto* driver = car->AddComponent<Car>();

    Block(rt, "TollZone", {0, 1, 20}, {6, 4, 2}, true);
    host::GameObject* wall = Block(rt, "Wall", {0, 1, 40}, {6, 4, 1});
    wall->tag = "Obstacle";
    wall->layer = 3;

    // a ray from the car's nose finds the wall ahead, but not when layer 3 is masked out
    rt.physics().SyncTransforms();
    host::RaycastHit hit;
    const bool seen = host::Physics::Raycast({0, 1, 2.1f}, {0, 0, 1}, &hit, 100.0f);
    const bool masked = host::Physics::Raycast({0, 1, 2.1f}, {0, 0, 1}, 100.0f, ~(1 << 3));
    std::printf("ray: %s at %.1f m; with layer 3 masked out: %s\n", seen ? hit.gameObject->name.c_str() : "nothing",
                hit.distance, masked ? "something" : "nothing");

    for (int i = 0; i < 150; ++i) rt.Step(0.02f);  // three seconds at 20 m/s
    return seen && !masked && driver->zones == 1 && driver->crashes == 1 ? 0 : 1;
}
