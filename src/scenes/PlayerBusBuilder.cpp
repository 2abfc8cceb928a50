#include "scenes/PlayerBusBuilder.h"

namespace scenes {

namespace {

host::MaterialRef LampMaterial(const char* name, glm::vec4 color, float blink) {
    auto m = host::MakeMaterial(name, color);
    m->emissive = true;
    if (blink > 0.0f) m->SetFloat("_BlinkPeriod", blink);
    return m;
}

host::GameObject* Lamp(host::Runtime& rt, host::GameObject* parent, const char* name, const char* mesh, glm::vec3 at,
                       const host::MaterialRef& mat) {
    host::GameObject* g = rt.CreateObject(name, parent);
    g->transform().localPosition = at;
    g->AddComponent<host::MeshRenderer>(mesh, mat);
    return g;
}

}  // namespace

BusModel AddBusModel(host::Runtime& rt, host::GameObject* bus, int body, const glm::vec4& paint) {
    BusModel m;
    auto mat = host::MakeMaterial("BusPaint");
    mat->paint = paint;
    m.body = bus->AddComponent<host::MeshRenderer>(body == 1 ? "Bus_SHD" : "Bus_DEF", mat);

    const auto red = LampMaterial("BrakeLamp", glm::vec4(1.0f), 0.0f);
    m.brakeLamps = rt.CreateObject("BrakeLamp", bus);
    m.brakeLamps->transform().localPosition = {0.0f, 1.6f, -11.0f};
    if (body == 1) m.brakeLamps->transform().localScale = {1.0f, 1.2f, 1.0f};
    m.brakeLampLeft = Lamp(rt, m.brakeLamps, "BrakeLampLeft", "Lamp_Brake", {-2.05f, 0.0f, 0.0f}, red);
    m.brakeLampRight = Lamp(rt, m.brakeLamps, "BrakeLampRight", "Lamp_Brake", {2.05f, 0.0f, 0.0f}, red);
    m.brakeLampLeft->SetActive(false);
    m.brakeLampRight->SetActive(false);

    const auto amber = LampMaterial("SignalLamp", glm::vec4(1.0f), 0.8f);
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? -1.0f : 1.0f;
        m.signal[side] = rt.CreateObject(side == 0 ? "SignalLeft" : "SignalRight", bus);
        Lamp(rt, m.signal[side], "Front", "Lamp_Signal", {s * 2.4f, 1.6f, 10.95f}, amber);
        Lamp(rt, m.signal[side], "Rear", "Lamp_Signal", {s * 1.4f, 1.85f, -11.0f}, amber);
        m.signal[side]->SetActive(false);
    }

    const auto lens = LampMaterial("HeadLamp", glm::vec4(1.0f), 0.0f);
    m.headLights = rt.CreateObject("HeadLights", bus);
    for (float s : {-1.0f, 1.0f}) Lamp(rt, m.headLights, "Lens", "Lamp_Head", {s * 1.75f, 1.6f, 11.08f}, lens);
    host::GameObject* proj = rt.CreateObject("Projector", m.headLights);
    proj->transform().localPosition = {0.0f, 3.0f, 11.5f};
    // the bus's own lamps reach well ahead and light the road strongly: the player sees
    // where the bus goes on the rainy night, over its roof from the chase camera
    proj->transform().SetLocalEulerAngles({6.0f, 0.0f, 0.0f});
    m.projector = proj->AddComponent<host::Projector>();
    m.projector->material = host::MakeMaterial("HeadLightPool", glm::vec4(1.0f, 0.93f, 0.75f, 1.0f));
    m.projector->fieldOfView = 52.0f;
    m.projector->farClipPlane = 140.0f;
    m.light = proj->AddComponent<host::Light>();
    m.light->type = host::LightType::Spot;
    m.light->color = glm::vec4(1.0f, 0.93f, 0.78f, 1.0f);
    m.light->intensity = 1.3f;
    m.light->range = 70.0f;
    m.light->spotAngle = 60.0f;
    m.light->SetEnabled(false);  // the projector carries the pool; the light is the controller's colour source
    m.headLights->SetActive(false);
    return m;
}


}  // namespace scenes
