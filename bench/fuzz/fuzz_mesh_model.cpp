// libFuzzer target: MeshModel::Load on arbitrary bytes, then a walk over
// everything the loaded model claims to hold.
#include "assets/mesh_model.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MeshModel model;
    if (!model.Load(FuzzFile(".bin", data, size).c_str())) {
        if (model.objectCount != 0 || model.objects) __builtin_trap();
        return 0;
    }
    float sum = 0;
    for (int i = 0; i < model.objectCount; ++i) {
        const MeshObject& o = model.objects[i];
        for (int k = 0; k < o.vertexCount; ++k) {
            sum += o.positions[3 * k + 2] + o.normals[3 * k + 2] + o.texCoords[2 * k + 1] + o.extra[3 * k + 2];
        }
        sum += float(model.secondTable[i].vertexCount);
    }
    volatile float keep = sum;
    (void)keep;
    return 0;
}
