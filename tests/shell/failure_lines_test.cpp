// What a run does with hostile files, values and machines: each case ends
// with the expected exit status, soon, and with exactly one "zelvane: " line
// on stderr that names the file or device and gives the reason; nothing that
// is not a regular file is ever replaced. A table for each kind: huge and
// crafted files, start-folder failures, races with another user, encoder
// stalls and signals, long names and lost reasons, line shapes. A recording
// whose encoder dies ends within seconds.
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/program_runner.h"
#include "support/test_io.h"

namespace {

// The baked show under `name`, every file a link to the build's own, so a
// case can put something else in one file's place.
std::string ShowCopy(const std::string& name) {
    const std::string root = TestTempDir() + "/" + name;
    std::system(("rm -rf '" + root + "'").c_str());
    mkdir(root.c_str(), 0755);
    EXPECT_EQ(std::system(("cp -rs '" + BuildDir() + "/veri' '" + root + "/veri'").c_str()), 0);
    return root;
}

std::string Track(const std::string& data) { return data + "/veri/muzikler/funk_me.mp3"; }

void Replace(const std::string& path) { std::remove(path.c_str()); }

// The lines the program says on its own account (progress lines of a
// recording are not messages).
std::vector<std::string> MessageLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("zelvane: ", 0) == 0 || line.find("error") != std::string::npos) lines.push_back(line);
    return lines;
}

bool IsFifo(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string FakeFfmpeg(const std::string& name, const std::string& script) {
    const std::string bin = TestTempDir() + "/" + name;
    mkdir(bin.c_str(), 0755);
    FILE* f = std::fopen((bin + "/ffmpeg").c_str(), "w");
    std::fputs(script.c_str(), f);
    std::fclose(f);
    chmod((bin + "/ffmpeg").c_str(), 0755);
    return bin;
}

struct Case {
    const char* what;
    std::function<std::vector<std::string>()> setUp;  // the arguments after --no-dialogs
    std::vector<std::string> env;
    int status;
    std::string line;  // the one line, whole, or its start when `prefix`; empty: no line at all
    bool prefix = false;
    std::function<void()> check = [] {};
    std::vector<std::string> launcher = {};            // runs the program (Child::Start)
    std::function<void(Child&)> meanwhile = nullptr;  // while it runs
};

// Runs each case: the expected exit status, soon, and exactly its line.
void RunCases(std::vector<Case>& cases) {
    const bool ffmpeg = HaveTool("ffmpeg") && HaveTool("ffprobe");
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> runArgs = c.setUp();
        if (runArgs.empty()) continue;  // the case can't be set up here
        bool needsFfmpeg = false;
        for (const std::string& a : runArgs) needsFfmpeg = needsFfmpeg || a == "--record";
        if (needsFfmpeg && !ffmpeg && c.status != 2) continue;
        runArgs.insert(runArgs.begin(), "--no-dialogs");
        std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"};
        env.insert(env.end(), c.env.begin(), c.env.end());
        const auto start = std::chrono::steady_clock::now();
        Child run;
        run.Start(runArgs, env, c.launcher);
        if (c.meanwhile) c.meanwhile(run);
        const int status = run.Wait(180);
        EXPECT_EQ(status, c.status) << run.Stderr();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::vector<std::string> lines = MessageLines(run.Stderr());
        if (c.line.empty() && !c.prefix) {
            EXPECT_TRUE(lines.empty()) << run.Stderr();
        } else {
            ASSERT_EQ(lines.size(), 1u) << run.Stderr();
            if (c.prefix) {
                EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
            } else {
                EXPECT_EQ(lines[0], c.line);
            }
        }
        c.check();
        std::printf("%-52s exit %d in %5.2f s: %s\n", c.what, status, seconds, lines.empty() ? "" : lines[0].c_str());
    }
}

}  // namespace

