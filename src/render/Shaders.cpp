/*
 * Holds the GLSL sources as string constants and turns a vertex and fragment pair into a linked GL
 * program. BuildProgram sends each stage through Compile, which puts the text from ShaderPrelude
 * and the caller's define lines ahead of the source. Those defines make several programs out of
 * one source: SPOTS adds per-pixel headlights to the world pair, and SHAPE or ICON picks a branch
 * of the UI fragment source. Both stages get the same defines, because the world pair declares its
 * extra outputs and inputs under the same condition and they must match at link time. Building
 * needs a current GL context on the calling thread.
 */
#include "render/Shaders.h"

#include <vector>

namespace render {

namespace shaders {

// ---------------------------------------------------------------- world
// Per-vertex: position, normal, colour (alpha = surface kind). Per-instance: the model
// matrix as three rows, the material colour, the paint, and parameters
// (x: "_xCurve", y: "_yCurve", z: emissive, w: fall speed of rain streaks).
// The models are flat-shaded, so sun, ambient, glazing and fog are lit per vertex; only
// the headlight pools (SPOTS) are lit per pixel.
const char* const kWorldVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iPaint;
layout(location = 8) in vec4 iParams;

uniform mat4 uView;
uniform mat4 uProjection;
uniform float uTime;
uniform float uBendScale;
uniform vec3 uCameraPosition;
uniform vec3 uSunDirection;   // towards the sun
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform float uGlowAmount;    // how bright self-lit surfaces are (night: 1)
uniform vec4 uFog;            // x: mode (0 off, 1 linear, 2 exp, 3 exp2), y: start, z: end, w: density
uniform int uPass;            // 0 opaque, 1 shadow, 2 blended
uniform vec3 uFogColor;

out vec3 vColor;
out float vAlpha;
#ifdef SPOTS
out float vFog;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vAlbedo;
#endif

float fogFactor(float d) {
    if (uFog.x < 0.5) return 0.0;
    if (uFog.x < 1.5) return clamp((d - uFog.y) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0);
    if (uFog.x < 2.5) return 1.0 - exp(-uFog.w * d);
    float e = uFog.w * d;
    return 1.0 - exp(-e * e);
}

// a soft shoulder instead of a hard clip for bright, sunlit colours
vec3 shoulder(vec3 c) {
    vec3 over = max(c - 0.72, 0.0);
    return min(c, vec3(0.72)) + 0.28 * (1.0 - exp(-over / 0.28));
}

void main() {
    vec3 p = aPosition;
    if (iParams.w > 0.0) {
        // rain: streaks fall through their 60-unit box and wrap around
        float h = 60.0;
        p.y = mod(p.y - uTime * iParams.w + h * 0.5, h) - h * 0.5;
    }
    vec4 p4 = vec4(p, 1.0);
    vec3 world = vec3(dot(iRow0, p4), dot(iRow1, p4), dot(iRow2, p4));
    vec3 n = normalize(vec3(dot(iRow0.xyz, aNormal), dot(iRow1.xyz, aNormal), dot(iRow2.xyz, aNormal)));
    vec4 view = uView * vec4(world, 1.0);
    float d = max(-view.z, 0.0);
    // the world bend: sideways and downwards, growing with the square of the distance
    float bend = d * d * uBendScale;
    view.x += iParams.x * bend;
    view.y += iParams.y * bend;
    gl_Position = uProjection * view;
    float fog = fogFactor(length(view.xyz));
#ifdef SPOTS
    vFog = fog;
#endif
    vAlpha = iColor.a;

    float surface = aColor.a * 255.0;
    vec3 albedo = aColor.rgb * iColor.rgb;
    bool paint = surface > 224.0;
    bool shadow = surface > 160.0 && surface <= 224.0;
    bool glass = surface > 96.0 && surface < 160.0;
    bool glow = surface > 32.0 && surface < 96.0;
    if (paint) albedo *= iPaint.rgb;
#ifdef SPOTS
    vWorld = world;
    vNormal = n;
    vAlbedo = (iParams.z > 0.0 || shadow) ? vec3(0.0) : albedo;
#endif
    if (uPass == 1) {
        // soft ground shadow: multiplies what lies below it
        vColor = vec3(1.0 - 0.55 * aColor.r * (1.0 - fog));
        return;
    }
    if (iParams.z > 0.0) {
        vColor = mix(albedo * iParams.z, uFogColor, fog);
        return;
    }
    vec3 v = normalize(uCameraPosition - world);
    float ndl = max(dot(n, uSunDirection), 0.0);
    vec3 light = uAmbient * (0.75 + 0.25 * n.y) + uSunColor * ndl;
    vec3 color = albedo * light;
    if (paint || glass) {
        vec3 hv = normalize(uSunDirection + v);
        float shine = pow(max(dot(n, hv), 0.0), glass ? 60.0 : 24.0);
        color += uSunColor * shine * (glass ? 0.8 : 0.25);
    }
    if (glass) {
        // glazing mirrors the sky, more at grazing angles
        float fres = pow(1.0 - max(dot(n, v), 0.0), 2.0);
        vec3 sky = mix(uSkyHorizon, uSkyTop, clamp(n.y * 0.5 + 0.5, 0.0, 1.0));
        color = mix(color, sky * 0.8, 0.25 + 0.5 * fres);
    }
    if (glow) color = mix(color, albedo * 1.25, uGlowAmount);
    // the fog is mixed in here rather than per pixel: a software renderer pays for each
    // value it carries to a pixel and each step it runs there
    vColor = mix(shoulder(color), uFogColor, fog);
}
)";

// Without SPOTS this stage passes the vertex colour through. With SPOTS it adds each light's pool:
// the cone term rises from the outer to the inner cosine, so the outer must be the smaller, and
// the falloff is squared. A surface facing the light at half its range in the full cone gets 0.5 ×
// 0.5 × 1.6 = 0.4 of the light's colour. The floor of 0.001 on the distance avoids dividing by
// zero at the light itself. Emissive surfaces arrive with black albedo, so the pools leave them
// unchanged. The loop bound of 8 must match the array sizes.
const char* const kWorldFragment = R"(
in vec3 vColor;
in float vAlpha;
#ifdef SPOTS
in float vFog;
in vec3 vWorld;
in vec3 vNormal;
in vec3 vAlbedo;
uniform int uSpotCount;
uniform vec4 uSpotPosition[8];  // xyz, range
uniform vec4 uSpotDirection[8]; // xyz, cos of the outer half-angle
uniform vec4 uSpotColor[8];     // rgb, cos of the inner half-angle
uniform vec3 uFogColor;
#endif
uniform int uPass;

layout(location = 0) out vec4 fragColor;

void main() {
#ifndef SPOTS
    // the colour comes lit and fogged from the vertices (a shadow's too)
    fragColor = vec4(vColor, uPass == 1 ? 1.0 : vAlpha);
#else
    if (uPass == 1) {
        fragColor = vec4(vColor, 1.0);
        return;
    }
    // the vertex colour is fogged already; the pools' light fades into the fog with it
    vec3 color = vColor;
    vec3 n = normalize(vNormal);
    vec3 light = vec3(0.0);
    for (int i = 0; i < 8; ++i) {
        if (i >= uSpotCount) break;
        vec3 toLight = uSpotPosition[i].xyz - vWorld;
        float dist = length(toLight);
        vec3 l = toLight / max(dist, 0.001);
        float cone = smoothstep(uSpotDirection[i].w, uSpotColor[i].w, dot(-l, uSpotDirection[i].xyz));
        float fall = clamp(1.0 - dist / uSpotPosition[i].w, 0.0, 1.0);
        light += uSpotColor[i].rgb * (cone * fall * fall * max(dot(n, l), 0.0) * 1.6);
    }
    color += vAlbedo * light * (1.0 - vFog);
    fragColor = vec4(color, vAlpha);
#endif
}
)";

