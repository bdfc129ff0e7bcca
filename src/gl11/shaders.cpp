/*
 * Produces shader text by putting a generated preamble in front of one of two fixed bodies.
 * Defines turns the switch bits into #define lines, and the #ifdef blocks in the bodies then keep
 * or drop each feature when the GL compiler reads them. Both bodies declare v_colour and
 * v_texCoord whatever the bits are, so the two stages keep matching interfaces. No GL call is made
 * here and no result is cached; each call builds a new string.
 */
#include "gl11/shaders.h"

namespace gl11 {

namespace {

// The bodies see a switch just through this table, so a new bit needs a row here as well as its
// enum value. For kLighting | kLight0, which is 2 + 4 = 6, the text gains LIGHTING and LIGHT0, and
// the vertex body then compiles the directional light without attenuation.
std::string Defines(uint32_t bits) {
    // GLSL ES wants #version before everything else in the source, so this string has to stay in
    // front of both the defines and the body. The precision line is needed by the fragment stage,
    // which has no default precision for float.
    std::string d = "#version 300 es\nprecision highp float;\n";
    const struct {
        uint32_t bit;
        const char* name;
    } names[] = {{kStream, "STREAM"},           {kLighting, "LIGHTING"},          {kLight0, "LIGHT0"},
                 {kLightPositional, "POSITIONAL"}, {kLightAttenuated, "ATTENUATED"}, {kLightSpot, "SPOT"},
                 {kColourMaterial, "COLOUR_MATERIAL"}, {kNormalize, "NORMALIZE"}, {kTexture, "TEXTURE"},
                 {kTextureLuminance, "LUMINANCE"}, {kTexGenS, "TEXGEN_S"}, {kTexGenT, "TEXGEN_T"},
                 {kReplace, "REPLACE"},     {kPoints, "POINTS"}};
    // The bodies test whether a name is defined, not its value, so a switch that is off must add
    // no line at all; defining it as 0 would still turn it on.
    for (const auto& n : names)
        if (bits & n.bit) d += std::string("#define ") + n.name + " 1\n";
    return d;
}

// Lighting follows the fixed-function order of operations: the scene colour
// (emission + model ambient x material ambient, alpha from the material's
// diffuse), then for the light its ambient, n.L diffuse and (n.L > 0 only)
// (n.H)^shininess specular, H from an infinitely far viewer; the sum is
// clamped per vertex. With colour material the vertex colour is the
// ambient and diffuse reflectance.
const char* kVertexBody = R"(
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec3 a_eye;
layout(location = 2) in vec3 a_normal;
layout(location = 3) in vec4 a_colour;
layout(location = 4) in vec2 a_texCoord;

uniform mat4 u_mvp;
uniform mat4 u_modelview;
uniform mat3 u_normalMatrix;
uniform vec4 u_modelAmbient;
uniform vec4 u_matAmbient;
uniform vec4 u_matDiffuse;
uniform vec4 u_matSpecular;
uniform vec4 u_matEmission;
uniform float u_shininess;
uniform vec4 u_lightAmbient;
uniform vec4 u_lightDiffuse;
uniform vec4 u_lightSpecular;
uniform vec4 u_lightPosition;   // eye space; for a directional light its unit direction
uniform vec4 u_halfVector;      // directional light: unit (direction + (0, 0, 1))
uniform vec4 u_spotDirection;   // unit, eye space; w: cos(cutoff)
uniform vec4 u_attenuation;     // constant, linear, quadratic, spot exponent

out vec4 v_colour;
out vec2 v_texCoord;

vec3 Unit(vec3 v) { return v * inversesqrt(dot(v, v)); }

void main() {
#ifdef STREAM
    gl_Position = a_position;
    vec3 eye = a_eye;
    vec3 normal = a_normal;
#else
    gl_Position = u_mvp * a_position;
    vec3 eye = (u_modelview * a_position).xyz;
    vec3 normal = u_normalMatrix * a_normal;
#endif
#ifdef NORMALIZE
    normal = Unit(normal);
#endif
#ifdef POINTS
    gl_PointSize = 1.0;
#endif

#ifdef LIGHTING
#ifdef COLOUR_MATERIAL
    vec4 ambient = a_colour;
    vec4 diffuse = a_colour;
#else
    vec4 ambient = u_matAmbient;
    vec4 diffuse = u_matDiffuse;
#endif
    vec4 colour;
    colour.xyz = u_modelAmbient.xyz * ambient.xyz + u_matEmission.xyz;
    colour.w = diffuse.w;
#ifdef LIGHT0
#ifdef POSITIONAL
    vec3 toLight = u_lightPosition.xyz - eye;
    float inverseDistance = inversesqrt(dot(toLight, toLight));
    toLight = toLight * inverseDistance;
    vec3 halfVector = Unit(toLight + vec3(0.0, 0.0, 1.0));
#else
    vec3 toLight = u_lightPosition.xyz;
    vec3 halfVector = u_halfVector.xyz;
#endif
    float nDotL = dot(normal, toLight);
    float nDotH = dot(normal, halfVector);
    float lit = max(nDotL, 0.0);
    float shine = nDotL <= 0.0 ? 0.0 : pow(max(nDotH, 0.0), clamp(u_shininess, -128.0, 128.0));
#if defined(POSITIONAL) && (defined(SPOT) || defined(ATTENUATED))
    float attenuation = 1.0;
#ifdef SPOT
    float spot = dot(-toLight, u_spotDirection.xyz);
    attenuation = (u_spotDirection.w < spot ? 1.0 : 0.0) * pow(spot, u_attenuation.w);
#endif
#ifdef ATTENUATED
    float distance = 1.0 / inverseDistance;
    float falloff = 1.0 / dot(u_attenuation.xyz, vec3(1.0, distance, distance * distance));
    attenuation = attenuation * falloff;
#endif
    colour.xyz = attenuation * (u_lightAmbient.xyz * ambient.xyz) + colour.xyz;
    lit = lit * attenuation;
    shine = shine * attenuation;
#else
    colour.xyz = u_lightAmbient.xyz * ambient.xyz + colour.xyz;
#endif
    colour.xyz = lit * (u_lightDiffuse.xyz * diffuse.xyz) + colour.xyz;
    colour.xyz = shine * (u_lightSpecular.xyz * u_matSpecular.xyz) + colour.xyz;
#endif
    v_colour = clamp(colour, 0.0, 1.0);
#else
    v_colour = clamp(a_colour, 0.0, 1.0);
#endif

    v_texCoord = a_texCoord;
#if defined(TEXGEN_S) || defined(TEXGEN_T)
    // Sphere map: the eye direction reflected about the normal.
    vec3 u = Unit(eye);
    vec3 r = u - 2.0 * dot(normal, u) * normal;
    vec3 rz = r + vec3(0.0, 0.0, 1.0);
    float halfInverseM = inversesqrt(dot(rz, rz)) * 0.5;
#ifdef TEXGEN_S
    v_texCoord.x = r.x * halfInverseM + 0.5;
#endif
#ifdef TEXGEN_T
    v_texCoord.y = r.y * halfInverseM + 0.5;
#endif
#endif
}
)";

// LUMINANCE and REPLACE sit inside the TEXTURE block, so their bits change nothing unless kTexture
// is set too. Replace takes the texel's alpha along with its colour and drops the lit vertex
// colour; modulate multiplies all four channels.
const char* kFragmentBody = R"(
uniform sampler2D u_texture;
in vec4 v_colour;
in vec2 v_texCoord;
out vec4 fragColour;

void main() {
    vec4 colour = v_colour;
#ifdef TEXTURE
    vec4 texel = texture(u_texture, v_texCoord);
#ifdef LUMINANCE
    texel = vec4(texel.rrr, 1.0);
#endif
#ifdef REPLACE
    colour = texel;
#else
    colour = colour * texel;
#endif
#endif
    fragColour = colour;
}
)";

}  // namespace

// Several switches count just in combination: LIGHT0 needs LIGHTING, and SPOT and ATTENUATED need
// POSITIONAL as well. With STREAM the matrix uniforms go unread, so a_position must already be in
// clip space, and a_eye and a_normal in eye space; without it a_eye is ignored.
std::string VertexShaderSource(uint32_t bits) { return Defines(bits) + kVertexBody; }

// Give this the same bits as the vertex shader it is linked with. Bits that the fragment body does
// not test, such as kPoints, merely add unused defines.
std::string FragmentShaderSource(uint32_t bits) { return Defines(bits) + kFragmentBody; }

}  // namespace gl11
