#pragma once
// Draws the UI model over the 3D view: every graphic of the live canvases in the order the
// UI system lists them, laid out by the UI system's own rectangles, in one batch. Images
// draw as shapes or procedural icons with their fill, labels as distance-field text, and
// the look of the state an animator plays (the game names it: host::WidgetMotion) moves,
// fades or flashes what lies below that animator.
#include "host/UiGeometry.h"
#include "host/UiImage.h"
#include "render/Font.h"
#include "render/Gl.h"
#include "render/Icons.h"
#include "render/Shaders.h"
#include "render/SignalPalette.h"
#include "render/UiEffects.h"

#include <glm/glm.hpp>

#include <array>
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
// The same in a palette's flash colours; `still` (less motion) keeps the widget in place
// and at its size, with only its fades and flashes.
WidgetEffect EffectOfMotion(host::WidgetMotion motion, float time, const SignalPalette& colours, bool still);

// Labels that live in the 3D world rather than on a canvas (a text on an object outside
// every canvas, without a rectangle of its own: the bonus number over the bus), as draw
// items facing the screen at their object's place seen through the main camera, sized by
// their distance. Nearest last. Empty without a main camera.
std::vector<host::UiDrawItem> WorldTextItems(host::Runtime& rt, glm::vec2 screenSize);
// World units per em of a world label, per point of its font size (48 points: 2.4 units).
inline constexpr float kWorldTextUnitsPerPoint = 0.05f;

// The ring round the button the keyboard or the pad would press, as draw items: a soft
// glow, a thin line and four thick corner brackets (a shape the chosen item's plain frame
// never has), in the palette's focus colours. Nothing while the pointer is in use or a
// full-screen advert takes the keys. `parts` holds the images the items point at.
inline constexpr size_t kFocusParts = 10;
void AddFocusRing(host::Runtime& rt, glm::vec2 screen, const SignalPalette& colours,
                  std::array<host::Image, kFocusParts>& parts, std::vector<host::UiDrawItem>& items);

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
    // The labels of one name and size on a row of alike buttons (the stage names, the mode
    // names) are drawn at the smallest size any of them found, so the row reads even.
    float RowSize(const host::GameObject* label, float size) const;
    // A graphic tagged with a signal in the palette's colour, and a meter's shape cues:
    // notches at its quarters and, when low, a warning mark just past its end.
    void DrawSignalled(const host::UiDrawItem& item, const WidgetEffect& fx, const SignalPalette& colours);
    void DrawMeterMarks(const host::UiDrawItem& item, const WidgetEffect& fx, const SignalPalette& colours);
    // A plain rectangle, or an icon of the atlas, in the item's own space.
    void Quad(const host::UiDrawItem& item, const WidgetEffect& fx, const host::UiRect& r, glm::vec4 color,
              const std::string& icon = "");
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
    glm::vec2 screen_{0.0f};
    UiEffects effects_;       // sparkles, flying coins, rolling figures
    struct GrownText {
        std::string text;
        int fontSize = 0;
        host::UiRect own;  // the label's own box
        float scale = 1.0f;
        glm::vec2 screen{0.0f};
        std::string around;  // its neighbours' words
        float size = 0.0f;      // the size it is drawn at
        host::UiRect grownBox;  // and the box it is laid out in (its own, or grown into free room)
    };
    std::unordered_map<const host::Text*, GrownText> grown_;  // by label, while the text size is above 100 %
    int drawCalls_ = 0;
};

}  // namespace render
