// Load times of the asset loaders. A model or animation is read with one
// read per block, so loading should cost about what reading the bytes costs;
// pictures are bounded by decoding. BM_RawRead is the floor: the same file
// read into memory in one call.
//
// With ZELVANE_BENCH_VERI pointing at a baked veri/ folder (the default is
// ZELVANE_BUILD_DIR/veri, else ./veri), BM_ShowAssets loads every model,
// animation and picture of the show without GL.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/asset_fixtures.h"
#include "assets/content_shelf.h"
#include "timeline/content_files.h"
#include "assets/mesh_model.h"
#include "assets/jpeg_reader.h"
#include "assets/vertex_animation.h"
#include "assets/bmp_reader.h"
#include "platform/message_box.h"

namespace {

// The bench's files, removed when it ends.
const fixtures::ScratchDir& Scratch() {
    // Built on the first call and kept until normal process exit, so a path handed out by one
    // benchmark stays usable for the whole run.
    static const fixtures::ScratchDir dir;
    return dir;
}

// A model of `objects` objects of `vertices` vertices each.
std::string MeshFile(int objects, int vertices) {
    // Both counts go into the name (20 and 3000 give m20x3000.bin), so shapes never share a file,
    // while a repeated call for one shape writes the same name again.
    const std::string name = "m" + std::to_string(objects) + "x" + std::to_string(vertices) + ".bin";
    const std::vector<fixtures::MeshObjectData> list(size_t(objects), fixtures::NumberedObject(0, vertices));
    return Scratch().Write(name, fixtures::MeshFile(list));
}

// An animation of `frames` frames of `objects` objects of `vertices` vertices.
std::string AnimationFile(int frames, int objects, int vertices) {
    const std::string name = "a" + std::to_string(frames) + "x" + std::to_string(objects) + "x" +
                             std::to_string(vertices) + ".abin";
    // Every object, and below every frame, is a copy of the same one, so only the counts change
    // the work between runs.
    const fixtures::AnimFrameData frame(size_t(objects), fixtures::NumberedAnimObject(0, 0, vertices));
    return Scratch().Write(name, fixtures::AnimationFile(std::vector<fixtures::AnimFrameData>(size_t(frames), frame)));
}

// A 24-bit BMP of side x side pixels.
std::string BmpFile(int side) {
    // BMP rows are padded to 4 bytes. Sides 256 and 1024 give 768 and 3072 and need no padding; a
    // side of 250 would give 750 and need two more bytes a row, which the loop below doesn't
    // write.
    const uint32_t stride = uint32_t(side) * 3;  // a multiple of 4 for the sides used
    fixtures::Bytes b;
    // The file header: signature, total length, a reserved zero and the offset of the pixels. 54
    // is this 14-byte header plus the 40-byte info header, so side 256 makes 54 + 196608 = 196662
    // bytes.
    b.U8('B').U8('M').I32(int32_t(54 + stride * uint32_t(side))).I32(0).I32(54);
    b.I32(40).I32(side).I32(side).U16(1).U16(24);
    // The last 24 of the info header's 40 bytes. Zeros here mean uncompressed pixels and no
    // palette.
    for (int i = 0; i < 6; ++i) b.I32(0);
    for (uint32_t i = 0; i < stride * uint32_t(side); ++i) b.U8(uint8_t(i * 7));
    return Scratch().Write("p" + std::to_string(side) + ".bmp", b.data);
}

// A side x side JPEG written by ImageMagick (a noisy picture, so the decoder
// has real work); empty when ImageMagick is missing.
std::string JpegBase(int side) {
    // The base has no extension because DecodeJpegFile is called with the name less its ".jpg".
    const std::string base = Scratch().File("j" + std::to_string(side));
    const std::string command = "convert -size " + std::to_string(side) + "x" + std::to_string(side) +
                                " plasma:fractal -seed 6 -quality 90 '" + base + ".jpg' > /dev/null 2>&1";
    // The library may enter a benchmark function several times while it settles the iteration
    // count; a picture already there is reused, so convert runs once per side when it succeeds.
    struct stat info;
    if (stat((base + ".jpg").c_str(), &info) == 0) return base;
    return std::system(command.c_str()) == 0 ? base : std::string();
}

int64_t FileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? int64_t(info.st_size) : 0;
}