TEST(FailureLines, EachCaseEndsSoonWithItsStatusAndOneLine) {
    const std::string tmp = TestTempDir() + "/cases";
    mkdir(tmp.c_str(), 0755);
    const std::string fifoOut = tmp + "/fifo.png";
    const std::string fifoVideo = tmp + "/fifo.mp4";
    const std::string frames = tmp + "/frames";
    const std::string device = tmp + "/null-device";
    const std::string silentVideo = tmp + "/silent.mkv";
    const std::string emptyVideo = tmp + "/empty.mp4";
    const std::string noVeri = tmp + "/no-veri";
    mkdir(noVeri.c_str(), 0755);
    const std::vector<std::string> quick = {"--fixed-fps", "50"};
    auto args = [&](const std::string& data, std::vector<std::string> more) {
        std::vector<std::string> all = {"--data", data};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const std::string show = ShowCopy("show");  // left whole

    std::vector<Case> cases = {
        {"a track that is a FIFO, recorded",
         [&] {
             const std::string data = ShowCopy("fifo-track");
             Replace(Track(data));
             mkfifo(Track(data).c_str(), 0644);
             return args(data, {"--record", silentVideo, "--fps", "10", "--from", "1000", "--to", "2000"});
         },
         {}, 0, "zelvane: veri/muzikler/funk_me.mp3: the show plays on without its music (not a regular file)", false,
         [&] {
             EXPECT_EQ(CommandOutput("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" + silentVideo + "'"),
                       "video\n")
                 << "a recording without sound";
         }},
        {"a track that is a link to /dev/zero, recorded",
         [&] {
             const std::string data = ShowCopy("zero-track");
             Replace(Track(data));
             symlink("/dev/zero", Track(data).c_str());
             return args(data, {"--record", tmp + "/zero.mkv", "--fps", "10", "--from", "1000", "--to", "1500"});
         },
         {}, 0, "zelvane: veri/muzikler/funk_me.mp3: the show plays on without its music (not a regular file)"},
        {"a missing track",
         [&] {
             const std::string data = ShowCopy("no-track");
             Replace(Track(data));
             return args(data, {"--fixed-fps", "50", "--to", "200"});
         },
         {}, 0, "zelvane: veri/muzikler/funk_me.mp3: the show plays on without its music (No such file or directory)"},
        {"a track that is noise",
         [&] {
             const std::string data = ShowCopy("noise-track");
             Replace(Track(data));
             std::system(("head -c 20000 /dev/urandom > '" + Track(data) + "'").c_str());
             return args(data, {"--fixed-fps", "50", "--to", "200"});
         },
         {}, 0, "zelvane: veri/muzikler/funk_me.mp3: the show plays on without its music (", true},
        {"a shot onto a FIFO",
         [&] {
             mkfifo(fifoOut.c_str(), 0644);
             return args(show, {"--fixed-fps", "50", "--shot", "0=" + fifoOut});
         },
         {}, 1, "zelvane: " + fifoOut + ": cannot write the shot (not a regular file)", false,
         [&] { EXPECT_TRUE(IsFifo(fifoOut)) << "the FIFO is still a FIFO"; }},
        {"a shot onto a character device",
         [&] {
             // A null device of the test's own: if it were replaced, no harm done.
             if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return std::vector<std::string>();
             return args(show, {"--fixed-fps", "50", "--shot", "0=" + device});
         },
         {}, 1, "zelvane: " + device + ": cannot write the shot (not a regular file)", false,
         [&] {
             struct stat info;
             EXPECT_TRUE(lstat(device.c_str(), &info) == 0 && S_ISCHR(info.st_mode)) << "the device is still a device";
         }},
        {"a recording onto a FIFO",
         [&] {
             mkfifo(fifoVideo.c_str(), 0644);
             return args(show, {"--record", fifoVideo, "--fps", "10", "--to", "500"});
         },
         {}, 1, "zelvane: cannot write " + fifoVideo + ": not a regular file", false,
         [&] { EXPECT_TRUE(IsFifo(fifoVideo)); }},
        {"a frame file that is a FIFO",
         [&] {
             mkdir(frames.c_str(), 0755);
             mkfifo((frames + "/frame_000001.png").c_str(), 0644);
             return args(show, {"--fixed-fps", "50", "--to", "100", "--frames", frames});
         },
         {}, 1, "zelvane: " + frames + "/frame_000001.png: cannot write (not a regular file)", false,
         [&] { EXPECT_TRUE(IsFifo(frames + "/frame_000001.png")); }},
        {"--start past the end", [&] { return args(show, {"--start", "200000"}); }, {}, 2,
         "zelvane: --start and --from need a time before the show's end at 143000 ms"},
        {"--start in the timeline after the end", [&] { return args(show, {"--start", "150000", "--fixed-fps", "50"}); },
         {}, 2, "zelvane: --start and --from need a time before the show's end at 143000 ms"},
        {"--from after --to, no recording", [&] { return args(show, {"--from", "2000", "--to", "1000"}); }, {}, 2,
         "zelvane: --to must lie after --from"},
        {"a --data folder without veri/", [&] { return args(noVeri, quick); }, {}, 1,
         "zelvane: " + noVeri + ": no veri/ folder here; --data names the folder that holds it (No such file or directory)"},
        {"no display at all", [&] { return args(show, {"--to", "100"}); }, {"DISPLAY=", "WAYLAND_DISPLAY="}, 1,
         "zelvane: no display: cannot open the show's window: the video system did not start (DISPLAY and "
         "WAYLAND_DISPLAY are not set)"},
        {"a damaged picture",
         [&] {
             const std::string data = ShowCopy("damaged-jpeg");
             const std::string picture = data + "/veri/resim/arka.jpg";
             const std::vector<char> bytes = ReadBytes(BuildDir() + "/veri/resim/arka.jpg");
             Replace(picture);
             FILE* f = std::fopen(picture.c_str(), "wb");
             for (size_t i = 0; i < bytes.size(); ++i) std::fputc(i > 2000 && i % 97 == 0 ? 0xd9 : bytes[i], f);
             std::fclose(f);
             return args(data, {"--fixed-fps", "50", "--to", "100"});
         },
         {}, 0, "zelvane: veri/resim/arka.jpg: picture ", true},
        {"an encoder that exits 0 and writes nothing",
         [&] { return args(show, {"--record", emptyVideo, "--fps", "10", "--from", "1000", "--to", "1300"}); },
         {"PATH=" + FakeFfmpeg("empty-ffmpeg", "#!/bin/sh\ncat >/dev/null\nexit 0\n") + ":/usr/bin:/bin"}, 1,
         "zelvane: recording " + emptyVideo + " failed: ffmpeg wrote nothing", false,
         [&] { EXPECT_FALSE(Exists(emptyVideo)); }},
    };

    RunCases(cases);
}

// A full disk: the write fails with the system's reason, in one line, and
// leaves nothing behind.
TEST(FailureLines, AFullDiskIsOneLineWithTheReason) {
    const std::string small = TestTempDir() + "/small-disk";
    mkdir(small.c_str(), 0755);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a small disk here";
    const std::string shot = small + "/big.png";
    Child run;
    run.Start({"--data", ShowCopy("full-disk"), "--no-dialogs", "--fixed-fps", "50", "--size", "2048x1536", "--shot",
               "100=" + shot},
              {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(run.Wait(60), 1);
    EXPECT_EQ(run.Stderr(), "zelvane: " + shot + ": cannot write (No space left on device)\n");
    EXPECT_EQ(CommandOutput("ls -A '" + small + "'"), "") << "no temporary file is left";
    umount(small.c_str());
}

// The encoder killed in the middle of a long recording: the run ends at
// once, not after drawing the rest, with the reason and nothing left.
TEST(FailureLines, AKilledEncoderEndsTheRecordingWithinSeconds) {
    if (!HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string video = TestTempDir() + "/killed.mp4";
    // An ffmpeg of our own that dies by SIGKILL a moment after it starts
    // taking frames, whatever else runs on the machine.
    const std::string bin = FakeFfmpeg("dying-ffmpeg", "#!/bin/sh\nhead -c 3000000 >/dev/null\nkill -9 $$\n");
    Child run;
    run.Start({"--data", BuildDir(), "--no-dialogs", "--record", video, "--fps", "30", "--from", "1000", "--to",
               "41000"},
              {"SDL_AUDIODRIVER=dummy", "PATH=" + bin + ":/usr/bin:/bin"});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run.Wait(60), 1) << run.Stderr();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::vector<std::string> lines = MessageLines(run.Stderr());
    ASSERT_EQ(lines.size(), 1u) << run.Stderr();
    EXPECT_EQ(lines[0], "zelvane: recording " + video + " failed: ffmpeg ended early (killed by signal 9 (Killed))");
    // 1201 frames at a few a second would take minutes: the run stopped
    // drawing when the encoder died, after about one frame.
    EXPECT_EQ(run.Stderr().find("recording: 1201/1201"), std::string::npos) << "the rest was not drawn";
    EXPECT_EQ(run.Stderr().find("recording: 121/1201"), std::string::npos) << "not even a tenth of it";
    EXPECT_FALSE(Exists(video));
    EXPECT_EQ(CommandOutput("ls -A '" + TestTempDir() + "' | grep -c killed.mp4"), "0\n") << "no temporary file";
    std::printf("killed encoder: exit after %.2f s: %s\n", seconds, lines[0].c_str());
}

namespace {

// A file of the show replaced by a sparse file of 1 TiB.
void MakeHuge(const std::string& path) {
    Replace(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) std::fclose(f);
    EXPECT_EQ(truncate(path.c_str(), off_t(1) << 40), 0);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    Replace(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The start of a JPEG file that declares w x h pixels, as far as the
// reader looks before it decodes (20 bytes).
std::vector<uint8_t> JpegHeader(int w, int h) {
    return {0xff, 0xd8, 0xff, 0xc0, 0, 11, 8, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w), 1, 1, 0x11, 0,
            0xff, 0xda, 0, 8, 1, 1, 0, 0, 0x3f, 0};
}

// A run-length BMP of w x h pixels in 64 bytes: two colours and an
// end-of-bitmap code.
std::vector<uint8_t> RleHeader(int w, int h) {
    std::vector<uint8_t> b;
    auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xffff); u16(v >> 16); };
    b = {'B', 'M'};
    u32(64); u32(0); u32(62);
    u32(40); u32(uint32_t(w)); u32(uint32_t(h)); u16(1); u16(8); u32(1); u32(2); u32(0); u32(0); u32(2); u32(0);
    u32(0); u32(0xffffff); b.push_back(0); b.push_back(1);
    return b;
}

// Waits (up to a minute) until `path` exists: a stand-in encoder's sign that
// frames are flowing.
bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 600; ++i) {
        if (Exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Whether the process whose id a stand-in wrote into `pidFile` is gone.
bool Gone(const std::string& pidFile) {
    const std::vector<char> text = ReadBytes(pidFile);
    const int pid = std::atoi(std::string(text.begin(), text.end()).c_str());
    return pid > 0 && kill(pid, 0) != 0;
}

}  // namespace

// Huge and crafted content files: refused in one line that says why, and
// the show plays on without them (exit 0).
TEST(FailureLines, HugeAndCraftedFilesAreOneLineAndTheShowPlaysOn) {
    const std::vector<std::string> run = {"--fixed-fps", "50", "--to", "200"};
    auto data = [&](const std::string& name, const std::function<void(const std::string&)>& change) {
        const std::string root = ShowCopy(name);
        change(root + "/veri/");
        std::vector<std::string> all = {"--data", root};
        all.insert(all.end(), run.begin(), run.end());
        return all;
    };
    const std::string huge = "file of 1099511627776 bytes, larger than the ";
    std::vector<Case> cases = {
        {"a picture of 1 TiB", [&] { return data("huge-bmp", [](const std::string& v) { MakeHuge(v + "resim/robot.bmp"); }); },
         {}, 0, "zelvane: Error: veri/resim/robot.bmp: Out of memory. (" + huge + "32 MiB a picture file may be)"},
        {"a JPEG of 1 TiB", [&] { return data("huge-jpg", [](const std::string& v) { MakeHuge(v + "resim/arka.jpg"); }); },
         {}, 0, "zelvane: veri/resim/arka.jpg: picture not loaded (" + huge + "32 MiB a picture file may be)"},
        {"a model of 1 TiB", [&] { return data("huge-bin", [](const std::string& v) { MakeHuge(v + "model/nota.bin"); }); },
         {}, 0, "zelvane: veri/model/nota.bin: model not loaded (" + huge + "8 MiB such a file may be)"},
        {"an animation of 1 TiB",
         [&] { return data("huge-abin", [](const std::string& v) { MakeHuge(v + "model/anim/selamla.abin"); }); }, {}, 0,
         "zelvane: veri/model/anim/selamla.abin: animation not loaded (" + huge + "24 MiB such a file may be)"},
        {"25 bytes of JPEG declaring 8192 x 8192",
         [&] { return data("big-jpg", [](const std::string& v) { WriteFile(v + "resim/arka.jpg", JpegHeader(8192, 8192)); }); },
         {}, 0,
         "zelvane: veri/resim/arka.jpg: picture too large (8192 x 8192 pixels, more than the 4194304 a picture may have)"},
        {"64 bytes of run-length BMP declaring 8192 x 8192",
         [&] { return data("big-rle", [](const std::string& v) { WriteFile(v + "resim/robot.bmp", RleHeader(8192, 8192)); }); },
         {}, 0,
         "zelvane: Error: veri/resim/robot.bmp: Out of memory. (8192 x 8192 pixels, more than the 4194304 a picture may "
         "have)"},
    };
    RunCases(cases);
}

// The folder the program was started in, when it can't be told: a relative
// output path would land in the --data folder (there it replaced the show's
// own picture), so the run fails in one line instead; without --data, or
// with an absolute path, nothing moves and the run goes on.
TEST(FailureLines, AStartFolderThatCannotBeToldIsOneLine) {
    const std::string show = ShowCopy("start-folder");
    const std::string own = show + "/veri/resim/robot.bmp";
    const std::string base = TestTempDir() + "/start";
    mkdir(base.c_str(), 0755);
    // A shell that starts the program in a folder removed first.
    auto removed = [&](const std::string& name) {
        const std::string folder = base + "/" + name;
        mkdir(folder.c_str(), 0755);
        return std::vector<std::string>{"/bin/sh", "-c", "cd \"$0\" && rmdir \"$0\" && exec \"$@\"", folder};
    };
    // ... or 17 folders of 250 letters deep: a path longer than 4095 bytes,
    // with the show's veri/ beside it.
    const std::string letters(250, 'd');
    std::string make = "cd '" + base + "'";
    // (cd -P: a logical path this long is refused.)
    for (int i = 0; i < 17; ++i) make += " && mkdir -p " + letters + " && cd -P " + letters;
    ASSERT_EQ(std::system((make + " && ln -sfn '" + show + "/veri' veri").c_str()), 0);
    std::string deepSteps;
    for (int i = 0; i < 17; ++i) deepSteps += "cd -P " + letters + " && ";
    const std::vector<std::string> deep = {"/bin/sh", "-c", "cd \"$0\" && " + deepSteps + "exec \"$@\"", base};
    const std::string cannotTell =
        ": cannot tell the folder the program was started in, which output paths are taken from (";
    const std::string absolute = TestTempDir() + "/start-absolute.png";
    std::vector<Case> cases = {
        {"a removed folder, --data, a relative shot",
         [&] { return std::vector<std::string>{"--data", show, "--fixed-fps", "50", "--shot", "1000=veri/resim/robot.bmp"}; },
         {}, 1, "zelvane: veri/resim/robot.bmp" + cannotTell + "No such file or directory)", false,
         [&] {
             char link[4096] = {};
             EXPECT_GT(readlink(own.c_str(), link, sizeof link - 1), 0) << "the show's own picture is untouched";
         },
         removed("a")},
        {"a removed folder, --data, a relative recording",
         [&] { return std::vector<std::string>{"--data", show, "--record", "show.mp4", "--fps", "10", "--to", "500"}; }, {},
         1, "zelvane: show.mp4" + cannotTell + "No such file or directory)", false, [] {}, removed("b")},
        {"a removed folder, --data, an absolute shot",
         [&] { return std::vector<std::string>{"--data", show, "--fixed-fps", "50", "--shot", "100=" + absolute}; }, {}, 0,
         "", false, [&] { EXPECT_TRUE(Exists(absolute)); }, removed("c")},
        {"a folder 4267 bytes deep, --data, a relative shot",
         [&] { return std::vector<std::string>{"--data", show, "--fixed-fps", "50", "--shot", "100=shot.png"}; }, {}, 1,
         "zelvane: shot.png" + cannotTell + "File name too long)", false, [] {}, deep},
        {"a folder 4267 bytes deep, no --data, a relative shot",
         [&] { return std::vector<std::string>{"--fixed-fps", "50", "--shot", "100=deep.png"}; }, {}, 0, "", false,
         [&] {
             std::string steps = "cd '" + base + "'";
             for (int i = 0; i < 17; ++i) steps += " && cd -P " + letters;
             EXPECT_EQ(std::system((steps + " && test -f deep.png").c_str()), 0) << "the shot is where it was asked";
         },
         deep},
    };
    RunCases(cases);
}

// Another user who may write to the folder the outputs go to (no sticky
// bit) swaps the hidden temporary names for links to a file of root's in a
// loop while shots and recordings are written there. Nothing of root's is
// written, and the target is root's own regular file, never a link; a run
// the swaps got in the way of fails in one line.
TEST(FailureLines, ARaceWithAnotherUserWritesNothingOfTheirs) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to play the other user";
    // (The test's own folder is private: the shared one is made where the
    // other user can reach it.)
    char made[] = "/tmp/zelvane-shared-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string shared = made;
    chmod(shared.c_str(), 0777);
    const std::string victim = TestTempDir() + "/roots-own.txt";
    {
        std::ofstream out(victim);
        out << "root's own\n";
    }
    const pid_t racer = fork();
    ASSERT_GE(racer, 0);
    if (racer == 0) {
        // The other user: every hidden name moved aside as soon as it
        // appears and replaced by a link to root's file.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        for (unsigned round = 0;; ++round) {
            DIR* dir = opendir(shared.c_str());
            if (!dir) _exit(1);
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name == "." || name == ".." || name[0] != '.' || entry->d_type == DT_LNK) continue;
                const std::string path = shared + "/" + name;
                if (rename(path.c_str(), (shared + "/x" + name + std::to_string(round)).c_str()) == 0)
                    symlink(victim.c_str(), path.c_str());
            }
            closedir(dir);
            usleep(200);
        }
    }
    const bool ffmpeg = HaveTool("ffmpeg");
    int written = 0;
    for (int run = 0; run < 8; ++run) {
        const bool record = ffmpeg && run % 2 == 1;
        const std::string target = shared + (record ? "/t.mp4" : "/t.png");
        Child child;
        if (record) {
            child.Start({"--data", BuildDir(), "--no-dialogs", "--record", target, "--fps", "10", "--from", "1000", "--to",
                         "1500"},
                        {"SDL_AUDIODRIVER=dummy"});
        } else {
            child.Start({"--data", BuildDir(), "--no-dialogs", "--fixed-fps", "50", "--shot", "200=" + target},
                        {"SDL_AUDIODRIVER=dummy"});
        }
        const int status = child.Wait(120);
        EXPECT_TRUE(status == 0 || status == 1) << child.Stderr();
        EXPECT_LE(MessageLines(child.Stderr()).size(), 1u) << child.Stderr();
        struct stat info;
        if (lstat(target.c_str(), &info) == 0) {
            EXPECT_FALSE(S_ISLNK(info.st_mode)) << "the target is never a link";
        }
        if (status == 0) {
            ASSERT_EQ(lstat(target.c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode)) << "the target is the file written, not a link";
            EXPECT_EQ(info.st_uid, 0u);
            EXPECT_GT(info.st_size, 0);
            ++written;
        }
        std::printf("run %d (%s): exit %d %s", run, record ? "recording" : "shot", status,
                    MessageLines(child.Stderr()).empty() ? "\n" : (MessageLines(child.Stderr())[0] + "\n").c_str());
    }
    kill(racer, SIGKILL);
    waitpid(racer, nullptr, 0);
    EXPECT_EQ(CommandOutput("cat '" + victim + "'"), "root's own\n") << "root's file was never written";
    EXPECT_GT(written, 0) << "some runs got through the swaps";
    const std::string swapped = CommandOutput("ls -A '" + shared + "' | grep -c '^x'");
    EXPECT_NE(swapped, "0\n") << "the other user did swap names";
    std::printf("names the other user swapped: %s", swapped.c_str());
    std::system(("rm -rf '" + shared + "'").c_str());
}