// ---------------------------------------------------------------- sky
// the sky, drawn small, laid over the far plane where the world left it showing
const char* const kSkyCompositeVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The vertex stage above needs no vertex buffer: ids 0, 1 and 2 give the corners (-1,-1), (3,-1)
// and (-1,3), one triangle that covers the screen, with texture coordinates running 0 to 1 over
// the visible part. It lies at depth 1, so against a depth buffer cleared to 1 it needs a
// less-or-equal test to show.
const char* const kSkyCompositeFragment = R"(
in vec2 vUv;
uniform sampler2D uSky;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(texture(uSky, vUv).rgb, 1.0); }
)";

// debug lines: world positions, one colour each, unlit
const char* const kLineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The line vertex stage applies no world bend, so a line keeps to its straight world position even
// where the road mesh beneath it is curved by its instance parameters.
const char* const kLineFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The matrix must come from a view without its translation, so that the unprojected far-plane
// point is a direction from the eye. The division by w is left to the fragment stage: the
// homogeneous value interpolates linearly over the triangle, while the divided one would not.
const char* const kSkyVertex = R"(
uniform mat4 uInverseViewProjection;  // rotation-only view
out vec4 vRay;  // the view ray in homogeneous form: linear across the screen
void main() {
    // one triangle covering the screen, at the far plane
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vRay = uInverseViewProjection * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The square root in the upper gradient makes the colour leave the horizon quickly: at y = 0.25 it
// is already halfway to the top colour. uHorizonDrop is a divisor and must be above zero. The
// squarings take the sun term to the powers 2, 4 and 8, then 16, 32, 64, 128 and 256. For the
// clouds, adding 0.08 to y keeps the plane coordinates finite near the horizon, and the fade from
// 0.02 to 0.3 hides the stretching there. The noise weights 0.7 and 0.3 sum to 1, so the cover
// thresholds stay comparable with a single sample.
const char* const kSkyFragment = R"(
in vec4 vRay;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSun;
uniform vec3 uSunDirection;
uniform vec2 uRotation;  // cos and sin of the turn about y
uniform float uClouds;
uniform float uTime;
uniform float uHorizonDrop;  // how far below the horizon the ground colour starts

layout(location = 0) out vec4 fragColor;

uniform sampler2D uCloudNoise;  // tileable noise, made at start

void main() {
    vec3 dir = normalize(vRay.xyz / vRay.w);
    float y = dir.y;
    vec3 color;
    if (y >= 0.0) {
        color = mix(uHorizon, uTop, sqrt(min(y, 1.0)));
    } else {
        color = mix(uHorizon, uGround, clamp(-y / uHorizonDrop, 0.0, 1.0));
    }
    // sun: disc and a wide glow
    float sd = max(dot(dir, uSunDirection), 0.0);
    // (powers by squaring: the sky covers much of the screen, and a software renderer
    // pays for every instruction of it)
    float s8 = sd * sd;
    s8 *= s8;
    s8 *= s8;
    float s256 = s8 * s8;
    s256 *= s256;
    s256 *= s256;
    s256 *= s256;
    s256 *= s256;
    color += uSun * (s8 * 0.35 + s256 * 0.6 + smoothstep(0.9992, 0.9996, sd) * 1.5);
    // clouds on a plane above, turned with the sky
    if (uClouds > 0.0 && y > 0.01) {
        float c = uRotation.x, s = uRotation.y;
        vec2 uv = vec2(c * dir.x - s * dir.z, s * dir.x + c * dir.z) / (y + 0.08);
        uv = uv * 0.35 + vec2(uTime * 0.002, 0.0);
        float n = texture(uCloudNoise, uv).r * 0.7 + texture(uCloudNoise, uv * 2.3 + 0.37).r * 0.3;
        float cover = smoothstep(0.64 - uClouds * 0.25, 0.82 - uClouds * 0.2, n);
        // clouds as bright as the sky they sit in: white by day, dim grey at night
        float lit = clamp(dot(uHorizon, vec3(0.3, 0.59, 0.11)) * 1.6, 0.22, 1.0);
        vec3 cloud = (mix(uHorizon, vec3(1.0), 0.7) * (0.85 + 0.25 * sd) + uSun * 0.1) * lit;
        color = mix(color, cloud, cover * smoothstep(0.02, 0.3, y) * 0.9);
    }
    fragColor = vec4(color, 1.0);
}
)";

