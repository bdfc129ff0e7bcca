/*
 * Drives the input manager with fake devices: a test sets key, button, motion or failure values on
 * the fake, calls Update once per poll, and checks states, totals and return codes. Create must
 * come first, because it fills the lookup tables and attaches the devices. Within a poll the
 * keyboard is read before the mouse, and many expected values rest on that order. The fake's
 * per-device arrays use index 0 for the keyboard, 1 for the mouse and 2 for the joystick. Later
 * tests cover the tables, focus loss, failures during Create and the order of release.
 */
#include "input/input_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/fake_input_devices.h"

namespace {

// Scan codes index the fake's key array, while KeyState takes the manager's own codes. The tables
// link the two: 0x20 becomes 100, 0x1E becomes 97 and 0x2A becomes 128.
constexpr uint8_t kScanD = 0x20;
constexpr uint8_t kScanA = 0x1E;
constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanLeftShift = 0x2A;

class InputManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(input.Create(&devices).code, 0);
        // The upper bounds are exclusive, so the cursor can reach at most 1013 across and 762
        // down.
        input.SetMouseBounds(0, 0, 1014, 763);
    }

    // Runs one poll with the key's bit as given and returns its state.
    uint16_t Poll(uint8_t scan, bool down, uint16_t code) {
        // The high bit of the byte marks a key as down. The byte stays as set, so later polls see
        // the key held until it is written again.
        devices.keys[scan] = down ? 0x80 : 0;
        EXPECT_EQ(input.Update().code, 0);
        return input.KeyState(code);
    }

    // Must be declared before the manager: members are destroyed in reverse order, and the
    // manager's destructor still calls the devices to release and close them.
    FakeInputDevices devices;
    InputManager input;
};