// An encoder that stops taking frames is given up on after 60 s of nothing
// (one line, nothing left, the encoder ended); SIGINT, SIGTERM and SIGHUP
// end a recording at once with the same clean-up, even while it waits on a
// stalled encoder or for the encoder to finish; a run of shots stopped
// before its shot says so, the plain show simply ends.
TEST(FailureLines, EncoderStallsAndSignalsEndTheRunWithItsCleanUp) {
    const std::string tmp = TestTempDir() + "/stalls";
    mkdir(tmp.c_str(), 0755);
    // Stand-ins write their process id and, once they have taken a few
    // frames' bytes, a mark.
    auto standIn = [&](const std::string& name, const std::string& then) {
        const std::string mark = tmp + "/" + name + ".mark";
        return FakeFfmpeg(name, "#!/bin/sh\necho $$ > '" + tmp + "/" + name + ".pid'\nhead -c 3000000 >/dev/null\ntouch '" +
                                    mark + "'\n" + then);
    };
    // One of each for every case: its marks are its own.
    const std::string stalls = standIn("stalls", "exec sleep 1000\n");
    const std::string stallsTerm = standIn("stalls-term", "exec sleep 1000\n");
    const std::string reads = standIn("reads", "exec cat >/dev/null\n");
    const std::string readsHup = standIn("reads-hup", "exec cat >/dev/null\n");
    const std::string lingers = standIn("lingers", "cat >/dev/null\ntouch '" + tmp + "/lingers.end'\nexec sleep 1000\n");
    auto record = [&](const std::string& out, const std::string& to) {
        return [=] {
            return std::vector<std::string>{"--data", BuildDir(), "--record", out, "--fps", "10", "--from", "1000", "--to", to};
        };
    };
    auto signalAt = [](const std::string& mark, int sig) {
        return [=](Child& child) {
            EXPECT_TRUE(WaitForFile(mark));
            kill(child.pid, sig);
        };
    };
    auto clean = [&](const std::string& out, const std::string& name) {
        return [=] {
            EXPECT_FALSE(Exists(out));
            const std::string base = out.substr(out.rfind('/') + 1);
            EXPECT_EQ(CommandOutput("ls -A '" + tmp + "' | grep -c '^\\." + base + "'"), "0\n") << "no hidden file left";
            EXPECT_TRUE(Gone(tmp + "/" + name + ".pid")) << "the encoder was ended";
        };
    };
    const std::string stalled = tmp + "/stalled.mp4", termed = tmp + "/termed.mp4", inted = tmp + "/inted.mp4",
                      hupped = tmp + "/hupped.mp4", finishing = tmp + "/finishing.mp4", shot = tmp + "/never.png";
    std::vector<Case> cases = {
        {"an encoder that stops taking frames", record(stalled, "41000"), {"PATH=" + stalls + ":/usr/bin:/bin"}, 1,
         "zelvane: recording " + stalled + " failed: ffmpeg took no frame data for 60 s", false, clean(stalled, "stalls")},
        {"SIGTERM while it waits on the stalled encoder", record(termed, "41000"), {"PATH=" + stallsTerm + ":/usr/bin:/bin"},
         1, "zelvane: " + termed + ": recording stopped by SIGTERM; nothing was written", false,
         clean(termed, "stalls-term"), {}, signalAt(tmp + "/stalls-term.mark", SIGTERM)},
        {"SIGINT while it records", record(inted, "41000"), {"PATH=" + reads + ":/usr/bin:/bin"}, 1,
         "zelvane: " + inted + ": recording stopped by SIGINT; nothing was written", false, clean(inted, "reads"), {},
         signalAt(tmp + "/reads.mark", SIGINT)},
        {"SIGHUP (the terminal closed) while it records", record(hupped, "41000"), {"PATH=" + readsHup + ":/usr/bin:/bin"},
         1, "zelvane: " + hupped + ": recording stopped by SIGHUP; nothing was written", false,
         clean(hupped, "reads-hup"), {}, signalAt(tmp + "/reads-hup.mark", SIGHUP)},
        {"SIGTERM while the encoder finishes", record(finishing, "2000"), {"PATH=" + lingers + ":/usr/bin:/bin"}, 1,
         "zelvane: " + finishing + ": recording stopped by SIGTERM; nothing was written", false, clean(finishing, "lingers"),
         {}, signalAt(tmp + "/lingers.end", SIGTERM)},
        {"SIGTERM before the shot is taken",
         [&] { return std::vector<std::string>{"--data", BuildDir(), "--fixed-fps", "10", "--shot", "140000=" + shot}; }, {}, 1,
         "zelvane: " + shot + ": shot not taken: the run was stopped by SIGTERM", false,
         [&] { EXPECT_FALSE(Exists(shot)); }, {},
         [](Child& child) {
             std::this_thread::sleep_for(std::chrono::seconds(3));
             kill(child.pid, SIGTERM);
         }},
        {"SIGTERM ends the plain show",
         [&] {
             if (!HaveDisplay()) return std::vector<std::string>();
             return std::vector<std::string>{"--data", BuildDir(), "--windowed", "--start", "30000"};
         },
         {}, 0, "", false,
         [] {}, {},
         [](Child& child) {
             std::this_thread::sleep_for(std::chrono::seconds(3));
             kill(child.pid, SIGTERM);
         }},
    };
    RunCases(cases);
}

