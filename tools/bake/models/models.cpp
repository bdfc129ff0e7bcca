// zelvane-bake models: every model under model/ and every figure under
// model/anim/, written in the show's .bin and .abin formats.
#include "models/models.h"

#include <cstdio>

#include "bake.h"
#include "common/files.h"

// Stops at the first file that can't be written and returns false, without removing the files
// written before it.
bool BakeModels(const std::string& veriDir) {
    using namespace bake::models;
    std::vector<Model> models = BuildStageModels();
    for (Model& m : BuildHallModels()) models.push_back(std::move(m));
    for (const Model& m : models) {
        if (!bake::WriteFile(veriDir + "/model/" + m.name, EncodeBin(m))) return false;
        std::printf("  model/%-13s %6zu triangles\n", m.name.c_str(), m.Triangles());
    }
    for (const Figure& f : BuildFigures()) {
        if (!bake::WriteFile(veriDir + "/model/anim/" + f.name, EncodeAbin(f.frames))) return false;
        // Frames may differ in size, so the largest count is reported: frames of 900, 950 and 920
        // triangles print 950. A figure without frames prints 0.
        size_t most = 0;
        for (const AnimFrame& frame : f.frames) {
            size_t n = 0;
            for (const Mesh& o : frame) n += o.Triangles();
            if (n > most) most = n;
        }
        std::printf("  model/anim/%-13s %3zu frames, %5zu triangles a frame\n", f.name.c_str(), f.frames.size(),
                    most);
    }
    return true;
}
