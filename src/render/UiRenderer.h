#pragma once
// Draws the UI model over the 3D view: every graphic of the live canvases in the order the
// UI system lists them, laid out by the UI system's own rectangles, in one batch. Images
// draw as shapes or procedural icons with their fill, labels as distance-field text, and
// the look of the state an animator plays (the game names it: host::WidgetMotion) moves,
// fades or flashes what lies below that animator.
#include "render/Font.h"
#include "render/Gl.h"
#include "render/Icons.h"
#include "render/Shaders.h"
#include "render/UiEffects.h"

#include <glm/glm.hpp>

#include <future>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {
enum class WidgetMotion;
class Runtime;
class GameObject;
struct UiDrawItem;
}  // namespace host

namespace render {

// How a widget's motion changes what lies below its animator, at a time into the state.
struct WidgetEffect {
    glm::vec2 offset{0.0f};  // canvas units
    float scale = 1.0f;
    float alpha = 1.0f;
    glm::vec4 flash{0.0f};   // colour mixed in by its alpha
};
WidgetEffect EffectOfMotion(host::WidgetMotion motion, float time);

// Labels that live in the 3D world rather than on a canvas (a text on an object outside
// every canvas, without a rectangle of its own: the bonus number over the bus), as draw
// items facing the screen at their object's place seen through the main camera, sized by
// their distance. Nearest last. Empty without a main camera.
std::vector<host::UiDrawItem> WorldTextItems(host::Runtime& rt, glm::vec2 screenSize);
// World units per em of a world label, per point of its font size (48 points: 2.4 units).
inline constexpr float kWorldTextUnitsPerPoint = 0.05f;

class UiRenderer {
public:
    // Starts loading the fonts, baking the common glyphs and painting the icons on a
    // worker thread (no GL needed).
    void Prepare();
    bool Init(GlslDialect dialect, std::string* error);
    ~UiRenderer();
    void Render(host::Runtime& rt, int width, int height);
    int drawCalls() const { return drawCalls_; }
    FontAtlas& font() { return font_; }

private:
    static constexpr float kFadeSeconds = 0.3f;  // a new scene rises out of black this fast
    uint64_t sceneLoads_ = 0;
    float fade_ = 0.0f;
    bool seenScene_ = false;
    struct V {
        glm::vec2 pos;
        glm::vec2 uv;
        glm::vec4 color;
        glm::vec4 shape;
        glm::vec2 local;
        float mode;
    };
    void DrawImage(const host::UiDrawItem& item, const WidgetEffect& fx);
    void DrawText(const host::UiDrawItem& item, const WidgetEffect& fx);
    void Tri(const V& a, const V& b, const V& c);

    struct Program {
        GLuint id = 0;
        GLint screen = -1, icons = -1, glyphs = -1;
    };
    Program programs_[3];  // by mode: shape, icon, text
    struct Run {
        int mode;
        GLint first;
        GLsizei count;
    };
    std::vector<Run> runs_;
    GLuint vao_ = 0, vbo_ = 0;
    size_t capacity_ = 0;
    std::vector<V> verts_;
    std::future<std::string> prepared_;  // empty: fonts and icons ready; else the error
    FontAtlas font_;
    IconAtlas icons_;
    std::set<std::string> unknownSprites_;
    float textScale_ = 1.0f;  // the player's text size, for this frame
    UiEffects effects_;       // sparkles, flying coins, rolling figures
    struct GrownText {
        std::string text;
        int fontSize = 0;
        glm::vec2 box{0.0f};
        float scale = 1.0f;
        float size = 0.0f;  // the size it is drawn at
    };
    std::unordered_map<const host::Text*, GrownText> grown_;  // by label, while the text size is above 100 %
    int drawCalls_ = 0;
};

}  // namespace render