// Every output is checked before the window opens, by making its hidden
// temporary file beside the target and removing it again: names of up to
// 255 bytes work (the hidden name is cut to fit), longer ones fail at once.
// ffmpeg's messages are kept in memory, so a full disk keeps its reason, and
// nothing beside the target (a folder named like a log) is in the way.
TEST(FailureLines, OutputsAreCheckedBeforeTheWindowAndKeepTheirReasons) {
    const std::string tmp = TestTempDir() + "/outputs";
    mkdir(tmp.c_str(), 0755);
    const std::string name255 = tmp + "/" + std::string(251, 'n') + ".png";
    const std::string video255 = tmp + "/" + std::string(251, 'v') + ".mp4";
    const std::string name256 = tmp + "/" + std::string(252, 'n') + ".png";
    const std::string video256 = tmp + "/" + std::string(252, 'v') + ".mp4";
    const std::string logged = tmp + "/t.mp4";
    mkdir((logged + ".log").c_str(), 0755);
    const std::string small = tmp + "/small-disk";
    mkdir(small.c_str(), 0755);
    const bool mounted = mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") == 0;
    const std::string full = small + "/full.mp4";
    const std::string fullMkv = small + "/full.mkv";
    auto noHidden = [&] { EXPECT_EQ(CommandOutput("ls -A '" + tmp + "' | grep -c '^\\.'"), "0\n"); };
    std::vector<Case> cases = {
        {"a shot named with 255 bytes",
         [&] { return std::vector<std::string>{"--data", BuildDir(), "--fixed-fps", "50", "--shot", "100=" + name255}; }, {},
         0, "", false,
         [&] {
             EXPECT_TRUE(Exists(name255));
             noHidden();
         }},
        {"a recording named with 255 bytes",
         [&] {
             return std::vector<std::string>{"--data", BuildDir(), "--record", video255, "--fps", "10", "--from", "1000",
                                             "--to", "1300"};
         },
         {}, 0, "", false,
         [&] {
             EXPECT_TRUE(Exists(video255));
             noHidden();
         }},
        // The data folder has no pictures: a run that opened its window would
        // say so for each.
        {"a shot named with 256 bytes, before the window",
         [&] { return std::vector<std::string>{"--data", DataDir(), "--fixed-fps", "50", "--shot", "100000=" + name256}; },
         {}, 1, "zelvane: " + name256 + ": cannot write the shot (File name too long)"},
        {"a recording named with 256 bytes, before the window",
         [&] { return std::vector<std::string>{"--data", DataDir(), "--record", video256, "--to", "2000"}; }, {}, 1,
         "zelvane: cannot write " + video256 + ": File name too long"},
        {"a folder named like a log beside the recording",
         [&] {
             return std::vector<std::string>{"--data", BuildDir(), "--record", logged, "--fps", "10", "--from", "1000", "--to",
                                             "1300"};
         },
         {}, 0, "", false, [&] { EXPECT_TRUE(Exists(logged)); }},
        {"a recording that fills the disk",
         [&] {
             if (!mounted) return std::vector<std::string>();
             return std::vector<std::string>{"--data", BuildDir(), "--record", full, "--fps", "30", "--from", "28000",
                                             "--to", "34000"};
         },
         {}, 1, "zelvane: recording " + full + " failed: ffmpeg: ", true,
         [&] {
             EXPECT_EQ(CommandOutput("ls -A '" + small + "'"), "") << "nothing left";
         }},
        // ffmpeg ends a Matroska file that could not be written with status 0.
        {"a Matroska recording that fills the disk",
         [&] {
             if (!mounted) return std::vector<std::string>();
             return std::vector<std::string>{"--data", BuildDir(), "--record", fullMkv, "--fps", "30", "--from", "28000",
                                             "--to", "34000"};
         },
         {}, 1, "zelvane: recording " + fullMkv + " failed: ffmpeg: ", true,
         [&] {
             EXPECT_EQ(CommandOutput("ls -A '" + small + "'"), "") << "nothing left";
         }},
    };
    RunCases(cases);
    if (mounted) umount(small.c_str());
}

