// Where the game finds its data files, and how one is read.
#include "host/TuningFiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace fs = std::filesystem;
using host::TuningFiles;

namespace {

// Builds a small install tree under a temporary root; each test then adds the folders or files it
// needs.
class TuningFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "parapap-tuning-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "prefix" / "bin");
    }
    void TearDown() override {
        // The directory is static state of TuningFiles, so it is cleared before the folder it may
        // point to disappears; otherwise the next test would inherit it.
        TuningFiles::SetDir({});
        fs::remove_all(root);
    }
    fs::path root;
};

// Find takes the variable's value, the program's folder and an error output. A variable that is
// set decides alone: in the last case the folder beside the program exists, yet nothing is found.
TEST_F(TuningFilesTest, FindsTheVariableThenBesideTheProgramThenTheInstalledFolder) {
    const fs::path bin = root / "prefix" / "bin";
    const fs::path beside = bin / "data";
    const fs::path installed = root / "prefix" / "share" / "parapap" / "data";
    const fs::path other = root / "other";
    struct Case {
        const char* name;
        std::vector<fs::path> folders;
        const char* env;  // "" : set but empty (as unset)
        fs::path want;    // empty: none found
    } cases[] = {
        {"installed only", {installed}, nullptr, installed},
        {"beside wins over installed", {beside, installed}, nullptr, beside},
        {"the variable wins", {beside, installed, other}, "other", other},
        {"an empty variable is unset", {installed}, "", installed},
        {"nothing there", {}, nullptr, {}},
        {"a variable naming nothing is no fallback", {beside}, "missing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Candidates from the previous case are removed so that they cannot win this one. The bin
        // folder itself stays.
        for (const char* d : {"prefix/bin/data", "prefix/share", "other"}) fs::remove_all(root / d);
        for (const fs::path& f : c.folders) fs::create_directories(f);
        // Relative names become absolute under root. Null and empty remain distinct up to the
        // call, since both must behave as unset.
        const std::string env = c.env && *c.env ? (root / c.env).string() : std::string();
        std::string error;
        const fs::path got = TuningFiles::Find(c.env ? env.c_str() : nullptr, bin, &error);
        // Normalising both sides lets a result such as prefix/bin/../share/parapap/data equal the
        // expected path.
        EXPECT_EQ(got.lexically_normal(), c.want.lexically_normal());
        if (c.want.empty()) {
            // When nothing is found, the message must name the variable, which tells the user how
            // to point to a folder.
            EXPECT_NE(error.find(TuningFiles::kEnvVar), std::string::npos) << error;
        }
    }
}

// Three failures are told apart: no readable file, text that does not parse, and valid JSON whose
// top level is not an object. Each message carries the full path.
TEST_F(TuningFilesTest, ReadNamesTheFileAndTheFault) {
    TuningFiles::SetDir(root);
    std::ofstream(root / "broken.json") << "{\"a\": ";
    std::ofstream(root / "list.json") << "[1, 2]";
    std::ofstream(root / "good.json") << "{\"a\": 3}";
    struct Case {
        const char* file;
        const char* why;
    } cases[] = {{"absent.json", "cannot be read"}, {"broken.json", "not valid JSON"}, {"list.json", "not a JSON object"}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(TuningFiles::Read(c.file, &error));
        EXPECT_NE(error.find((root / c.file).string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    const auto good = TuningFiles::Read("good.json");
    // The result is tested before it is dereferenced, because a failed read yields an empty one.
    // This call also shows that the error argument is optional.
    ASSERT_TRUE(good);
    EXPECT_EQ((*good)["a"], 3);
}

}  // namespace
