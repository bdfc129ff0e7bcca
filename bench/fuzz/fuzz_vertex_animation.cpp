// libFuzzer target: VertexAnimation::Load on arbitrary bytes, then a walk
// over every frame and object it claims to hold.
#include "assets/vertex_animation.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VertexAnimation animation;
    if (!animation.Load(FuzzFile(".abin", data, size).c_str())) {
        if (animation.frameCount != 0 || animation.frames) __builtin_trap();
        return 0;
    }
    float sum = 0;
    for (int f = 0; f < animation.frameCount; ++f) {
        const AnimationFrame& frame = animation.frames[f];
        for (int o = 0; o < frame.objectCount; ++o) {
            const AnimationObject& object = frame.objects[o];
            for (int k = 0; k < object.vertexCount; ++k) sum += object.positions[3 * k] + object.normals[3 * k + 2];
        }
    }
    volatile float keep = sum;
    (void)keep;
    return 0;
}
