/*
 * Checks which addresses count as openable web addresses, first through the predicate alone, then
 * through the application call, where a live Runtime must exist and its recording opener lets the
 * test read back what got through.
 */
#include "host/WebAddress.h"

#include "host/Log.h"
#include "host/Runtime.h"

#include <gtest/gtest.h>

namespace {

TEST(WebAddressTest, OnlyPlainHttpAndHttpsAddressesAreOpenable) {
    struct Case {
        const char* address;
        bool openable;
    } cases[] = {
        {"https://example.org/app?id=1&x=2", true},
        {"http://example.org", true},
        {"https://", false},                      // nothing after the scheme
        {"", false},
        {"file:///etc/passwd", false},            // a local file
        {"/usr/bin/xterm", false},                // a program
        {"--help", false},                        // an option of the opener
        {"javascript:alert(1)", false},
        {"https://example.org/a b", false},       // white space
        {"https://example.org/\na", false},       // control character
        {"HTTPS://example.org", false},           // written as we write it, or not at all
    };
    for (const Case& c : cases) EXPECT_EQ(host::IsOpenableWebAddress(c.address), c.openable) << c.address;
    // The valid start is 20 characters long, so this address has 3020 and nothing else to object
    // to: its length alone must get it refused.
    EXPECT_FALSE(host::IsOpenableWebAddress("https://example.org/" + std::string(3000, 'a')));
}

TEST(WebAddressTest, TheRuntimeRecordsOpenedAddressesAndPassesNoRefusedOne) {
    host::Runtime rt;
    host::Log::SetEcho(false);
    host::Log::Clear();
    EXPECT_TRUE(host::Application::OpenURL("https://example.org/store"));
    EXPECT_FALSE(host::Application::OpenURL("file:///etc/passwd"));
    // A cast to a reference throws if the runtime holds another kind of opener, so the test fails
    // here. Comparing the whole list then also proves that the refused address never arrived.
    auto& recorded = dynamic_cast<host::RecordingWebAddressOpener&>(rt.webAddresses());
    EXPECT_EQ(recorded.opened, std::vector<std::string>{"https://example.org/store"});
    EXPECT_TRUE(host::Log::Contains("refused"));
}

}  // namespace
