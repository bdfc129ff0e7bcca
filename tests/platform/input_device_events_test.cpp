// The SDL device layer under a real X server: keys, pointer motion, buttons
// and the wheel sent with xdotool (XTest) reach the input manager, and focus
// loss and regain behave as foreground devices do. Skipped without a display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "input/input_manager.h"
#include "platform/clock.h"
#include "platform/input_device.h"
#include "platform/platform_window.h"
#include "support/test_io.h"

namespace {

bool HaveDisplayAndXdotool() {
    return std::getenv("DISPLAY") && HaveTool("xdotool");
}

void Xdotool(const std::string& args) {
    const std::string command = "xdotool " + args;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class SdlInputDevicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!HaveDisplayAndXdotool() || !platform::RegisterWindowClass()) return;
        window_ = platform::CreatePopupWindow("input test", 1024, 768, true).value;
        if (!window_) return;
        platform::ShowAndFocus(window_);
        input_ = new InputManager;
        Pump();
        const platform::Result created = input_->Create(platform::SdlInputDevices(window_));
        EXPECT_TRUE(created.clean()) << created.what << " (" << created.reason << ")";
        input_->SetMouseBounds(0, 0, 1014, 763);
    }

    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no X display or xdotool";
        ASSERT_TRUE(PollUntil([] { return platform::HasInputFocus(window_); }));
        ASSERT_TRUE(PollUntil([] { return input_->keyboardAcquired == 1 && input_->mouseAcquired == 1; }));
        Poll();
    }

    // The shell's loop: take every waiting event, then poll the devices.
    static void Pump() {
        platform::WindowEvent event;
        while (platform::PollWindowEvent(&event)) {
        }
    }
    static platform::Result Poll() {
        Pump();
        return input_->Update();
    }
    // Polls every 10 ms until the condition holds (at most 20 s: a busy
    // machine can be slow to map a window or hand over the focus).
    static bool PollUntil(const std::function<bool()>& condition) {
        const uint32_t start = platform::MillisecondsNow();
        for (;;) {
            Poll();
            if (condition()) return true;
            if (platform::MillisecondsNow() - start > 20000) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    static platform::PlatformWindow* window_;
    static InputManager* input_;
};

platform::PlatformWindow* SdlInputDevicesTest::window_ = nullptr;
InputManager* SdlInputDevicesTest::input_ = nullptr;

TEST_F(SdlInputDevicesTest, KeyPressHoldAndRelease) {
    Xdotool("keydown d");
    ASSERT_TRUE(PollUntil([] { return input_->KeyState(100) != 0; }));
    EXPECT_EQ(input_->KeyState(100), 2);
    Poll();
    EXPECT_EQ(input_->KeyState(100), 3);
    Xdotool("keyup d");
    ASSERT_TRUE(PollUntil([] { return input_->KeyState(100) != 3; }));
    EXPECT_EQ(input_->KeyState(100), 1);
    Poll();
    EXPECT_EQ(input_->KeyState(100), 0);

    Xdotool("keydown Escape");
    EXPECT_TRUE(PollUntil([] { return input_->KeyState(27) == 2; }));
    Xdotool("keyup Escape");
    EXPECT_TRUE(PollUntil([] { return input_->KeyState(27) == 0; }));
}

// Relative pointer motion arrives as device counts, accelerated by the
// manager; one XTest motion lands in one poll.
TEST_F(SdlInputDevicesTest, PointerMotionIsAcceleratedAndClamped) {
    struct Case {
        int dx, dy, ex, ey;
    };
    const Case cases[] = {{5, 0, 7, 0}, {-2, 3, -2, 4}, {-100, -50, -200, -100}, {40, 7, 80, 14}};
    for (const Case& c : cases) {
        const int32_t totalX = input_->mouseTotalX;
        const int32_t totalY = input_->mouseTotalY;
        Xdotool("mousemove_relative -- " + std::to_string(c.dx) + " " + std::to_string(c.dy));
        ASSERT_TRUE(PollUntil([&] { return input_->mouseTotalX != totalX || input_->mouseTotalY != totalY; }))
            << c.dx << " " << c.dy;
        EXPECT_EQ(input_->mouseLastX, c.ex);
        EXPECT_EQ(input_->mouseLastY, c.ey);
    }
    // Far past the window's edge: the cursor stops inside the bounds.
    Xdotool("mousemove_relative -- 3000 3000");
    ASSERT_TRUE(PollUntil([] { return input_->cursorX == 1013 && input_->cursorY == 762; }));
    Xdotool("mousemove_relative -- -3000 -3000");
    ASSERT_TRUE(PollUntil([] { return input_->cursorX == 0 && input_->cursorY == 0; }));
}

TEST_F(SdlInputDevicesTest, ButtonsAndWheel) {
    for (int button : {1, 3, 2}) {
        const uint16_t code = static_cast<uint16_t>(button == 1 ? 256 : button == 3 ? 257 : 258);
        Xdotool("mousedown " + std::to_string(button));
        ASSERT_TRUE(PollUntil([&] { return input_->KeyState(code) != 0; })) << code;
        EXPECT_EQ(input_->KeyState(code), 2);
        Xdotool("mouseup " + std::to_string(button));
        ASSERT_TRUE(PollUntil([&] { return input_->KeyState(code) == 0; })) << code;
    }
    Xdotool("click 4");  // one notch away from the user
    ASSERT_TRUE(PollUntil([] { return input_->wheel.up == 1; }));
    EXPECT_EQ(input_->wheel.upCount, 1);
    Xdotool("click 5");
    ASSERT_TRUE(PollUntil([] { return input_->wheel.down == 1; }));
    EXPECT_EQ(input_->wheel.downCount, 1);
}

// Taps that begin and end between two polls, as automation and remote
// desktops send them (and as a quick tap does at a low frame rate): pressed
// at the next poll, released at the one after.
TEST_F(SdlInputDevicesTest, TapsBetweenTwoPollsAreSeen) {
    struct Case {
        const char* tap;
        uint16_t code;
    };
    const Case cases[] = {{"key --delay 0 d", 100},       {"key --delay 0 Escape", 27}, {"key --delay 0 space", 32},
                          {"click 1", InputManager::kMouseLeft}, {"click 3", InputManager::kMouseRight}, {"click 2", 258}};
    for (const Case& c : cases) {
        Xdotool(c.tap);
        // Both events are queued before the poll that reads them.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Poll();
        EXPECT_EQ(input_->KeyState(c.code), InputManager::KeyPressed) << c.tap;
        Poll();
        EXPECT_EQ(input_->KeyState(c.code), InputManager::KeyReleased) << c.tap;
        Poll();
        EXPECT_EQ(input_->KeyState(c.code), InputManager::KeyIdle) << c.tap;
    }

    // Three wheel notches between two polls are counted, not dropped.
    Xdotool("click --repeat 3 --delay 0 5");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Poll();
    EXPECT_EQ(input_->wheel.down, 1);
    EXPECT_EQ(input_->wheel.downCount, 3);

    // A held key let go and pressed again between two polls: released, then
    // a new press. (Under X a release and press with the same timestamp is
    // the server's key repeat, so the two are 20 ms apart, as fingers are.)
    Xdotool("keydown d");
    ASSERT_TRUE(PollUntil([] { return input_->KeyState(100) == InputManager::KeyHeld; }));
    Xdotool("keyup d sleep 0.02 keydown d");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Poll();
    EXPECT_EQ(input_->KeyState(100), InputManager::KeyReleased);
    Poll();
    EXPECT_EQ(input_->KeyState(100), InputManager::KeyPressed);
    Xdotool("keyup d");
    EXPECT_TRUE(PollUntil([] { return input_->KeyState(100) == InputManager::KeyIdle; }));
}

// Another window takes the focus while D is held: reads fail, nothing
// crashes; when the focus comes back the states are cleared and D is seen
// as a new press.
TEST_F(SdlInputDevicesTest, FocusLossAndRegain) {
    Xdotool("keydown d");
    ASSERT_TRUE(PollUntil([] { return input_->KeyState(100) == 3; }));
    platform::PlatformWindow* other = platform::CreatePopupWindow("other", 200, 200, false).value;
    ASSERT_NE(other, nullptr);

    // The new window is mapped asynchronously: ask until it has the focus.
    ASSERT_TRUE(PollUntil([&] {
        platform::ShowAndFocus(other);
        return !platform::HasInputFocus(window_);
    }));
    ASSERT_TRUE(PollUntil([] { return input_->keyboardAcquired == 0; }));
    EXPECT_FALSE(Poll().ok);
    EXPECT_EQ(input_->mouseAcquired, 1);  // kept, tried again later

    ASSERT_TRUE(PollUntil([] {
        platform::ShowAndFocus(window_);
        return input_->keyboardAcquired == 1;
    }));
    EXPECT_NE(input_->KeyState(100), 3);  // cleared by the acquire
    ASSERT_TRUE(PollUntil([] { return input_->KeyState(100) == 3; }));
    Xdotool("keyup d");
    EXPECT_TRUE(PollUntil([] { return input_->KeyState(100) == 0; }));
    platform::DestroyWindow(other);

    // The mouse works again.
    const int32_t totalX = input_->mouseTotalX;
    Xdotool("mousemove_relative -- 1 0");
    EXPECT_TRUE(PollUntil([&] { return input_->mouseTotalX == totalX + 1; }));
}

}  // namespace