// ---------------------------------------------------------------- UI
// Three programs from one source, by define: SHAPE (rounded rectangle, circle or ring
// from its distance function), ICON (the icon atlas) and neither (text: a distance-field
// glyph, with an outline when the shape's w is set). Each runs only its own path.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;  // pixels, origin bottom-left
layout(location = 1) in vec2 aUv;        // atlas coordinates (icons, glyphs)
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;     // shape: half size px, radius px, border px; text: outline rgb, width
layout(location = 4) in vec2 aLocal;     // 0..1 across the widget's rectangle

uniform vec2 uScreen;

out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec2 vLocal;

void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vLocal = aLocal;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// SHAPE computes a signed distance to a rounded rectangle in pixels, negative inside. With half
// size 50 × 20 and radius 8, the centre gives q = (-42,-12) and a distance of -12 - 8 = -20, the
// way to the nearest edge. Dividing by fwidth makes the edge one pixel soft at whatever scale; a
// border then cuts away what lies deeper than its width. The radius is capped at the smaller half
// side, so a square with a large radius becomes a circle. Text places the glyph edge at 0.5 in the
// distance field, and an outline width of 0.16 moves the outer edge to 0.34.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec2 vLocal;

uniform sampler2D uIcons;
uniform sampler2D uGlyphs;

