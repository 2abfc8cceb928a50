#pragma once
// What the drawing tests share: a fixture that needs a display (Xvfb when there is none)
// and gives each test a fresh folder for its shots, and the picture read back from a shot.
#include "render/XDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace testing_render {

class DrawingTest : public ::testing::Test {
protected:
    // Skips the test when there is no display; otherwise `dir_` becomes an empty folder
    // `name` in the temporary directory.
    void SetUpDrawing(const std::string& name) {
        if (!EnsureDisplay()) GTEST_SKIP() << "no display and no Xvfb: " << DisplayProblem();
        dir_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    // The folder goes unless PARAPAP_KEEP_SHOTS is set (to look at the shots).
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty() && !std::getenv("PARAPAP_KEEP_SHOTS")) std::filesystem::remove_all(dir_, ec);
    }

    std::filesystem::path dir_;
};

// A shot read back as RGB rows, top row first; empty when the file cannot be read.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
    float luma(int x, int y) const {
        const unsigned char* p = at(x, y);
        return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    }
};

inline Picture LoadPicture(const std::filesystem::path& file) {
    Picture p;
    int n = 0;
    if (unsigned char* data = stbi_load(file.c_str(), &p.w, &p.h, &n, 3)) {
        p.rgb.assign(data, data + static_cast<size_t>(p.w) * p.h * 3);
        stbi_image_free(data);
    }
    return p;
}

}  // namespace testing_render