TEST_F(InputManagerTest, KeyStatesFollowThePolls) {
    struct Case {
        const char* name;
        std::vector<bool> downs;
        std::vector<uint16_t> states;
    };
    // A state is 2 on the first poll down, 3 while held, 1 on the first poll up and 0 when idle.
    // In the second row the key goes 2, 1, then straight back to 2, so one released poll is enough
    // for a new press.
    const Case cases[] = {
        {"held then released", {true, true, true, false, false}, {2, 3, 3, 1, 0}},
        {"released then down again", {true, false, true, true}, {2, 1, 2, 3}},
        {"one poll down", {true, false, false}, {2, 1, 0}},
        {"never down", {false, false}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one manager. The second row ends with the key held at 3, so without the
        // clear the next row would begin at 3 instead of 2.
        input.ClearKeyStates();
        std::vector<uint16_t> seen;
        for (bool down : c.downs) seen.push_back(Poll(kScanD, down, 100));
        EXPECT_EQ(seen, c.states);
    }
}

TEST_F(InputManagerTest, PressStampsTimeAndMouseTotal) {
    devices.now = 5000;
    // Motions of 1 and -2 are too small to be accelerated, so the totals equal the raw values.
    devices.mouse.x = 1;
    devices.mouse.y = -2;
    input.Update();
    devices.mouse.x = 20;  // moved in the press poll: the keyboard is read first
    Poll(kScanD, true, 100);
    // The stamp carries the totals from before this poll, 1 and -2. The motion of 20 is added only
    // after the keyboard has been handled.
    EXPECT_EQ(input.stamps[100].time, 5000u);
    EXPECT_EQ(input.stamps[100].x, 1);
    EXPECT_EQ(input.stamps[100].y, -2);
    devices.now = 6000;
    Poll(kScanD, true, 100);  // held: no new stamp
    EXPECT_EQ(input.stamps[100].time, 5000u);
    Poll(kScanD, false, 100);
    Poll(kScanD, true, 100);  // down again after one released poll: stamped again
    EXPECT_EQ(input.stamps[100].time, 6000u);
}

TEST_F(InputManagerTest, LetterKeyChangesOnlyItsLowerCaseCode) {
    devices.KeyDown(kScanA);
    devices.KeyDown(kScanLeftShift);
    input.Update();
    for (int code = 0; code < InputManager::kCodeCount; ++code) {
        // The A key gives 97 and left Shift gives 128. Holding Shift does not raise 65, the
        // upper-case code; the shift table supplies that character separately.
        const bool expected = code == 97 || code == 128;
        EXPECT_EQ(input.KeyState(static_cast<uint16_t>(code)) != 0, expected) << "code " << code;
    }
}

TEST_F(InputManagerTest, MouseAccelerationPerPoll) {
    // Each pair is raw motion and expected result. 1 and 2 pass unchanged, 3 and 6 are scaled by
    // 1.5, and 7 is doubled. Fractions are dropped toward zero, so 3 gives 4 and -3 gives -4.
    const int motions[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {-3, -4}, {6, 9}, {7, 14}, {-7, -14}, {-2, -2}};
    for (const auto& m : motions) {
        // Restarting from 500 keeps the cursor well inside the bounds, so clamping cannot hide a
        // wrong step.
        input.cursorX = input.cursorY = 500;
        devices.mouse.x = m[0];
        // The vertical axis gets the opposite sign, so each row checks both directions in one
        // poll.
        devices.mouse.y = -m[0];
        input.Update();
        EXPECT_EQ(input.mouseLastX, m[1]) << "motion " << m[0];
        EXPECT_EQ(input.mouseLastY, -m[1]) << "motion " << -m[0];
        EXPECT_EQ(input.cursorX, 500 + m[1]);
        EXPECT_EQ(input.cursorY, 500 - m[1]);
    }
}

TEST_F(InputManagerTest, CursorStaysInsideTheWindowBoundsAndTotalsDoNot) {
    devices.pointerX = 0;
    input.cursorX = 100;
    input.cursorY = 100;
    devices.mouse.x = 100000;
    devices.mouse.y = 100000;
    input.Update();
    int32_t x = 0, y = 0;
    input.MousePosition(&x, &y);
    EXPECT_EQ(x, 1013);
    EXPECT_EQ(y, 762);
    // The total takes the accelerated motion, 100000 doubled, although the cursor stopped at 1013.
    EXPECT_EQ(input.mouseTotalX, 200000);  // never clamped

    devices.mouse.x = -100000;
    devices.mouse.y = -100000;
    input.Update();
    input.MousePosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The opposite motion takes 200000 off again. The total returns exactly to 0 because nothing
    // was lost to the bounds.
    EXPECT_EQ(input.mouseTotalX, 0);

    // Bounds given in any corner order.
    input.SetMouseBounds(200, 300, 100, 50);
    // Each axis is sorted on its own: 200 and 100 are the horizontal pair, 300 and 50 the vertical
    // one.
    EXPECT_EQ(input.mouseBounds.minX, 100);
    EXPECT_EQ(input.mouseBounds.maxX, 200);
    EXPECT_EQ(input.mouseBounds.minY, 50);
    EXPECT_EQ(input.mouseBounds.maxY, 300);
}

TEST_F(InputManagerTest, WheelRecord) {
    // One wheel notch is 120 units, so 240 counts as two notches up.
    devices.mouse.z = 240;
    input.Update();
    EXPECT_EQ(input.wheel.up, 1);
    EXPECT_EQ(input.wheel.down, 0);
    EXPECT_EQ(input.wheel.upCount, 2);

    devices.mouse.z = -100;
    input.Update();
    EXPECT_EQ(input.wheel.up, 0);
    EXPECT_EQ(input.wheel.down, 1);
    // The direction flag follows the sign alone, while the count is whole notches. 100 units are
    // less than one notch, so the flag is set with a count of 0.
    EXPECT_EQ(input.wheel.downCount, 0);

    devices.mouse.z = -360;
    input.Update();
    EXPECT_EQ(input.wheel.downCount, 3);

    input.Update();  // no wheel motion: flags drop, counts stay
    EXPECT_EQ(input.wheel.up, 0);
    EXPECT_EQ(input.wheel.down, 0);
    EXPECT_EQ(input.wheel.upCount, 2);
    EXPECT_EQ(input.wheel.downCount, 3);
}

TEST_F(InputManagerTest, MouseButtonsAndHighCodes) {
    devices.mouse.buttons[0] = 0x80;
    devices.mouse.buttons[1] = 0x80;
    devices.mouse.buttons[2] = 0x80;
    devices.mouse.buttons[3] = 0x80;  // a fourth button is never read
    input.Update();
    EXPECT_EQ(input.KeyState(256), 2);
    EXPECT_EQ(input.KeyState(257), 2);
    EXPECT_EQ(input.KeyState(258), 2);
    EXPECT_EQ(input.KeyState(259), 0);
    // Written directly, since no joystick is attached here, to show that 269 is the last code
    // KeyState looks up. From 270 on it returns 0, even for 65535.
    input.keyStates[269] = 3;
    EXPECT_EQ(input.KeyState(269), 3);
    for (uint16_t code : {270, 271, 1000, 65535}) EXPECT_EQ(input.KeyState(code), 0) << code;
}

TEST(InputManagerJoystick, AxesAndButtons) {
    FakeInputDevices devices;
    // The fake has no joystick unless this result is set to 0.
    devices.createResult[2] = 0;
    InputManager input;
    ASSERT_EQ(input.Create(&devices).code, 0);
    // The last four calls are the axis settings made after the joystick was created: both ranges
    // first, then both dead zones.
    const std::vector<std::string> settings(devices.calls.end() - 4, devices.calls.end());
    EXPECT_EQ(settings, (std::vector<std::string>{"range 0 -1000 1000", "range 1 -1000 1000", "deadzone 0 1000",
                                                  "deadzone 1 1000"}));
    EXPECT_EQ(input.joystickSubtype, 7);
    devices.joystick.x = 400;
    devices.joystick.y = -1000;
    devices.joystick.buttons[9] = 0x80;
    devices.joystick.buttons[10] = 0x80;  // only the first ten count
    input.Update();
    input.Update();
    // The fake keeps its axis values between reads, so two polls of 400 add up to 800. The last
    // value, by contrast, holds a single poll's reading.
    EXPECT_EQ(input.joystickX, 800);
    EXPECT_EQ(input.joystickY, -2000);
    EXPECT_EQ(input.joystickLastY, -1000);
    // Joystick button n has code 260 + n, so button 9 is 269, and two polls down make it held.
    // Button 10 would be 270, past the last code.
    EXPECT_EQ(input.KeyState(269), 3);
    EXPECT_EQ(input.KeyState(260), 0);
}

TEST(InputManagerJoystick, NoneAttachedLeavesItsButtonsIdle) {
    FakeInputDevices devices;
    InputManager input;
    EXPECT_EQ(input.Create(&devices).code, 0);
    input.Update();
    // A missing joystick is no error for Create, and later polls do not try to read it.
    EXPECT_EQ(devices.reads[2], 0);
    for (uint16_t code = 260; code < 270; ++code) EXPECT_EQ(input.KeyState(code), 0);
}

TEST(InputManagerTables, NamesAndShiftCharacters) {
    FakeInputDevices devices;
    InputManager input;
    input.Create(&devices);
    // A shifted character can carry the name of its key, as 64, the at sign, is named "2". Codes
    // without a name, including 300 beyond the code range, give an empty string and not null.
    const std::pair<uint16_t, const char*> names[] = {
        {0, "NULL"},          {8, "BACKSPACE"},      {27, "ESC"},          {32, "SPACE"},
        {45, "UNDERSCORE"},   {48, "0"},             {65, "A"},            {100, "D"},
        {64, "2"},            {127, "DELETE"},       {151, "DEL"},         {129, "RIGHT SHIFT"},
        {160, "NUM ENTER"},   {175, "PRINT SCRN"},   {176, "PAUSE"},       {256, "MOUSE LEFT"},
        {257, "MOUSE RIGHT"}, {258, "MOUSE MIDLE"},  {259, "MOUSE BUTN4"}, {260, "JOY BUTN 0"},
        {269, "JOY BUTN 9"},  {1, ""},               {200, ""},            {300, ""},
    };
    for (const auto& n : names) EXPECT_STREQ(input.KeyName(n.first), n.second) << n.first;

    // Pairs of an unshifted character and its shifted one, such as 50 for "2" and 64 for the at
    // sign. A result of 0 means no shifted form, as for 65, which is already upper case.
    const std::pair<int, int> shifts[] = {{97, 65}, {122, 90}, {49, 33}, {50, 64}, {39, 34},
                                          {45, 95}, {96, 126}, {59, 58}, {65, 0},  {128, 0}};
    for (const auto& s : shifts) EXPECT_EQ(input.shiftTable[s.first], s.second) << s.first;
}

TEST(InputManagerTables, CodeScanTableAndItsExceptions) {
    FakeInputDevices devices;
    InputManager input;
    input.Create(&devices);
    // Every key's code gives back its scan code, except Print Screen.
    for (int scan = 0; scan < 256; ++scan) {
        const int code = input.scanCodeTable[scan];
        if (code == 0) continue;
        // Requiring the exact scan code back also shows that no two keys share a code, Print
        // Screen aside.
        EXPECT_EQ(input.codeScanTable[code], code == 175 ? 0 : scan) << "code " << code;
    }
    // Shifted characters lead to their key too: 65 gives 0x1E, the A key, and 33 gives 0x02, the 1
    // key. The codes 58, 64 and 95 are exceptions with scan codes of their own, not those of the
    // semicolon, 2 and minus keys.
    const std::pair<int, int> cases[] = {
        {65, 0x1E}, {90, 0x2C}, {33, 0x02}, {34, 0x28}, {126, 0x29}, {43, 0x0D},
        {58, 0x92}, {64, 0x91}, {95, 0x93}, {127, 0xD3}, {175, 0},   {176, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(input.codeScanTable[c.first], c.second) << c.first;
    // The Windows keys and the application key give no code.
    for (int scan : {0xDB, 0xDC, 0xDD}) EXPECT_EQ(input.scanCodeTable[scan], 0);
    EXPECT_EQ(input.scanCodeTable[0x9C], 160);
    EXPECT_EQ(input.scanCodeTable[0x0B], 48);
}

TEST(InputManagerTables, EmptyUntilCreated) {
    InputManager input;
    EXPECT_EQ(input.scanCodeTable[kScanD], 0);
    EXPECT_STREQ(input.KeyName(27), "");
    // With no devices given yet, a poll reads nothing and reports no error.
    EXPECT_EQ(input.Update().code, 0);
}

// Focus: reads fail while another window has the focus; the keyboard is
// re-acquired as soon as the focus is back, and that clears every state.
TEST_F(InputManagerTest, FocusLossAndRegain) {
    devices.mouse.buttons[1] = 0x80;
    devices.KeyDown(kScanD);
    input.Update();
    input.Update();
    ASSERT_EQ(input.KeyState(100), 3);
    ASSERT_EQ(input.KeyState(257), 3);

    devices.SetFocus(false);
    // Create already acquired the keyboard once, so the counter is reset to count only this poll's
    // attempts.
    devices.acquireCalls[0] = 0;
    EXPECT_EQ(input.Update().code, platform::kInputNotAcquired);
    EXPECT_EQ(devices.acquireCalls[0], 51);  // one attempt and 50 retries
    EXPECT_EQ(input.keyboardAcquired, 0);
    const int mouseReads = devices.reads[1];
    input.Update();
    EXPECT_EQ(devices.reads[1], mouseReads);  // the failed keyboard ends the poll

    // Focus back while D is still held: cleared, then seen as a new press.
    devices.SetFocus(true);
    // The poll that wins the keyboard back still returns the read error. It delivers no keys,
    // which is why D shows 0 although it is down.
    EXPECT_EQ(input.Update().code, platform::kInputNotAcquired);
    EXPECT_EQ(input.keyboardAcquired, 1);
    EXPECT_EQ(input.KeyState(100), 0);
    EXPECT_EQ(input.KeyState(257), 0);
    // The mouse kept its flag and is re-acquired at the next poll.
    EXPECT_EQ(input.Update().code, platform::kInputNotAcquired);
    EXPECT_EQ(input.KeyState(100), 2);
    EXPECT_EQ(input.mouseAcquired, 1);
    // Only this poll reads the mouse again, so its button is at 2, one poll behind D at 3.
    EXPECT_EQ(input.Update().code, 0);
    EXPECT_EQ(input.KeyState(100), 3);
    EXPECT_EQ(input.KeyState(257), 2);
}

TEST(InputManagerCreate, OrderOfDevicesAndStartingCursor) {
    FakeInputDevices devices;
    devices.pointerX = 321;
    devices.pointerY = 123;
    InputManager input;
    EXPECT_EQ(input.Create(&devices).code, 0);
    // The attempt to create the joystick is logged even though it fails, and no axis settings
    // follow it.
    EXPECT_EQ(devices.calls,
              (std::vector<std::string>{"open", "create mouse", "create keyboard", "create joystick"}));
    int32_t x = 0, y = 0;
    input.MousePosition(&x, &y);
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 123);
    EXPECT_EQ(input.mouseAcquired, 1);
    EXPECT_EQ(input.keyboardAcquired, 1);
}

TEST(InputManagerCreate, EarlyReturnsAndTheirPolls) {
    {
        SCOPED_TRACE("no input system");
        FakeInputDevices devices;
        devices.openResult = platform::kInputFail;
        InputManager input;
        const platform::Result created = input.Create(&devices);
        EXPECT_FALSE(created.ok);
        EXPECT_EQ(created.code, platform::kInputFail);
        // A line for the show to print: what goes unread, and the code
        // when the device layer gives no reason.
        EXPECT_EQ(platform::LineOf(created.box, created.file, created.what, created.reason),
                  "input devices not set up: no key, button or mouse motion is read (code 0x80004005)");
        EXPECT_EQ(input.Update().code, 0);
        // Create stops when opening fails, so no device is ever created and the poll above had
        // nothing to read.
        EXPECT_EQ(devices.calls, std::vector<std::string>{"open"});
    }
    {
        SCOPED_TRACE("mouse acquire fails hard: no keyboard");
        FakeInputDevices devices;
        devices.acquireFailure[1] = platform::kInputFail;
        devices.KeyDown(kScanEsc);
        InputManager input;
        // A hard mouse failure ends Create before the keyboard is set up, after the same 51
        // attempts as a keyboard loss. The Esc key held down is therefore never seen.
        EXPECT_EQ(input.Create(&devices).code, platform::kInputFail);
        EXPECT_EQ(devices.acquireCalls[1], 51);
        EXPECT_EQ(input.mouseAcquired, 0);
        EXPECT_EQ(input.Update().code, 0);  // reads no keys, no crash
        EXPECT_EQ(input.KeyState(27), 0);
        EXPECT_EQ(devices.reads[0] + devices.reads[1], 0);
    }
    {
        SCOPED_TRACE("another window has the focus: start-up goes on");
        FakeInputDevices devices;
        devices.SetFocus(false);
        InputManager input;
        const platform::Result created = input.Create(&devices);
        EXPECT_TRUE(created.clean());  // nothing for the show to say
        EXPECT_EQ(input.mouseAcquired, 1);
        // The keyboard flag stays 0, yet Create reports success and fills the tables, so a later
        // poll can acquire the keyboard once focus returns.
        EXPECT_EQ(input.keyboardAcquired, 0);
        EXPECT_EQ(input.scanCodeTable[kScanD], 100);
    }
    {
        SCOPED_TRACE("no keyboard device: the mouse is still read");
        FakeInputDevices devices;
        devices.createResult[0] = platform::kInputDeviceNotFound;
        InputManager input;
        // Unlike a failed mouse acquire, a missing keyboard does not make Create fail.
        EXPECT_EQ(input.Create(&devices).code, 0);
        devices.mouse.buttons[0] = 0x80;
        EXPECT_EQ(input.Update().code, 0);
        EXPECT_EQ(input.KeyState(256), 2);
        EXPECT_EQ(devices.reads[0], 0);
    }
    {
        SCOPED_TRACE("joystick dead zone refused");
        FakeInputDevices devices;
        devices.createResult[2] = 0;
        devices.deadZoneResult = platform::kInputFail;
        InputManager input;
        const platform::Result created = input.Create(&devices);
        EXPECT_EQ(created.code, platform::kInputFail);
        EXPECT_EQ(created.what, "joystick not set up: it is not read");
        // Setup ends at the first refused setting, so the dead zone of the second axis is never
        // requested.
        EXPECT_EQ(devices.calls.back(), "deadzone 0 1000");
        EXPECT_EQ(input.joystickAcquired, 0);
    }
}

TEST(InputManagerCreate, DestructionReleasesEveryDevice) {
    FakeInputDevices devices;
    devices.createResult[2] = 0;
    {
        InputManager input;
        input.Create(&devices);
        // Drops the calls made by Create, leaving only those of the destructor, which runs at the
        // end of this inner scope while the fake is still alive.
        devices.calls.clear();
    }
    // Each device is unacquired before its release, and the input system closes last, once no
    // device depends on it.
    EXPECT_EQ(devices.calls,
              (std::vector<std::string>{"unacquire keyboard", "release keyboard", "unacquire mouse", "release mouse",
                                        "unacquire joystick", "release joystick", "close"}));
}

TEST(InputManagerCreate, JoystickLostForGoodWhenItsReacquireFails) {
    FakeInputDevices devices;
    devices.createResult[2] = 0;
    InputManager input;
    input.Create(&devices);
    // Simulates a joystick lost between polls. The next read fails, and the hard failure set below
    // makes the attempt to get it back fail as well.
    devices.acquired[2] = false;
    devices.acquireFailure[2] = platform::kInputFail;
    EXPECT_EQ(input.Update().code, platform::kInputNotAcquired);
    EXPECT_EQ(input.joystickAcquired, 0);
    const int reads = devices.reads[2];
    devices.acquireFailure[2] = 0;
    EXPECT_EQ(input.Update().code, 0);
    // The joystick could be acquired again now, but with its flag at 0 it is skipped. The keyboard
    // differs: after a focus loss it is tried again at later polls.
    EXPECT_EQ(devices.reads[2], reads);
}

}  // namespace
