#pragma once
// Walking every screen of a loaded scene, for the every-screen language test and the
// language-switch benchmark: every canvas of the scene (shown or hidden), and every widget
// under them shown.
#include "common/GameStatics.h"
#include "host/Object.h"
#include "host/Runtime.h"
#include "host/Ui.h"
#include "progress/MissionManager.h"
#include "scenes/RunScene.h"
#include "scenes/StartScene.h"
#include "scenes/TrafficBuilder.h"
#include "scenes/WorldBuilder.h"
#include "services/save/SaveLoad.h"

#include <functional>
#include <vector>

namespace testcommon {

inline void ShowAll(host::GameObject* g) {
    g->SetActive(true);
    for (const auto& c : g->children()) ShowAll(c.get());
}

// Calls `f` with the object of each canvas of the live scene, hidden ones too.
template <class F>
void ForEachCanvasRoot(host::Runtime& rt, F&& f) {
    std::vector<host::GameObject*> roots;
    rt.ForEachLiveRoot([&](host::GameObject* r) { roots.push_back(r); });
    std::vector<host::GameObject*> canvases;
    std::function<void(host::GameObject*)> find = [&](host::GameObject* g) {
        if (g->GetComponent<host::Canvas>()) {
            canvases.push_back(g);
            return;
        }
        for (const auto& c : g->children()) find(c.get());
    };
    for (host::GameObject* r : roots) find(r);
    for (host::GameObject* c : canvases) f(c);
}

// Every popup, panel and lesson of the scene shown.
inline void ShowEveryScreen(host::Runtime& rt) { ForEachCanvasRoot(rt, ShowAll); }

}  // namespace testcommon
