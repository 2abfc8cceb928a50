/*
 * Exercises the language setting and the labels that follow it, from the stored preference to the
 * text shown. A change is stored under "Localization" and then raised through the static
 * onLocalizationChanged event, on which active labels pick their entry from a list with English at
 * index 0 and Indonesian at 1. The tests rely on the fixture for a store without a language and an
 * event without listeners.
 */
#include "RuntimeFixture.h"

#include "host/UiWidgets.h"
#include "services/LocalizedText.h"

#include <vector>

using servicestest::RuntimeTest;

namespace {

class LocalizationTest : public RuntimeTest {
protected:
    LocalizedText* Label(const std::string& en, const std::string& id, host::GameObject* parent = nullptr) {
        // The build scope stays open until return, so both strings are in place before the label
        // wakes and picks one.
        host::BuildScope build;
        host::GameObject* g = rt->CreateObject("Label", parent);
        auto* text = g->AddComponent<host::Text>();
        auto* l = g->AddComponent<LocalizedText>();
        l->localizedText = {en, id};
        (void)text;
        return l;
    }
};

TEST_F(LocalizationTest, NewInstallationIsIndonesianAndDamagedValuesReadAsALanguage) {
    EXPECT_EQ(LocalizationManager::Localization(), LocalizationManager::kIndonesian);
    // Reading the default must not store it.
    EXPECT_FALSE(prefs().HasKey("Localization"));
    prefs().SetInt("Localization", 0);
    EXPECT_EQ(LocalizationManager::Localization(), 0);
    prefs().SetInt("Localization", 7);
    EXPECT_EQ(LocalizationManager::Localization(), 1);
    prefs().SetInt("Localization", -3);
    EXPECT_EQ(LocalizationManager::Localization(), 1);
    // The toggle starts from the language as read, not from the raw number: -3 reads as 1, so 0 is
    // stored.
    LocalizationManager::ToggleLocalization();
    EXPECT_EQ(prefs().GetInt("Localization", -1), 0);
}

TEST_F(LocalizationTest, ToggleTwiceReturnsAndRaisesEachNewLanguageAfterStoringIt) {
    std::vector<int> raised, storedAtRaise;
    LocalizationManager::onLocalizationChanged.Add(this, [&](int i) {
        raised.push_back(i);
        // Reading the store inside the handler shows what a listener would find there, which
        // proves the order of storing and raising.
        storedAtRaise.push_back(prefs().GetInt("Localization", -1));
    });
    LocalizationManager::ToggleLocalization();
    LocalizationManager::ToggleLocalization();
    EXPECT_EQ(raised, (std::vector<int>{0, 1}));
    EXPECT_EQ(storedAtRaise, raised);
    EXPECT_EQ(LocalizationManager::Localization(), 1);
}

TEST_F(LocalizationTest, LabelFollowsChangesWhileActiveAndCatchesUpWhenShownAgain) {
    LocalizedText* l = Label("PAUSED", "JEDA");
    EXPECT_EQ(l->label->text, "JEDA");
    LocalizationManager::SetLocalization(0);
    EXPECT_EQ(l->label->text, "PAUSED");

    l->gameObject()->SetActive(false);
    LocalizationManager::SetLocalization(1);
    EXPECT_EQ(l->label->text, "PAUSED");  // hidden labels do not listen
    EXPECT_FALSE(LocalizationManager::onLocalizationChanged.HasListeners());
    l->gameObject()->SetActive(true);
    EXPECT_EQ(l->label->text, "JEDA");
}

TEST_F(LocalizationTest, DestroyedLabelsStopListening) {
    LocalizedText* l = Label("A", "B");
    ASSERT_TRUE(LocalizationManager::onLocalizationChanged.HasListeners());
    // Destruction is immediate, so the listener must be gone without a frame being stepped.
    rt->DestroyImmediate(l->gameObject());
    EXPECT_FALSE(LocalizationManager::onLocalizationChanged.HasListeners());
    LocalizationManager::ToggleLocalization();  // nothing left to reach
}

TEST_F(LocalizationTest, AttachShowsTheCurrentLanguageBeforeTheLabelWakes) {
    prefs().SetInt("Localization", 0);
    // This scope is still open during the checks, so the text must have been set by Attach itself.
    host::BuildScope build;
    auto* text = rt->CreateObject("T")->AddComponent<host::Text>();
    LocalizedText* l = LocalizedText::Attach(text, "GARAGE", "GARASI");
    EXPECT_EQ(text->text, "GARAGE");
    EXPECT_EQ(l->localizedText, (std::vector<std::string>{"GARAGE", "GARASI"}));
}

TEST_F(LocalizationTest, PickFallsBackToWhatTheListHas) {
    const std::vector<std::string> one{"ONLY"};
    EXPECT_EQ(LocalizationManager::Pick(one, 1), "ONLY");
    EXPECT_EQ(LocalizationManager::Pick({}, 0), "");
    // An index past the end takes the last entry, so 5 in a list of two gives "ID"; an empty list
    // gives an empty text.
    EXPECT_EQ(LocalizationManager::Pick({"EN", "ID"}, 5), "ID");
    LocalizedText* l = Label("", "");
    l->localizedText.clear();
    l->SetText(1);
    EXPECT_EQ(l->label->text, "");
}

}  // namespace
