#pragma once
// The look of every screen the scene builders make: one name per colour. Where two screens
// draw a like colour a little differently (the garage's soft white is fainter than the
// run's), each value has its own name, so every screen keeps its pixels.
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

// the run's screens (head-up display, control sets, panels, end-of-run offers, sharing)
inline const glm::vec4 kCard{0.04f, 0.06f, 0.1f, 0.6f};
inline const glm::vec4 kRunSoft{1.0f, 1.0f, 1.0f, 0.75f};
inline const glm::vec4 kRunGo{0.1f, 0.47f, 0.21f, 0.95f};  // dark enough for white text at 4.5:1; also the accessibility page's done
inline const glm::vec4 kGarage{0.2f, 0.32f, 0.6f, 0.95f};
inline const glm::vec4 kSetting{0.16f, 0.2f, 0.3f, 0.95f};  // also the settings' rows and the keys' buttons
inline const glm::vec4 kHealth{0.36f, 0.84f, 0.36f, 1.0f};  // the health bar
inline const glm::vec4 kClock{1.0f, 0.7f, 0.18f, 1.0f};     // the rush clock
inline const glm::vec4 kBar{0.05f, 0.06f, 0.09f, 0.65f};     // behind both
inline const glm::vec4 kPedalColour{0.92f, 0.92f, 0.95f, 0.85f};
inline const glm::vec4 kSteerColour{0.05f, 0.07f, 0.1f, 0.5f};
inline const glm::vec4 kWatch{0.75f, 0.33f, 0.05f, 0.95f};  // white text on it reads at 4.5:1
inline const glm::vec4 kNo{0.3f, 0.32f, 0.38f, 0.95f};
inline const glm::vec4 kShareColour{0.12f, 0.45f, 0.75f, 0.95f};
inline const glm::vec4 kMarkerColour{0.9f, 0.2f, 0.15f, 0.95f};
inline const glm::vec4 kToastColour{0.04f, 0.06f, 0.1f, 0.85f};

// the daily mission: its dashboard in the run, its popup in the garage
inline const glm::vec4 kMissionCard{0.04f, 0.06f, 0.1f, 0.72f};  // dark enough under its gold figures over a bright sky
inline const glm::vec4 kMissionMenuCard{0.05f, 0.07f, 0.12f, 0.9f};
inline const glm::vec4 kMissionDone{0.3f, 0.85f, 0.4f, 1.0f};

// the tutorial's lessons
inline const glm::vec4 kLessonCard{0.05f, 0.07f, 0.11f, 0.92f};
inline const glm::vec4 kLessonBody{0.92f, 0.94f, 0.97f, 1.0f};
inline const glm::vec4 kLessonInk{0.06f, 0.07f, 0.1f, 1.0f};
inline const glm::vec4 kSteerAccent{0.35f, 0.62f, 1.0f, 1.0f};
inline const glm::vec4 kHornAccent{0.98f, 0.78f, 0.12f, 1.0f};
inline const glm::vec4 kFuelAccent{0.95f, 0.38f, 0.2f, 1.0f};
inline const glm::vec4 kHealthAccent{0.36f, 0.86f, 0.38f, 1.0f};
inline const glm::vec4 kClockAccent{0.3f, 0.85f, 0.95f, 1.0f};

// the settings, accessibility and game-service panels and the replay shelf
inline const glm::vec4 kPanelDim{0.0f, 0.0f, 0.0f, 0.6f};
inline const glm::vec4 kSettingsCard{0.05f, 0.07f, 0.12f, 0.96f};  // also the game services'
inline const glm::vec4 kSettingsSoft{1.0f, 1.0f, 1.0f, 0.8f};
inline const glm::vec4 kAccessCard{0.05f, 0.07f, 0.12f, 0.97f};
inline const glm::vec4 kAccessSoft{1.0f, 1.0f, 1.0f, 0.85f};
inline const glm::vec4 kWarn{0.75f, 0.35f, 0.12f, 0.95f};
inline const glm::vec4 kField{0.12f, 0.15f, 0.22f, 1.0f};
inline const glm::vec4 kServiceGo{0.1f, 0.47f, 0.21f, 1.0f};  // dark enough for white text at 4.5:1
inline const glm::vec4 kPlain{0.22f, 0.32f, 0.52f, 1.0f};
inline const glm::vec4 kClose{0.55f, 0.18f, 0.18f, 1.0f};
inline const glm::vec4 kServiceSoft{0.8f, 0.85f, 0.95f, 1.0f};  // also the replay shelf's
inline const glm::vec4 kReplayRow{0.16f, 0.24f, 0.40f, 1.0f};

// the showcase: its round buttons are a little lighter than the run's
inline const glm::vec4 kButtonBack{0.05f, 0.07f, 0.1f, 0.45f};

// the splash
inline const glm::vec4 kNight{0.06f, 0.08f, 0.16f, 1.0f};

}  // namespace scenes::look
