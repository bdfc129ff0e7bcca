// frame_probe: an LD_PRELOAD library that times the frames of any build of
// zelvane from the outside, so two builds can be measured side by side
// without changing either. It wraps SDL_GL_SwapWindow; at every swap it notes
// the wall clock, the main thread's CPU time and the whole process's CPU
// time, and at exit it reports the last ZELVANE_PROBE_LAST swaps (all swaps
// after the loading screen when unset or 0) on one line:
//
//   frames N wall S fps F main_ms M process_ms P main_share X startup_ms U
//   hwm_kb H rss_kb R [primitives Q]
//
// main_ms and process_ms are CPU milliseconds per frame (the process's
// includes the main thread); main_share is main / process. startup_ms is the
// time from the library's start (before main) to the end of the first show
// frame (the swap after ZELVANE_PROBE_LOADING loading-screen swaps, 4 by
// default). hwm_kb is the peak resident set, rss_kb the resident set at exit.
//
// With ZELVANE_PROBE_COUNT=1 each frame also runs a GL_PRIMITIVES_GENERATED
// query and the report gives the mean primitives (triangles; a quad counts
// as two) per frame; that run's times are not representative. (The finer
// pipeline-statistics queries, vertices submitted and vertex-shader
// invocations, corrupt the heap of Mesa 22.3's llvmpipe now and then, so
// they are not used.) ZELVANE_PROBE_THREADS=1 adds each thread's total CPU time
// (name and ms) on a second line. The report goes to ZELVANE_PROBE_OUT (a
// file, appended) or to stderr.
#include <GL/gl.h>
#include <GL/glext.h>
#include <dirent.h>
#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct SDL_Window;

namespace {

int64_t Now(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Sample {
    int64_t wall;
    int64_t mainCpu;
    int64_t processCpu;
    uint64_t counts[3];
};

constexpr GLenum kQueries[3] = {GL_VERTICES_SUBMITTED_ARB, GL_PRIMITIVES_GENERATED,
                                GL_VERTEX_SHADER_INVOCATIONS_ARB};

using GenQueries = void (*)(GLsizei, GLuint*);
using BeginQuery = void (*)(GLenum, GLuint);
using EndQuery = void (*)(GLenum);
using GetQueryObjectui64v = void (*)(GLuint, GLenum, GLuint64*);

struct Probe {
    int64_t start = Now(CLOCK_MONOTONIC);
    std::vector<Sample> samples;
    bool count = false;
    bool queriesRunning = false;
    GLuint queries[3] = {};
    GenQueries genQueries = nullptr;
    BeginQuery beginQuery = nullptr;
    EndQuery endQuery = nullptr;
    GetQueryObjectui64v getResult = nullptr;

    Probe() {
        samples.reserve(1 << 16);
        const char* c = std::getenv("ZELVANE_PROBE_COUNT");
        count = c && std::strcmp(c, "1") == 0;
    }
    bool use[3] = {false, true, false};  // see the header: primitives only
    ~Probe() { Report(); }

    void Counts(uint64_t out[3]) {
        out[0] = out[1] = out[2] = 0;
        if (!count) return;
        if (!genQueries) {
            genQueries = reinterpret_cast<GenQueries>(dlsym(RTLD_DEFAULT, "glGenQueries"));
            beginQuery = reinterpret_cast<BeginQuery>(dlsym(RTLD_DEFAULT, "glBeginQuery"));
            endQuery = reinterpret_cast<EndQuery>(dlsym(RTLD_DEFAULT, "glEndQuery"));
            getResult = reinterpret_cast<GetQueryObjectui64v>(dlsym(RTLD_DEFAULT, "glGetQueryObjectui64v"));
            if (!genQueries || !beginQuery || !endQuery || !getResult) {
                std::fprintf(stderr, "frame_probe: no GL query functions; counting is off\n");
                count = false;
                return;
            }
            genQueries(3, queries);
        }
        if (queriesRunning) {
            for (int i = 0; i < 3; ++i) {
                if (!use[i]) continue;
                endQuery(kQueries[i]);
                GLuint64 value = 0;
                getResult(queries[i], GL_QUERY_RESULT, &value);
                out[i] = value;
            }
        }
        for (int i = 0; i < 3; ++i)
            if (use[i]) beginQuery(kQueries[i], queries[i]);
        queriesRunning = true;
    }

    // Queries still running when their context goes make Mesa corrupt its
    // heap: they end before the program deletes the context.
    void ContextEnding() {
        if (!queriesRunning) return;
        for (int i = 0; i < 3; ++i)
            if (use[i]) endQuery(kQueries[i]);
        queriesRunning = false;
    }

    void Swapped() {
        Sample s;
        Counts(s.counts);
        s.wall = Now(CLOCK_MONOTONIC);
        s.mainCpu = Now(CLOCK_THREAD_CPUTIME_ID);
        s.processCpu = Now(CLOCK_PROCESS_CPUTIME_ID);
        samples.push_back(s);
    }

    static long EnvNumber(const char* name, long fallback) {
        const char* v = std::getenv(name);
        return v && *v ? std::strtol(v, nullptr, 10) : fallback;
    }

    static long StatusKb(const char* field) {
        FILE* f = std::fopen("/proc/self/status", "r");
        if (!f) return -1;
        char line[256];
        long value = -1;
        const size_t n = std::strlen(field);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, field, n) == 0) value = std::strtol(line + n, nullptr, 10);
        std::fclose(f);
        return value;
    }

