// The icon atlas makes its smaller levels itself, on a worker thread at start: they are
// the levels the driver's own mipmap making gives, bit for bit.
#include "render/Icons.h"
#include "render/XDisplay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads level 0 of the atlas, uploads the same pixels to a second texture, lets the driver make
// that one's mipmaps and compares the two level by level.
TEST(IconAtlasTest, ItsSmallerLevelsAreTheDriversOwnMipmaps) {
    if (!testing_render::EnsureDisplay()) GTEST_SKIP() << "no display and no Xvfb: " << testing_render::DisplayProblem();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // These attributes apply to windows and contexts made afterwards, so they are set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    {
        // The inner block destroys the atlas while its context still exists.
        render::IconAtlas atlas;
        atlas.Build();
        const GLuint ours = atlas.Texture();
        constexpr int n = render::IconAtlas::kSize;
        auto read = [](GLuint texture, int level) {
            // Each level halves the side, so level 2 is a quarter as wide as the base.
            const int size = n >> level;
            std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
            glBindTexture(GL_TEXTURE_2D, texture);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            return px;
        };
        const std::vector<uint8_t> base = read(ours, 0);
        GLuint theirs = 0;
        glGenTextures(1, &theirs);
        glBindTexture(GL_TEXTURE_2D, theirs);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, base.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        GLint maxLevel = 0;
        // Reading leaves a texture bound and the driver's copy was bound last, so the atlas is
        // bound again before its parameter is queried.
        glBindTexture(GL_TEXTURE_2D, ours);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        EXPECT_EQ(maxLevel, render::IconAtlas::kMipLevels);
        // kMipLevels is the highest level's index, so the loop includes it; level 0 is the shared
        // source and needs no comparison.
        for (int level = 1; level <= render::IconAtlas::kMipLevels; ++level) {
            const std::vector<uint8_t> a = read(ours, level), b = read(theirs, level);
            size_t differ = 0;
            for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
            EXPECT_EQ(differ, 0u) << "level " << level;
        }
        // (and the icons are there: the atlas is not blank)
        size_t opaque = 0;
        // Starts at the first alpha byte and goes on pixel by pixel. More than a twentieth of the
        // pixels must be fully opaque; two blank textures would otherwise match and pass.
        for (size_t i = 3; i < base.size(); i += 4) opaque += base[i] == 255;
        EXPECT_GT(opaque, base.size() / 4 / 20);
        glDeleteTextures(1, &theirs);
    }
    // Released in reverse order of creation: context, window, then SDL itself.
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace
