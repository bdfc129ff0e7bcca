// What a run does with hostile files and values: each case ends with the
// expected exit status, soon, and with exactly one "zelvane: " line on
// stderr that names the file or device and gives the reason; nothing that
// is not a regular file is ever replaced. A recording whose encoder dies
// ends within seconds.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <cstdio>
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
    std::string line;  // the one line, whole, or its start when `prefix`
    bool prefix = false;
    std::function<void()> check = [] {};
};

}  // namespace

TEST(FailureLines, EachCaseEndsSoonWithItsStatusAndOneLine) {
    const std::string tmp = TestTempDir() + "/cases";
    mkdir(tmp.c_str(), 0755);
    const bool ffmpeg = HaveTool("ffmpeg") && HaveTool("ffprobe");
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

    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> runArgs = c.setUp();
        if (runArgs.empty()) continue;  // the case can't be set up here
        bool needsFfmpeg = false;
        for (const std::string& a : runArgs) needsFfmpeg = needsFfmpeg || a == "--record";
        if (needsFfmpeg && !ffmpeg && c.status != 2) continue;
        runArgs.insert(runArgs.begin() + 2, "--no-dialogs");
        std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"};
        env.insert(env.end(), c.env.begin(), c.env.end());
        const auto start = std::chrono::steady_clock::now();
        Child run;
        run.Start(runArgs, env);
        const int status = run.Wait(120);
        EXPECT_EQ(status, c.status) << run.Stderr();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::vector<std::string> lines = MessageLines(run.Stderr());
        ASSERT_EQ(lines.size(), 1u) << run.Stderr();
        if (c.prefix) {
            EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
        } else {
            EXPECT_EQ(lines[0], c.line);
        }
        c.check();
        std::printf("%-48s exit %d in %5.2f s: %s\n", c.what, status, seconds, lines[0].c_str());
    }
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
