/*
 * Builds the kid group templates, the spawn marker and the removal zone, and hands the first two
 * to KidManager. BuildKids makes one template per entry of groupSizes, hangs the marker and the
 * zone on the bus so that they move with it, and then sets the collision layers so that kid
 * triggers and the zone meet just each other.
 */
#include "scenes/KidBuilder.h"

#include "host/Animator.h"
#include "host/AudioSource.h"
#include "host/Physics.h"
#include "host/Render.h"
#include "world/KidController.h"
#include "world/KidGroup.h"
#include "world/KidManager.h"

namespace scenes {

KidGroup* BuildKidGroupTemplate(host::Runtime& rt, const KidTuning& t, int children, int variant) {
    host::GameObject* root = rt.CreateTemplate("KidGroup");
    root->layer = t.kidLayer;
    auto* zone = root->AddComponent<host::BoxCollider>();
    zone->isTrigger = true;
    zone->size = t.triggerSize;
    // The centre is raised by half the height so the box stands on the group's origin: a height of
    // 3 gives a centre at 1.5 and a box from 0 to 3.
    zone->center = {0.0f, t.triggerSize.y * 0.5f, 0.0f};

    auto* voice = root->AddComponent<host::AudioSource>();
    voice->clip = t.clips[0];
    voice->loop = true;
    voice->playOnAwake = true;

    auto* group = root->AddComponent<KidGroup>();
    group->audio = voice;
    group->clip = t.clips;

    // children in two loose rows along the road; the group is turned half round when it is
    // placed, so they are turned too and end up facing the oncoming bus
    const float first = -0.5f * t.kidSpacing * static_cast<float>(children - 1);
    // `first` centres the row on the group: five children at 1.6 run from -3.2 to +3.2. Looks come
    // from k and variant, not from random numbers, so a template is the same on every run.
    for (int k = 0; k < children; ++k) {
        host::GameObject* kid = rt.CreateTemplate("Kid", root);
        kid->transform().localPosition = {(k % 2 ? 0.7f : -0.7f), 0.0f, first + t.kidSpacing * static_cast<float>(k)};
        // The remainder gives 0 to 40, so the turn is 180 plus -20 to 20 degrees. Child 1 of
        // variant 2 gets 59 % 41 - 20 = -2, hence 178.
        kid->transform().SetLocalEulerAngles({0.0f, 180.0f + static_cast<float>((k * 37 + variant * 11) % 41 - 20), 0.0f});
        kid->transform().localScale = glm::vec3(0.88f + 0.06f * static_cast<float>((k + variant) % 3));
        host::MaterialRef shirt = host::MakeMaterial("KidShirt");
        if (!t.shirts.empty()) shirt->paint = t.shirts[static_cast<size_t>(k + variant * 2) % t.shirts.size()];
        kid->AddComponent<host::MeshRenderer>(t.meshes[static_cast<size_t>(k + variant) % t.meshes.size()], shirt);
        auto* controller = kid->AddComponent<KidController>();
        controller->anim = kid->AddComponent<host::Animator>();
        // Steps of 7 modulo 10 give up to ten children different phases: 0, 0.7, 0.4, 0.1 and 0.8
        // for variant 0.
        controller->jumpPhase = static_cast<float>((k * 7 + variant * 3) % 10) / 10.0f;
        group->kids.emplace_back(controller);
    }
    return group;
}

Kids BuildKids(host::Runtime& rt, host::GameObject* bus, KidManager* manager, const KidTuning& t) {
    Kids out;
    if (!manager) return out;
    host::BuildScope build;

    for (size_t i = 0; i < t.groupSizes.size(); ++i) {
        KidGroup* g = BuildKidGroupTemplate(rt, t, t.groupSizes[i], static_cast<int>(i));
        out.templates.push_back(g);
        manager->groupTemplates.emplace_back(g);
    }

    out.spawnPoint = rt.CreateObject("KidSpawn", bus);
    out.spawnPoint->transform().localPosition = {0.0f, 0.0f, t.spawnAhead};
    manager->spawnTransform = out.spawnPoint;

    // the zone behind the bus that removes the groups it has passed
    out.limit = rt.CreateObject("ParapapLimit", bus);
    out.limit->tag = KidGroup::kLimitTag;
    out.limit->layer = t.limitLayer;
    out.limit->transform().localPosition = {0.0f, 0.0f, t.limitOffsetZ};
    out.limit->AddComponent<host::Rigidbody>();  // its own pairs, not the bus's
    auto* zone = out.limit->AddComponent<host::BoxCollider>();
    zone->isTrigger = true;
    zone->size = t.limitSize;
    zone->center = {0.0f, t.limitSize.y * 0.5f, 0.0f};
    // Cuts both layers off from every other layer and from themselves. The loop skips the kid and
    // limit pair, which is switched on explicitly afterwards. The two layer numbers must differ,
    // or kid groups would meet each other.
    for (int layer = 0; layer < host::kLayerCount; ++layer) {
        if (layer != t.limitLayer) host::Physics::IgnoreLayerCollision(t.kidLayer, layer, true);
        if (layer != t.kidLayer) host::Physics::IgnoreLayerCollision(t.limitLayer, layer, true);
    }
    host::Physics::IgnoreLayerCollision(t.kidLayer, t.limitLayer, false);
    return out;
}

}  // namespace scenes