    // Every thread's name and CPU time so far, from /proc.
    static std::string Threads() {
        std::string out = "threads";
        DIR* dir = opendir("/proc/self/task");
        if (!dir) return out;
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            const std::string base = std::string("/proc/self/task/") + e->d_name;
            char name[64] = "?";
            if (FILE* f = std::fopen((base + "/comm").c_str(), "r")) {
                if (std::fgets(name, sizeof name, f)) name[std::strcspn(name, "\n")] = '\0';
                std::fclose(f);
            }
            unsigned long long ns = 0;
            if (FILE* f = std::fopen((base + "/schedstat").c_str(), "r")) {
                if (std::fscanf(f, "%llu", &ns) != 1) ns = 0;
                std::fclose(f);
            }
            char item[128];
            std::snprintf(item, sizeof item, " %s:%.0f", name, double(ns) / 1e6);
            out += item;
        }
        closedir(dir);
        return out;
    }

    void Report() {
        const long loading = EnvNumber("ZELVANE_PROBE_LOADING", 4);
        const long last = EnvNumber("ZELVANE_PROBE_LAST", 0);
        const long total = long(samples.size());
        // The window: the last `last` frames, each timed from the swap before it.
        long first = last > 0 ? total - last - 1 : loading;
        if (first < loading) first = loading;
        char line[512];
        if (total - 1 <= first) {
            std::snprintf(line, sizeof line, "frames 0 (only %ld swaps)", total);
        } else {
            const Sample& a = samples[size_t(first)];
            const Sample& b = samples[size_t(total - 1)];
            const double frames = double(total - 1 - first);
            const double wall = double(b.wall - a.wall) / 1e9;
            const double mainMs = double(b.mainCpu - a.mainCpu) / 1e6 / frames;
            const double processMs = double(b.processCpu - a.processCpu) / 1e6 / frames;
            const double startup =
                total > loading ? double(samples[size_t(loading)].wall - start) / 1e6 : -1.0;
            int used = std::snprintf(line, sizeof line,
                                     "frames %.0f wall %.3f fps %.2f main_ms %.2f process_ms %.2f main_share %.4f "
                                     "startup_ms %.0f hwm_kb %ld rss_kb %ld",
                                     frames, wall, frames / wall, mainMs, processMs,
                                     processMs > 0 ? mainMs / processMs : 0.0, startup, StatusKb("VmHWM:"),
                                     StatusKb("VmRSS:"));
            if (count) {
                double sums[3] = {0, 0, 0};
                for (long i = first + 1; i < total; ++i)
                    for (int k = 0; k < 3; ++k) sums[k] += double(samples[size_t(i)].counts[k]);
                std::snprintf(line + used, sizeof line - size_t(used), " primitives %.0f", sums[1] / frames);
            }
        }
        const char* path = std::getenv("ZELVANE_PROBE_OUT");
        FILE* out = path && *path ? std::fopen(path, "a") : nullptr;
        std::fprintf(out ? out : stderr, "%s\n", line);
        const char* threads = std::getenv("ZELVANE_PROBE_THREADS");
        if (threads && std::strcmp(threads, "1") == 0) std::fprintf(out ? out : stderr, "%s\n", Threads().c_str());
        if (out) std::fclose(out);
    }
};

Probe& TheProbe() {
    static Probe probe;
    return probe;
}

// Made before main, so startup_ms counts from there.
__attribute__((constructor)) void StartProbe() { TheProbe(); }

}  // namespace

extern "C" void SDL_GL_DeleteContext(void* context) {
    using Delete = void (*)(void*);
    static Delete real = reinterpret_cast<Delete>(dlsym(RTLD_NEXT, "SDL_GL_DeleteContext"));
    TheProbe().ContextEnding();
    if (real) real(context);
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real) real(window);
    TheProbe().Swapped();
}
