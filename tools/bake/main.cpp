// zelvane-bake OUTDIR [GROUP...]: writes the show's content (pictures, models
// and figures, music) under OUTDIR, the folder the program reads as veri/.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bake.h"
#include "common/files.h"
#include "common/report.h"
#include "timeline/content_files.h"

namespace {

struct Group {
    const char* name;
    bool (*bake)(const std::string&);
};

// Groups bake in this order, whatever order the command line names them in. The usage text and the
// unknown-group message spell the names out again, so a new group has to be added there too.
const Group kGroups[] = {
    {"pictures", BakePictures},
    {"models", BakeModels},
    {"music", BakeMusic},
};

// Returns the exit status: 0 for help that was asked for, 2 for a wrong call.
int Usage(FILE* out) {
    std::fprintf(out,
                 "usage: zelvane-bake OUTDIR [pictures] [models] [music]\n"
                 "Writes the show's content into OUTDIR (the folder the show reads as veri/).\n"
                 "With group names, bakes only those groups.\n");
    return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage(stderr);
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) return Usage(stdout);
    // Trailing slashes go, since a "/" is added when paths are joined below: "out//" becomes
    // "out", while "/" alone stays.
    std::string outDir = argv[1];
    while (outDir.size() > 1 && outDir.back() == '/') outDir.pop_back();

    bool wanted[sizeof kGroups / sizeof kGroups[0]] = {};
    bool any = false;
    // Every name is checked before anything is written, so a misspelt one stops the run with no
    // folder made. A name given twice bakes once.
    for (int i = 2; i < argc; ++i) {
        bool known = false;
        for (size_t g = 0; g < sizeof kGroups / sizeof kGroups[0]; ++g) {
            if (!std::strcmp(argv[i], kGroups[g].name)) wanted[g] = known = any = true;
        }
        if (!known) {
            bake::ReportLine(std::string("unknown group '") + argv[i] + "' (pictures, models, music)");
            return 2;
        }
    }
    if (!bake::MakeDirs(outDir)) return 1;
    for (size_t g = 0; g < sizeof kGroups / sizeof kGroups[0]; ++g) {
        if (any && !wanted[g]) continue;
        std::printf("zelvane-bake: %s...\n", kGroups[g].name);
        // Flushed so that the progress line comes out before whatever the group reports on stderr,
        // even into a pipe.
        std::fflush(stdout);
        if (!kGroups[g].bake(outDir)) {
            bake::ReportLine(std::string(kGroups[g].name) + " failed");
            return 1;
        }
    }
    // A whole bake writes every file of the show's content table.
    if (!any) {
        // A table path such as "veri/model/logo.bin" is looked for at OUTDIR/model/logo.bin. After
        // a partial bake the other groups' files may rightly be absent.
        for (const content::File& file : content::kFiles) {
            const std::string path = outDir + "/" + bake::UnderVeri(content::PathOf(file).c_str());
            struct stat info;
            if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
                bake::ReportLine(path + ": no group writes this file of the content table");
                return 1;
            }
        }
    }
    return 0;
}
