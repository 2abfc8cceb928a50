// Memory over a long session: garage, run, back to the garage, hundreds of times in one
// process. Each load of a scene builds its own templates and objects; none may outlive it.
#include "scenes/MenuFixture.h"

#include "scenes/RunScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define PARAPAP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARAPAP_SANITIZED 1
#endif
#endif

namespace {

// Resident memory of this process in bytes.
long long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

class GarageRunCyclesTest : public menu_test::MenuTest {
protected:
    // From the garage into a run, a second of play, the pause panel's garage button, and
    // the garage again.
    void Cycle() {
        Tap("garage-play");
        for (int i = 0; i < 10 && rt->activeScene().name() != scenes::kRunSceneName; ++i) Frames(1);
        ASSERT_EQ(rt->activeScene().name(), scenes::kRunSceneName);
        Frames(60);
        Tap("pause");
        Tap("pause-garage");
        for (int i = 0; i < 10 && rt->activeScene().name() != scenes::kMenuSceneName; ++i) Frames(1);
        ASSERT_EQ(rt->activeScene().name(), scenes::kMenuSceneName);
    }
};

TEST_F(GarageRunCyclesTest, SixHundredRunsInOneProcessLeaveTheMemoryFlat) {
    Open();
    // the first cycles fill the caches, pools and allocator arenas that then stay
    for (int i = 0; i < 50; ++i) ASSERT_NO_FATAL_FAILURE(Cycle());
    const long long settled = ResidentBytes();
    const size_t templates = rt->templateScene().roots().size();
    for (int i = 50; i < 600; ++i) ASSERT_NO_FATAL_FAILURE(Cycle()) << "cycle " << i;
    const long long grown = ResidentBytes() - settled;
#ifndef PARAPAP_SANITIZED
    EXPECT_LE(grown, 8ll << 20) << "resident memory grew by " << grown / 1024 << " KiB over 550 runs";
#else
    (void)grown;  // the sanitizer keeps freed memory aside, so resident memory says nothing here
#endif
    EXPECT_EQ(rt->templateScene().roots().size(), templates) << "templates of gone scenes are still kept";
}

}  // namespace
