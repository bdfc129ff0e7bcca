// The vertex and fragment shaders (GLSL ES 3.00) that do GL 1.1's fixed
// function: per-vertex lighting of one light with colour material, sphere
// map texture generation, and texture environment modulate. One source,
// compiled per combination of the switches below (on first use).
#pragma once

#include <cstdint>
#include <string>

namespace gl11 {

enum ShaderBits : uint32_t {
    kStream = 1u << 0,         // vertices arrive in clip and eye space (transformed on the CPU)
    kLighting = 1u << 1,
    kLight0 = 1u << 2,         // light 0 is on (with lighting)
    kLightPositional = 1u << 3,
    kLightAttenuated = 1u << 4,
    kLightSpot = 1u << 5,
    kColourMaterial = 1u << 6,
    kNormalize = 1u << 7,
    kTexture = 1u << 8,
    kTextureLuminance = 1u << 9,  // sample red as grey, alpha 1 (a luminance screen copy)
    kTexGenS = 1u << 10,          // sphere map
    kTexGenT = 1u << 11,
    kReplace = 1u << 12,          // texture environment replace (else modulate)
    kPoints = 1u << 13,
};

// Attribute locations shared by both vertex layouts.
enum Attribute { kPosition = 0, kEye = 1, kNormal = 2, kColour = 3, kTexCoord = 4 };

std::string VertexShaderSource(uint32_t bits);
std::string FragmentShaderSource(uint32_t bits);

}  // namespace gl11
