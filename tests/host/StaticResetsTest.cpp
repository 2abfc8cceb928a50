#include "common/TextFile.h"
#include "driving/PlayerController.h"
#include "driving/RunState.h"
#include "driving/ScoreManager.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "services/LocalizationManager.h"
#include "world/GameManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

int g_counter = 0;
void ResetCounter() { g_counter = 0; }
const host::StaticReset kCounter("StaticResetsTest", &ResetCounter);

TEST(StaticReset, AFirstRuntimeResetsEveryStaticAndOneInsideAnotherLeavesThemAlone) {
    g_counter = 5;
    GameManager::MODE = eGameMode::TWO_WAY;
    RunState::GameState = eGameState::STATE_OVER;
    int listener = 0;
    GameManager::OnGameOver.Add(&listener, [] {});
    ScoreManager::onDistance.Add(&listener, [](float) {});
    {
        host::Runtime outer;
        EXPECT_EQ(g_counter, 0);
        EXPECT_EQ(GameManager::MODE, eGameMode::RUSH);
        EXPECT_EQ(RunState::GameState, eGameState::STATE_PLAYING);
        EXPECT_FALSE(GameManager::OnGameOver.HasListeners());
        EXPECT_FALSE(ScoreManager::onDistance.HasListeners());

        g_counter = 7;
        GameManager::MODE = eGameMode::FUEL;
        LocalizationManager::onLocalizationChanged.Add(&listener, [](int) {});
        {
            host::Runtime inner;  // a scratch runtime inside a running one
            EXPECT_EQ(g_counter, 7);
            EXPECT_EQ(GameManager::MODE, eGameMode::FUEL);
            EXPECT_TRUE(LocalizationManager::onLocalizationChanged.HasListeners());
        }
        host::StaticReset::ResetAll();
        EXPECT_EQ(g_counter, 0);
        EXPECT_FALSE(LocalizationManager::onLocalizationChanged.HasListeners());
    }
}

// A static of a game class that a scene fills: an Instance reference (a Ref or a pointer
// to an object) or a static event.
struct Static {
    std::string owner, member, header;
};

// Every such static declared in the headers of the game's folders and of the replays. The
// type of a static event is host::Event<...> or an alias of it.
std::vector<Static> DeclaredStatics() {
    const std::filesystem::path src = std::filesystem::path(PARAPAP_SOURCE_DIR) / "src";
    std::vector<std::filesystem::path> headers;
    for (const char* folder : {"driving", "world", "progress", "services", "replay"})
        for (const auto& e : std::filesystem::directory_iterator(src / folder))
            if (e.path().extension() == ".h") headers.push_back(e.path());
    std::sort(headers.begin(), headers.end());

    std::set<std::string> eventTypes;
    const std::regex alias(R"(using\s+(\w+)\s*=\s*host::Event<)");
    for (const auto& h : headers) {
        const std::string text = testcommon::ReadText(h);
        for (std::sregex_iterator it(text.begin(), text.end(), alias), end; it != end; ++it)
            eventTypes.insert((*it)[1]);
    }
    const std::regex owner(R"(^(?:class|struct)\s+(\w+)[^;]*\{)", std::regex::multiline);
    const std::regex member(R"(^\s*static\s+(?:inline\s+)?(host::Ref<[^;&]*>|host::Event<[^;&]*>|\w+\s*\*|\w+)\s+(\w+)\s*(?:=\s*nullptr\s*)?;)",
                            std::regex::multiline);
    std::vector<Static> out;
    for (const auto& h : headers) {
        const std::string text = testcommon::ReadText(h);
        for (std::sregex_iterator it(text.begin(), text.end(), member), end; it != end; ++it) {
            std::string type = (*it)[1];
            type.erase(std::remove(type.begin(), type.end(), ' '), type.end());
            const bool instance = type.rfind("host::Ref<", 0) == 0 || type.back() == '*';
            const bool event = type.rfind("host::Event<", 0) == 0 || eventTypes.count(type) > 0;
            if (!instance && !event) continue;
            // the class the static belongs to: the last one opened before it
            std::string cls;
            const auto before = text.substr(0, static_cast<size_t>(it->position()));
            for (std::sregex_iterator c(before.begin(), before.end(), owner), e2; c != e2; ++c) cls = (*c)[1];
            out.push_back({cls, (*it)[2], h.filename().string()});
        }
    }
    return out;
}

// The text of Owner::ResetStatics, inline in its header or in its source file.
std::string ResetBody(const std::string& owner, const std::string& header) {
    const std::filesystem::path dir = std::filesystem::path(PARAPAP_SOURCE_DIR) / "src";
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (e.path().stem() != std::filesystem::path(header).stem()) continue;
        const std::string text = testcommon::ReadText(e.path());
        // defined in the source file: up to the closing brace at the line's start
        if (const size_t at = text.find("void " + owner + "::ResetStatics() {"); at != std::string::npos)
            return text.substr(at, text.find("\n}", at) - at);
        // inline in the class (the first one after the class opens): up to the first closing
        // brace at a line's end
        const std::regex opens("(^|\n)(class|struct) " + owner + "\\b");
        std::smatch m;
        if (!std::regex_search(text, m, opens)) continue;
        const size_t from = static_cast<size_t>(m.position(0));
        if (const size_t at = text.find("static void ResetStatics() {", from); at != std::string::npos)
            return text.substr(at, text.find("}\n", at) - at);
    }
    return {};
}

TEST(StaticReset, EveryInstanceAndEventOfTheGameIsRegisteredAndReset) {
    const std::vector<Static> statics = DeclaredStatics();
    // the scan finds what it should (a broken pattern would find nothing and pass)
    auto found = [&](const std::string& owner, const std::string& member) {
        return std::any_of(statics.begin(), statics.end(),
                           [&](const Static& s) { return s.owner == owner && s.member == member; });
    };
    ASSERT_TRUE(found("UIManager", "Instance"));
    ASSERT_TRUE(found("RunOver", "OnGameOver"));
    ASSERT_TRUE(found("MemoryManager", "Instance"));
    ASSERT_TRUE(found("LocalizationManager", "onLocalizationChanged"));

    const std::vector<std::string> owners = host::StaticReset::Owners();
    for (const Static& s : statics) {
        SCOPED_TRACE(s.owner + "::" + s.member + " (" + s.header + ")");
        EXPECT_EQ(std::count(owners.begin(), owners.end(), s.owner), 1)
            << "registered once, with a host::StaticReset beside its statics";
        const std::string body = ResetBody(s.owner, s.header);
        EXPECT_NE(body.find(s.member), std::string::npos) << "its ResetStatics resets it:\n" << body;
    }
}

}  // namespace