layout(location = 0) out vec4 fragColor;

void main() {
#if defined(SHAPE)
    vec2 halfSize = vShape.xy;
    vec2 p = (vLocal - 0.5) * 2.0 * halfSize;
    float r = min(vShape.z, min(halfSize.x, halfSize.y));
    vec2 q = abs(p) - halfSize + vec2(r);
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float aa = max(fwidth(dist), 0.0001);
    float a = clamp(0.5 - dist / aa, 0.0, 1.0);
    if (vShape.w > 0.0) a *= clamp(0.5 + (dist + vShape.w) / aa, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * a);
#elif defined(ICON)
    fragColor = texture(uIcons, vUv) * vColor;
#else
    float sd = texture(uGlyphs, vUv).r;
    float w = max(fwidth(sd), 0.0001) * 0.75;
    float fillA = smoothstep(0.5 - w, 0.5 + w, sd);
    if (vShape.w > 0.0) {
        float edge = 0.5 - vShape.w;
        float outA = smoothstep(edge - w, edge + w, sd);
        vec3 c = mix(vShape.rgb, vColor.rgb, fillA);
        float alpha = max(fillA, outA * 0.85);
        fragColor = vec4(c, alpha * vColor.a);
    } else {
        fragColor = vec4(vColor.rgb, fillA * vColor.a);
    }
#endif
    if (fragColor.a <= 0.002) discard;
}
)";

}  // namespace shaders

// The version directive has to be the first thing in a shader, which is why the sources leave it
// out. GLSL ES gives fragment shaders no default float precision, so one must be stated. Their
// default int precision is lower than the vertex stage's, and a uniform declared in both stages,
// such as uPass, must have the same precision in each or the program fails to link.
std::string ShaderPrelude(GlslDialect dialect, bool fragment) {
    if (dialect == GlslDialect::Desktop330) return "#version 330 core\n";
    return fragment ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 300 es\nprecision highp float;\n";
}

namespace {
// Returns a shader object that the caller must delete, or 0 after deleting it here and writing the
// compiler's log to `error`, which may be null.
GLuint Compile(GLenum kind, const char* source, GlslDialect dialect, std::string* error, const char* defines) {
    // Defines go after the version line, which must stay first, and before the source, whose
    // conditionals read them. A null `defines` is replaced by an empty string because appending a
    // null pointer to a std::string is undefined.
    const std::string full = ShaderPrelude(dialect, kind == GL_FRAGMENT_SHADER) + (defines ? defines : "") + source;
    // The pointer refers into `full`, which therefore has to stay alive until glShaderSource has
    // copied the text.
    const char* text = full.c_str();
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    // glCompileShader reports nothing itself; a source error shows up in this status.
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed character is kept, so a driver that reports an empty log still
        // yields a valid, empty C string below.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

// The returned program belongs to the caller. A failure in either stage or in the link returns 0,
// and no GL object made on the way is left behind.
GLuint BuildProgram(const char* vertex, const char* fragment, GlslDialect dialect, std::string* error,
                    const char* defines) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, dialect, error, defines);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, dialect, error, defines);
    // The vertex shader already exists at this point, so this early exit has to release it;
    // Compile has cleaned up after the fragment shader itself.
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader just marks it: it lives on as long as the program holds it and
    // goes when the program is deleted. Doing it before the link check covers the failing path as
    // well.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    // Each stage can compile alone and still not fit the other, for instance when an input has no
    // matching output. Such mismatches are reported here, not by Compile.
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace render
