#pragma once
// The look of the garage, the splash and the run's screens: one name per colour. Where two
// screens draw a like colour a little differently (the garage's soft white is fainter than
// the run's), each value has its own name, so every screen keeps its pixels.
#include <glm/vec4.hpp>

namespace scenes::look {

// shared by every screen
inline const glm::vec4 kAccent{1.0f, 0.82f, 0.3f, 1.0f};  // the gold of titles and figures
inline const glm::vec4 kDim{0.0f, 0.0f, 0.0f, 0.55f};     // behind a popup
inline const glm::vec4 kPanelCard{0.05f, 0.07f, 0.12f, 0.94f};  // a popup's card

// the garage
inline const glm::vec4 kPanel{0.05f, 0.07f, 0.12f, 0.82f};
inline const glm::vec4 kCell{1.0f, 1.0f, 1.0f, 0.07f};
inline const glm::vec4 kSoft{1.0f, 1.0f, 1.0f, 0.7f};
inline const glm::vec4 kGo{0.1f, 0.47f, 0.21f, 0.97f};  // dark enough for white text at 4.5:1
inline const glm::vec4 kBuy{0.93f, 0.55f, 0.12f, 0.97f};
inline const glm::vec4 kBlue{0.2f, 0.34f, 0.62f, 0.95f};
inline const glm::vec4 kRound{0.05f, 0.07f, 0.12f, 0.7f};
inline const glm::vec4 kLock{0.02f, 0.03f, 0.06f, 0.9f};
inline const glm::vec4 kBadge{0.8f, 0.1f, 0.08f, 1.0f};
inline const glm::vec4 kSheetDim{0.0f, 0.0f, 0.0f, 0.85f};  // behind a panel on its sheet (its ground lets the garage through)

// the run's screens (head-up display, panels, end-of-run offers)
inline const glm::vec4 kCard{0.04f, 0.06f, 0.1f, 0.6f};
inline const glm::vec4 kRunSoft{1.0f, 1.0f, 1.0f, 0.75f};
inline const glm::vec4 kRunGo{0.1f, 0.47f, 0.21f, 0.95f};  // dark enough for white text at 4.5:1
inline const glm::vec4 kGarage{0.2f, 0.32f, 0.6f, 0.95f};
inline const glm::vec4 kSetting{0.16f, 0.2f, 0.3f, 0.95f};

// the splash
inline const glm::vec4 kNight{0.06f, 0.08f, 0.16f, 1.0f};

}  // namespace scenes::look