void BM_RawRead(benchmark::State& state) {
    const std::string path = MeshFile(int(state.range(0)), int(state.range(1)));
    // Sized before the timed loop, so the floor holds only open, read and close, with no
    // allocation of the bench's own.
    std::vector<char> buffer(size_t(FileSize(path)));
    for (auto _ : state) {
        FILE* in = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), in));
        std::fclose(in);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
// Objects, then vertices per object. Both shapes also appear under BM_MeshLoad, so the two can be
// compared row by row.
BENCHMARK(BM_RawRead)->Args({20, 3000})->Args({200, 3000})->Unit(benchmark::kMicrosecond);

void BM_MeshLoad(benchmark::State& state) {
    const std::string path = MeshFile(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        // A fresh model per iteration: each load starts from an empty object, and freeing the
        // tables is part of the measured time.
        MeshModel model;
        benchmark::DoNotOptimize(model.Load(path.c_str()).ok);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
// {20, 3000} and {2000, 30} both hold 60000 vertices, so the gap between them is the cost of
// having more objects. {1, 3} shows the fixed cost of a load.
BENCHMARK(BM_MeshLoad)->Args({1, 3})->Args({20, 3000})->Args({200, 3000})->Args({2000, 30})->Unit(benchmark::kMicrosecond);

void BM_AnimationLoad(benchmark::State& state) {
    const std::string path = AnimationFile(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    for (auto _ : state) {
        VertexAnimation animation;
        benchmark::DoNotOptimize(animation.Load(path.c_str()).ok);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
// Frames, objects, vertices. {60, 12, 300} and {400, 200, 3} are close in vertices (216000 and
// 240000) but hold 720 and 80000 objects, which brings out the cost per object.
BENCHMARK(BM_AnimationLoad)->Args({60, 12, 300})->Args({400, 12, 300})->Args({400, 200, 3})->Unit(benchmark::kMicrosecond);

void BM_ReadBmp(benchmark::State& state) {
    const std::string path = BmpFile(int(state.range(0)));
    for (auto _ : state) {
        RgbImage* image = nullptr;
        DecodeBmpFile(path.c_str(), &image);
        // Freed inside the loop, so memory stays level however many iterations run; the time
        // includes the release.
        FreeRgbImage(image);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_ReadBmp)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_DecodeJpeg(benchmark::State& state) {
    const std::string base = JpegBase(int(state.range(0)));
    if (base.empty()) {
        state.SkipWithError("ImageMagick is not installed");
        return;
    }
    for (auto _ : state) {
        RgbImage* image = nullptr;
        DecodeJpegFile(base.c_str(), &image);
        FreeRgbImage(image);
    }
    // Counts decoded bytes, not the compressed file: side 256 gives 196608 per iteration. That
    // puts the rate on nearly the same scale as BM_ReadBmp, whose file is those bytes plus 54.
    state.SetBytesProcessed(state.iterations() * int64_t(state.range(0)) * state.range(0) * 3);
}
BENCHMARK(BM_DecodeJpeg)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Every asset file of a baked show, by kind.
struct ShowFiles {
    std::vector<std::string> models, animations, jpegBases, bmps;
    int64_t bytes = 0;
};

// Walks the folder tree depth first, adding to the same lists at every level. A folder that can't
// be opened adds nothing, so callers notice a missing show by an empty list.
void Collect(const std::string& folder, ShowFiles& files) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Following these two entries would make the recursion revisit the same folders.
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            Collect(path, files);
            continue;
        }
        // Case-sensitive, and at least one character must come before the suffix. "x.abin" doesn't
        // match ".bin", as its last four characters are "abin", so the order of the tests below
        // doesn't matter.
        auto ends = [&](const char* suffix) {
            const size_t n = std::strlen(suffix);
            return name.size() > n && name.compare(name.size() - n, n, suffix) == 0;
        };
        if (ends(".bin")) files.models.push_back(path);
        else if (ends(".abin")) files.animations.push_back(path);
        else if (ends(".jpg")) files.jpegBases.push_back(path.substr(0, path.size() - 4));
        else if (ends(".bmp")) files.bmps.push_back(path);
        else continue;
        files.bytes += int64_t(info.st_size);
    }
    closedir(dir);
}

std::string VeriFolder() {
    // A variable that is set wins even when its folder doesn't exist; the later choices are not
    // tried then.
    if (const char* v = std::getenv("ZELVANE_BENCH_VERI")) return v;
    if (const char* build = std::getenv("ZELVANE_BUILD_DIR")) return std::string(build) + "/veri";
    return "veri";
}

void BM_ShowAssets(benchmark::State& state) {
    ShowFiles files;
    Collect(VeriFolder(), files);
    const int kind = int(state.range(0));  // 0 models, 1 animations, 2 JPEG, 3 BMP
    // Indexed by kind, so the order here must match the numbers above and the branches in the
    // loop.
    const std::vector<std::string>* list[] = {&files.models, &files.animations, &files.jpegBases, &files.bmps};
    if (list[kind]->empty()) {
        state.SkipWithError("no baked veri/ folder (set ZELVANE_BENCH_VERI)");
        return;
    }
    int64_t bytes = 0;
    // Summed before timing starts. JPEG entries are stored without their extension, so it is put
    // back to find the file.
    for (const std::string& path : *list[kind]) bytes += FileSize(kind == 2 ? path + ".jpg" : path);
    int failed = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter tells how many files fail in one pass: two bad files
        // report 2 after any number of iterations.
        failed = 0;
        for (const std::string& path : *list[kind]) {
            bool ok = false;
            if (kind == 0) {
                MeshModel model;
                ok = model.Load(path.c_str()).ok;
            } else if (kind == 1) {
                VertexAnimation animation;
                ok = animation.Load(path.c_str()).ok;
            } else if (kind == 2) {
                RgbImage* image = nullptr;
                ok = DecodeJpegFile(path.c_str(), &image).ok;
                FreeRgbImage(image);
            } else {
                RgbImage* image = nullptr;
                ok = DecodeBmpFile(path.c_str(), &image).ok;
                FreeRgbImage(image);
            }
            failed += ok ? 0 : 1;
        }
    }
    state.counters["files"] = double(list[kind]->size());
    state.counters["failed"] = double(failed);
    state.SetBytesProcessed(state.iterations() * bytes);
}
// DenseRange includes both ends, giving one run for each of the four kinds.
BENCHMARK(BM_ShowAssets)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// What --watch costs a frame when nothing changed: one look at every file on
// the shelf (here the show's models and animations).
void BM_ShelfLookNothingChanged(benchmark::State& state) {
    ShowFiles files;
    Collect(VeriFolder(), files);
    if (files.models.empty()) {
        state.SkipWithError("no baked veri/ folder (set ZELVANE_BENCH_VERI)");
        return;
    }
    ContentShelf shelf;
    // Both vectors get their final size before the shelf is given addresses of their elements;
    // growing them later would move the elements and leave those addresses dangling.
    std::vector<MeshModel> models(files.models.size());
    std::vector<VertexAnimation> animations(files.animations.size());
    for (size_t i = 0; i < models.size(); ++i)
        shelf.Load(content::File{files.models[i].c_str(), content::Kind::Model}, &models[i]);
    for (size_t i = 0; i < animations.size(); ++i)
        shelf.Load(content::File{files.animations[i].c_str(), content::Kind::Animation}, &animations[i]);
    // The first loads above are outside the timing; only the repeated look at unchanged files is
    // measured.
    for (auto _ : state) benchmark::DoNotOptimize(shelf.ReloadChanged());
    state.counters["files"] = double(models.size() + animations.size());
}
BENCHMARK(BM_ShelfLookNothingChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which runs the benchmarks that the BENCHMARK lines registered during static
// initialisation.
BENCHMARK_MAIN();