namespace {

// The program with its stderr on a terminal of its own; everything it wrote.
std::string RunOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& env, int* status) {
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return std::string();
    Child child;
    child.errPath = name;
    child.Start(args, env);
    close(slave);
    std::string out;
    char buffer[4096];
    for (;;) {
        pollfd fd = {master, POLLIN, 0};
        if (poll(&fd, 1, 120000) <= 0) break;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the program has ended
        out.append(buffer, size_t(n));
    }
    close(master);
    *status = child.Wait(30);
    return out;
}

}  // namespace

// A line stays one line: control characters in a file name are written
// out, a failure on a terminal comes after the progress bar's line ends,
// and a display that can't be reached gives its own reason, alone.
TEST(FailureLines, LinesStayOneLineInEveryCorner) {
    const std::string tmp = TestTempDir() + "/lines";
    mkdir(tmp.c_str(), 0755);
    const std::string fifo = tmp + "/two\nlines.png";
    mkfifo(fifo.c_str(), 0644);
    std::vector<Case> cases = {
        {"a newline in a shot's name",
         [&] { return std::vector<std::string>{"--data", BuildDir(), "--fixed-fps", "50", "--shot", "100=" + fifo}; }, {}, 1,
         "zelvane: " + tmp + "/two\\nlines.png: cannot write the shot (not a regular file)"},
        {"an escape sequence in a recording's name",
         [&] { return std::vector<std::string>{"--data", BuildDir(), "--record", "/nonexistent/\x1b[2Jx.mp4"}; }, {}, 1,
         "zelvane: cannot write /nonexistent/\\x1b[2Jx.mp4: /nonexistent: No such file or directory"},
        {"an X display that can't be reached, no XDG_RUNTIME_DIR",
         [&] { return std::vector<std::string>{"--data", BuildDir(), "--to", "100"}; },
         {"DISPLAY=:77.9", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="}, 1,
         "zelvane: display :77.9: cannot open the show's window: the video system did not start (no X display can be "
         "opened at :77.9)"},
        {"a Wayland display without XDG_RUNTIME_DIR",
         [&] { return std::vector<std::string>{"--data", BuildDir(), "--to", "100"}; },
         {"DISPLAY=", "WAYLAND_DISPLAY=wayland-0", "XDG_RUNTIME_DIR="}, 1,
         "zelvane: Wayland display wayland-0: cannot open the show's window: the video system did not start "
         "(WAYLAND_DISPLAY=wayland-0 is a name in XDG_RUNTIME_DIR, which is not set)"},
    };
    RunCases(cases);

    // An encoder that fails once the progress bar is up (a bar is drawn at
    // most five times a second).
    const std::string video = tmp + "/bar.mp4";
    const std::string bin = FakeFfmpeg("failing-under-bar", "#!/bin/sh\nhead -c 3000000 >/dev/null\nsleep 1\nhead -c 12000000 "
                                                            ">/dev/null\necho 'Conversion failed!' >&2\nexit 1\n");
    int status = -1;
    const std::string out = RunOnTerminal({"--data", BuildDir(), "--no-dialogs", "--record", video, "--fps", "10", "--from",
                                           "1000", "--to", "41000"},
                                          {"SDL_AUDIODRIVER=dummy", "PATH=" + bin + ":/usr/bin:/bin"}, &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("\rrecording ["), std::string::npos) << "a bar on the terminal: " << out;
    const std::string line = "zelvane: recording " + video + " failed: ffmpeg: Conversion failed!";
    const size_t at = out.find(line);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_TRUE(at > 0 && out[at - 1] == '\n') << "the bar's line ended first: " << out;
}
