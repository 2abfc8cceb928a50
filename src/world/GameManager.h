#pragma once
// The run scene's hub: the game mode, the bus's body and paint, the fuel-barrel chain in
// the fuel mode and the game-over event.
#include "driving/RunRules.h"
#include "host/Event.h"
#include "host/Object.h"
#include "host/Render.h"

#include <string>

#include <vector>

class FuelObject;

class GameManager : public host::Behaviour<GameManager>, public RunMode, public RunOver, public RunSpan {
public:
    static host::Ref<GameManager> Instance;

    // Scene data, set by the run scene's builder.
    host::Ref<host::MeshRenderer> busFilter;    // the bus body's mesh
    std::vector<std::string> meshVariation;     // bodies: [0] DEF, [1] SHD (mesh names)
    host::Ref<host::MeshRenderer> busRenderer;  // the bus paint
    std::vector<host::MaterialRef> busMaterial; // one paint per bus
    host::Ref<FuelObject> fuelBarrel;           // barrel template; its y is the barrels' height
    std::vector<float> xSpawnPosition{-10.5f, -3.5f, 3.5f, 10.5f};
    int totalFuel = 1;

    // Places the next barrel 800 units per barrel ahead, shifted by the distance driven.
    void SpawnFuel();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void ResetStatics();

    static constexpr float kFuelSpacing = 800.0f;  // world units between barrels

};
