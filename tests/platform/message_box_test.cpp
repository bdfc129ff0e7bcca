// A result reported: its one line, and its box when it has one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/rgb_image.h"

// A result is said once, in one line "[box: ][file: ]what[ (reason)]", with
// the box (its title and the text alone) when it has a box title; a clean
// result says nothing, a warning of one that worked says its line.
TEST(ReportResult, OneLineAndTheBoxWhenItHasOne) {
    struct Said {
        std::vector<std::string> titles, texts;
        static void Take(void* user, const char* title, const char* text) {
            static_cast<Said*>(user)->titles.push_back(title);
            static_cast<Said*>(user)->texts.push_back(text);
        }
    };
    platform::Result warning;
    warning.file = "p.jpg";
    warning.what = "picture damaged, shown as decoded";
    warning.reason = "Premature end of JPEG file";
    platform::Result box = platform::Result::Fail("p.bmp", "Unknown DIB file format.");
    box.box = "Error";
    const struct {
        platform::Result result;
        const char* line;   // on stderr, or null for none
        const char* title;  // of the box, or null for none
    } cases[] = {
        {platform::Result(), nullptr, nullptr},
        {platform::Result::Fail("m.bin", "model not loaded", "not a regular file"),
         "zelvane: m.bin: model not loaded (not a regular file)", nullptr},
        {platform::Result::Fail("", "recording failed\n"), "zelvane: recording failed", nullptr},
        {warning, "zelvane: p.jpg: picture damaged, shown as decoded (Premature end of JPEG file)", nullptr},
        {box, "zelvane: Error: p.bmp: Unknown DIB file format.", "Error"},
        // Control characters in a name or a reason are written out, so the
        // line stays one line and the terminal only shows them; letters of
        // any script pass as they are.
        {platform::Result::Fail("a\nb\tc\x1b[2J\x7f.png", "cannot write", "bad\rreason"),
         "zelvane: a\\nb\\tc\\x1b[2J\\x7f.png: cannot write (bad\\rreason)", nullptr},
        {platform::Result::Fail("\xc2\x9b" "31m \xc3\xbc\xc4\x9f.png", "cannot write"),
         "zelvane: \\u009b31m \xc3\xbc\xc4\x9f.png: cannot write", nullptr},
    };
    platform::SetDialogsEnabled(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result.what);
        testing::internal::CaptureStderr();
        platform::Report(c.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line ? std::string(c.line) + "\n" : std::string());
        Said said;
        platform::SetMessageSink(&Said::Take, &said);
        platform::Report(c.result);
        platform::SetMessageSink(nullptr, nullptr);
        if (!c.line) {
            EXPECT_TRUE(said.texts.empty());
        } else if (c.title) {
            ASSERT_EQ(said.titles.size(), 1u);
            EXPECT_EQ(said.titles[0], c.title);
            EXPECT_EQ(said.texts[0], c.result.what) << "the box shows the text alone";
        } else {
            ASSERT_EQ(said.texts.size(), 1u);
            EXPECT_EQ("zelvane: " + said.texts[0], c.line);
        }
    }
}

// A progress bar's line is left open on a terminal; the next message ends it
// first, so the message starts a line of its own.
TEST(ReportResult, AMessageAfterAProgressBarStartsItsOwnLine) {
    platform::SetDialogsEnabled(false);
    testing::internal::CaptureStderr();
    platform::ShowProgress("recording [###...] 3/30 frames");
    platform::ShowProgress("recording [######] 6/30 frames");
    platform::Report(platform::Result::Fail("t.mp4", "recording failed"));
    platform::EndProgress();  // already ended: nothing more
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\rrecording [###...] 3/30 frames\rrecording [######] 6/30 frames\nzelvane: t.mp4: recording failed\n");
}

// The run's own account (a recording's summary) is its line as it stands:
// below an open progress bar, or to the sink when one is set.
TEST(ReportStatus, ItsLineAsItStandsBelowTheBarOrToTheSink) {
    platform::SetDialogsEnabled(false);
    testing::internal::CaptureStderr();
    platform::ShowProgress("recording [######] 6/30 frames");
    platform::ReportStatus("recorded 30 frames (1.20 s at 25 fps) in 0:02 (15.0 fps) to t.mp4");
    platform::ReportStatus("time: drawing 40%");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\rrecording [######] 6/30 frames\nrecorded 30 frames (1.20 s at 25 fps) in 0:02 (15.0 fps) to t.mp4\n"
              "time: drawing 40%\n");

    std::vector<std::string> said;
    platform::SetMessageSink(
        [](void* user, const char* title, const char* text) {
            static_cast<std::vector<std::string>*>(user)->push_back(std::string(title) + "|" + text);
        },
        &said);
    testing::internal::CaptureStderr();
    platform::ReportStatus("recording: 3/30 frames");
    platform::SetMessageSink(nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(said, std::vector<std::string>{"|recording: 3/30 frames"});
}
