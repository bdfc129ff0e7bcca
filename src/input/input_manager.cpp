/*
 * Polls keyboard, mouse and joystick through a device layer and turns their raw readings into one
 * table of key states, a cursor, a joystick position and running motion totals. Create opens the
 * layer, makes and acquires the devices and builds the lookup tables; Update is then called once
 * per poll and feeds keys and buttons alike through SetKeyState. When a read fails, Update tries
 * to acquire that device again and returns the failure. Codes index the states, press stamps and
 * names, so keys, mouse buttons and joystick buttons share one number space.
 */
#include "input/input_manager.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

using platform::InputDeviceKind;

namespace {

// Every key that gives a code: its set-1 scan code, the code and its name.
// Letters (platform::kLetterScanCodes) and digits are added in a loop (see
// BuildScanCodeTable).
struct KeyEntry {
    // Index into the 256-byte keyboard reading. Keys of the extended set have 0x80 added: ENTER is
    // 0x1C and NUM ENTER is 0x9C.
    uint8_t scan;
    // Keys that type a character use its ASCII code, such as 32 for the space bar; those without
    // one, and the number pad, use 128 to 175.
    uint8_t code;
    // At most 11 characters, since SetName cuts a name to fit a 12-byte slot.
    const char* name;
};

// Each row needs a code of its own: the reverse table holds one scan code per code, so two keys
// sharing a code would leave just the higher scan code there.
constexpr KeyEntry kKeys[] = {
    {0x3B, 138, "F1"},          {0x3C, 139, "F2"},          {0x3D, 140, "F3"},
    {0x3E, 141, "F4"},          {0x3F, 142, "F5"},          {0x40, 143, "F6"},
    {0x41, 144, "F7"},          {0x42, 145, "F8"},          {0x43, 146, "F9"},
    {0x44, 147, "F10"},         {0x57, 148, "F11"},         {0x58, 149, "F12"},
    {0x47, 169, "NUM 7"},       {0x48, 170, "NUM 8"},       {0x49, 171, "NUM 9"},
    {0x4B, 166, "NUM 4"},       {0x4C, 167, "NUM 5"},       {0x4D, 168, "NUM 6"},
    {0x4F, 163, "NUM 1"},       {0x50, 164, "NUM 2"},       {0x51, 165, "NUM 3"},
    {0x52, 162, "NUM 0"},       {0x01, 27, "ESC"},          {0x0C, 45, "UNDERSCORE"},
    {0x0D, 61, "EQUALS"},       {0x0E, 8, "BACKSPACE"},     {0x0F, 9, "TAB"},
    {0x1A, 91, "LEFT BRKT"},    {0x1B, 93, "RIGHT BRKT"},   {0x1C, 13, "ENTER"},
    {0x1D, 130, "LEFT CTRL"},   {0x27, 59, "SEMICOLON"},    {0x28, 39, "APOSTROPHE"},
    {0x29, 96, "GRAVE"},        {0x2A, 128, "LEFT SHIFT"},  {0x2B, 92, "BACKSLASH"},
    {0x33, 44, "COMMA"},        {0x34, 46, "PERIOD"},       {0x35, 47, "SLASH"},
    {0x36, 129, "RIGHT SHIFT"}, {0x37, 157, "NUM STAR"},    {0x38, 132, "LEFT ALT"},
    {0x39, 32, "SPACE"},        {0x3A, 173, "CAPS LOCK"},   {0x45, 172, "NUM LOCK"},
    {0x46, 174, "SCROLL LOCK"}, {0x4A, 158, "NUM MINUS"},   {0x4E, 159, "NUM PLUS"},
    {0x53, 161, "NUM PERIOD"},  {0x9C, 160, "NUM ENTER"},   {0x9D, 131, "RIGHT CTRL"},
    {0xB5, 156, "NUM SLASH"},   {0xB7, 175, "PRINT SCRN"},  {0xB8, 133, "RIGHT ALT"},
    {0xC7, 152, "HOME"},        {0xC8, 136, "UP ARROW"},    {0xC9, 154, "PAGE UP"},
    {0xCB, 134, "LEFT ARROW"},  {0xCD, 135, "RIGHT ARROW"}, {0xCF, 153, "END"},
    {0xD0, 137, "DOWN ARROW"},  {0xD1, 155, "PAGE DOWN"},   {0xD2, 150, "INSERT"},
    {0xD3, 151, "DEL"},
};

// Characters typed with Shift on a US layout, besides the letters.
struct ShiftPair {
    uint8_t plain;
    uint8_t shifted;
};
// Read in both directions: BuildShiftTable goes from plain to shifted, and BuildCodeScanTable
// gives the shifted character the key of the plain one. The pair {49, 33} is 1 and the exclamation
// mark.
constexpr ShiftPair kShifted[] = {
    {39, 34}, {44, 60}, {45, 95}, {46, 62}, {47, 63}, {48, 41},  {49, 33},  {50, 64},
    {51, 35}, {52, 36}, {53, 37}, {54, 94}, {55, 38}, {56, 42},  {57, 40},  {59, 58},
    {61, 43}, {91, 123}, {92, 124}, {93, 125}, {96, 126},
};

// Names of codes that no device gives.
struct CodeName {
    // Wider than KeyEntry's code because the mouse codes start at 256.
    uint16_t code;
    const char* name;
};
// A shifted character bears the name of the key that types it, so 33 is called "1" just as 49 is.
constexpr CodeName kExtraNames[] = {
    {0, "NULL"},           {33, "1"},           {34, "APOSTROPHE"}, {35, "3"},
    {36, "4"},             {37, "5"},           {38, "7"},          {40, "9"},
    {41, "0"},             {42, "8"},           {43, "EQUALS"},     {58, "SEMICOLON"},
    {60, "COMMA"},         {62, "PERIOD"},      {63, "SLASH"},      {64, "2"},
    {94, "6"},             {95, "UNDERSCORE"},  {123, "LEFT BRKT"}, {124, "BACKSLASH"},
    {125, "RIGHT BRKT"},   {126, "GRAVE"},      {127, "DELETE"},    {176, "PAUSE"},
    {256, "MOUSE LEFT"},   {257, "MOUSE RIGHT"}, {258, "MOUSE MIDLE"}, {259, "MOUSE BUTN4"},
};

constexpr int kAcquireRetries = 50;

// What a Create that stops early leaves unread, as its line says it.
constexpr const char* kNothingRead = "input devices not set up: no key, button or mouse motion is read";
constexpr const char* kJoystickUnread = "joystick not set up: it is not read";

bool Failed(const platform::Result& result) { return !result.ok; }

// A device that was never made: the code the acquire operations give for it.
platform::Result NoDevice() { return platform::InputResultOf(-1); }

// A failure that ends Create, with the line that tells the user what goes
// unread; the device's reason, or its code when it gives none.
platform::Result Unread(platform::Result result, const char* what) {
    result.what = what;
    if (result.reason.empty()) {
        // The text needs 16 bytes at most: 7 for "code 0x", 8 digits and the terminator.
        char code[24];
        std::snprintf(code, sizeof code, "code 0x%08X", static_cast<unsigned>(result.code));
        result.reason = code;
    }
    return result;
}

// Sums that must not overflow: the cursor before its clamp and the running
// totals, which wrap like the 32-bit counters they are.
int32_t AddClamped(int32_t a, int32_t b) {
    // Adding in 64 bits keeps the sum exact, so the comparisons below see the true value.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(sum);
}
int32_t AddWrapping(int32_t a, int32_t b) {
    // Unsigned addition is defined to wrap, while signed overflow is not. INT32_MAX plus 1 comes
    // out as INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Toward zero, kept inside the 32-bit range.
int32_t Truncate(double value) {
    // Written as a negated comparison so that NaN also ends here. Both range checks must come
    // before the cast, which is undefined for values that do not fit.
    if (!(value > static_cast<double>(INT32_MIN))) return INT32_MIN;
    if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// The cursor rule: at or past the maximum it sits one inside, at or below the
// minimum it sits on it.
void Clamp(const InputManager::Bounds& bounds, int32_t* x, int32_t* y) {
    // The minimum is applied last, so it wins when the range is empty. With bounds 0 to 640, 640
    // becomes 639 and -5 becomes 0; with both bounds at 5, 5 first becomes 4 and then 5 again.
    if (*x >= bounds.maxX) *x = bounds.maxX - 1;
    if (*y >= bounds.maxY) *y = bounds.maxY - 1;
    if (*x <= bounds.minX) *x = bounds.minX;
    if (*y <= bounds.minY) *y = bounds.minY;
}

// Copies up to 11 characters and then ends the string, so a longer name is cut but the slot is
// still terminated.
void SetName(char (&slot)[12], const char* name) {
    size_t i = 0;
    for (; i + 1 < sizeof slot && name[i]; ++i) slot[i] = name[i];
    slot[i] = '\0';
}

}  // namespace

// The widest bounds leave both positions practically free until narrower ones are set.
InputManager::InputManager()
    : mouseBounds{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
      joystickBounds{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX} {}

InputManager::~InputManager() {
    // Create sets systemOpen once Open has succeeded, so without it there is nothing to release or
    // close. The device layer itself is not deleted here; it belongs to the caller and must
    // outlive this object.
    if (!systemOpen) return;
    if (keyboardCreated) {
        // Used instead of a bare Unacquire because it also clears the key states. Each device is
        // unacquired, then released, and the layer is closed after all of them.
        UnacquireKeyboard();
        devices->Release(InputDeviceKind::Keyboard);
        keyboardCreated = false;
    }
    if (mouseCreated) {
        mouseAcquired = 0;
        devices->Unacquire(InputDeviceKind::Mouse);
        devices->Release(InputDeviceKind::Mouse);
        mouseCreated = false;
    }
    if (joystickCreated) {
        joystickAcquired = 0;
        devices->Unacquire(InputDeviceKind::Joystick);
        devices->Release(InputDeviceKind::Joystick);
        joystickCreated = false;
    }
    devices->Close();
    systemOpen = false;
}

// A mouse or keyboard that cannot be created is passed over and setup goes on, whereas a joystick
// error other than "not found" is reported. An early return leaves finished devices in place with
// their created flags set, and the destructor releases them.
platform::Result InputManager::Create(platform::InputDevices* deviceLayer) {
    devices = deviceLayer;
    if (!devices) return Unread(platform::InputResultOf(platform::kInputFail, "no device layer"), kNothingRead);
    platform::Result result = devices->Open();
    if (Failed(result)) return Unread(std::move(result), kNothingRead);
    systemOpen = true;

    // Mouse. A mouse that another window holds (access denied) is tried
    // again at every poll; any other acquire failure ends here.
    if (!Failed(devices->CreateDevice(InputDeviceKind::Mouse))) {
        // Set before acquiring because Acquire refuses a device whose created flag is off, and so
        // that the destructor releases it if Create stops here.
        mouseCreated = true;
        result = AcquireMouse();
        if (Failed(result) && result.code != platform::kInputAccessDenied)
            return Unread(std::move(result), kNothingRead);
        // Gives the cursor its starting point; from then on Update moves it by relative motion.
        devices->PointerPosition(&cursorX, &cursorY);
    }

    // Keyboard, then the code tables (they stay empty without a keyboard).
    if (!Failed(devices->CreateDevice(InputDeviceKind::Keyboard))) {
        keyboardCreated = true;
        result = AcquireKeyboard();
        if (Failed(result) && result.code != platform::kInputAccessDenied)
            return Unread(std::move(result), "keyboard not set up: no key or joystick button is read");
        // This has to be first, since BuildCodeScanTable inverts the table it fills.
        BuildScanCodeTable();
        BuildCodeScanTable();
        BuildShiftTable();
        BuildKeyNames();
    }

    // The first attached joystick, if any.
    result = devices->CreateDevice(InputDeviceKind::Joystick);
    // Having no joystick is a normal outcome, so Create reports success.
    if (result.code == platform::kInputDeviceNotFound) return platform::Result();
    if (Failed(result)) return Unread(std::move(result), kJoystickUnread);
    joystickCreated = true;
    for (int axis = 0; axis < 2; ++axis) {
        result = devices->SetJoystickRange(axis, -1000, 1000);
        if (Failed(result)) return Unread(std::move(result), kJoystickUnread);
    }
    for (int axis = 0; axis < 2; ++axis) {
        result = devices->SetJoystickDeadZone(axis, 1000);
        if (Failed(result)) return Unread(std::move(result), kJoystickUnread);
    }
    result = AcquireJoystick();
    // A joystick held elsewhere does not fail Create, but Acquire has cleared its flag, so Update
    // skips it until AcquireJoystick succeeds.
    if (Failed(result) && result.code != platform::kInputAccessDenied)
        return Unread(std::move(result), kJoystickUnread);
    joystickSubtype = devices->JoystickSubtype();
    return platform::Result();
}

// Takes two opposite corners in either order. The maximum is exclusive: corners (0, 0) and (640,
// 480) allow x from 0 to 639. The cursor itself moves inside at the next mouse reading, not here.
void InputManager::SetMouseBounds(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    mouseBounds.minX = x1 < x2 ? x1 : x2;
    mouseBounds.maxX = x1 < x2 ? x2 : x1;
    mouseBounds.minY = y1 < y2 ? y1 : y2;
    mouseBounds.maxY = y1 < y2 ? y2 : y1;
}

// Reads the devices in a fixed order and stops at the first failure, so those after it are not
// read in that poll. The result returned is that of the failed read, even if the device was
// acquired again at once.
platform::Result InputManager::Update() {
    if (!systemOpen) return platform::Result();

    // Keyboard: read at every poll. Without a keyboard there are no keys.
    if (keyboardCreated) {
        // Depends on keyboardCreated and not on keyboardAcquired, so a lost keyboard is read again
        // at each poll; the failed read is what leads to the next attempt to acquire it.
        platform::Result result = devices->ReadKeyboard(keyboard);
        if (Failed(result)) {
            AcquireKeyboard();
            return result;
        }
        // Bit 0x80 marks a key that is down. Keys that are up must be passed on too, because
        // SetKeyState needs a call in each poll to move a state along.
        for (int scan = 0; scan < 256; ++scan) {
            if (scanCodeTable[scan] != 0)
                SetKeyState(static_cast<uint16_t>(scanCodeTable[scan]), (keyboard[scan] & 0x80) ? 1 : 0);
        }
    }

    if (mouseAcquired) {
        platform::Outcome<platform::MouseReading> read = devices->ReadMouse();
        if (Failed(read.result)) {
            // If access is denied the flag stays set and the next poll tries again; another
            // failure clears it, and the mouse is then skipped.
            AcquireMouse();
            return std::move(read.result);
        }
        const platform::MouseReading& reading = read.value;
        int32_t motion[2] = {reading.x, reading.y};
        for (int32_t& m : motion) {
            // Acceleration, then scaling; each step truncates toward zero.
            const int64_t size = m < 0 ? -static_cast<int64_t>(m) : m;
            // The high threshold is tested first so that one factor at most applies. With
            // thresholds 4 and 10, lowFactor 1.5 and mouseScale 0.5, a motion of -5 becomes -7.5,
            // cut to -7, and then -3.5, cut to -3.
            if (size > highThreshold) m = Truncate(m * highFactor);
            else if (size > lowThreshold) m = Truncate(m * lowFactor);
            m = Truncate(static_cast<float>(m) * mouseScale);
        }
        // The totals take the motion before any clamping, so they keep counting while the cursor
        // rests against an edge. They are updated ahead of the buttons, so a click's stamp
        // includes this poll's motion; keys were handled earlier and are stamped with the totals
        // from before it.
        mouseTotalX = AddWrapping(mouseTotalX, motion[0]);
        mouseTotalY = AddWrapping(mouseTotalY, motion[1]);
        cursorX = AddClamped(cursorX, motion[0]);
        cursorY = AddClamped(cursorY, motion[1]);
        mouseLastX = motion[0];
        mouseLastY = motion[1];
        Clamp(mouseBounds, &cursorX, &cursorY);

        // The three buttons take consecutive codes from kMouseLeft on.
        for (int button = 0; button < 3; ++button)
            SetKeyState(static_cast<uint16_t>(kMouseLeft + button), (reading.buttons[button] & 0x80) ? 1 : 0);

        // up and down describe this poll, but a count keeps its old value until the wheel next
        // turns that way, so test the flag before using it. One notch is 120: z = 240 gives
        // upCount 2, while z = 60 sets up with a count of 0.
        if (reading.z > 0) {
            wheel.up = 1;
            wheel.down = 0;
            wheel.upCount = static_cast<uint8_t>(reading.z / 120);
        } else if (reading.z < 0) {
            wheel.down = 1;
            wheel.up = 0;
            wheel.downCount = static_cast<uint8_t>(-(reading.z / 120));
        } else {
            wheel.up = 0;
            wheel.down = 0;
        }
    }

    if (joystickAcquired) {
        platform::Outcome<platform::JoystickReading> read = devices->ReadJoystick();
        if (Failed(read.result)) {
            AcquireJoystick();
            return std::move(read.result);
        }
        const platform::JoystickReading& reading = read.value;
        // The stick's deflection acts as a speed: it is added at each poll, so a stick held over
        // keeps moving the position. At joystickScale 0.25 a full deflection of 1000 adds 250 per
        // poll.
        const int32_t dx = Truncate(static_cast<float>(reading.x) * joystickScale);
        const int32_t dy = Truncate(static_cast<float>(reading.y) * joystickScale);
        joystickX = AddClamped(joystickX, dx);
        joystickY = AddClamped(joystickY, dy);
        joystickTotalX = AddWrapping(joystickTotalX, dx);
        joystickTotalY = AddWrapping(joystickTotalY, dy);
        joystickLastX = dx;
        joystickLastY = dy;
        Clamp(joystickBounds, &joystickX, &joystickY);
        for (int button = 0; button < 10; ++button)
            SetKeyState(static_cast<uint16_t>(kJoystickButton0 + button), (reading.buttons[button] & 0x80) ? 1 : 0);
    }
    return platform::Result();
}

uint16_t InputManager::KeyState(uint16_t code) const { return code < kCodeCount ? keyStates[code] : 0; }

void InputManager::MousePosition(int32_t* x, int32_t* y) const {
    *x = cursorX;
    *y = cursorY;
}

// Call once per poll for each code, because the state advances with every call. Up, down, down,
// up, up gives idle, pressed, held, released, idle, so pressed and released each last a single
// poll. A key that goes down right after its release counts as a new press.
void InputManager::SetKeyState(uint16_t code, int down) {
    if (code >= kCodeCount) return;
    uint8_t& state = keyStates[code];
    if (down) {
        if (state == KeyIdle || state == KeyReleased) {
            state = KeyPressed;
            // Stamped on the press alone, so while the key is held the stamp still tells when and
            // at which mouse totals it went down.
            stamps[code].time = devices ? devices->Milliseconds() : 0;
            stamps[code].x = mouseTotalX;
            stamps[code].y = mouseTotalY;
        } else {
            state = KeyHeld;
        }
    } else {
        state = (state == KeyPressed || state == KeyHeld) ? KeyReleased : KeyIdle;
    }
}

// Covers all codes, so mouse and joystick buttons are reset along with the keys. The cursor, the
// joystick position and the motion totals are left alone.
void InputManager::ClearKeyStates() {
    std::memset(keyStates, 0, sizeof keyStates);
    std::memset(keyboard, 0, sizeof keyboard);
    wheel = WheelRecord{};
    std::memset(stamps, 0, sizeof stamps);
}

platform::Result InputManager::UnacquireKeyboard() {
    // Done before the check below, so the states are cleared even when there is no keyboard.
    ClearKeyStates();
    keyboardAcquired = 0;
    if (!keyboardCreated) return NoDevice();
    return devices->Unacquire(InputDeviceKind::Keyboard);
}

// Shared by the three device wrappers. The flag is raised first and taken down again on failure,
// so that it tells Update whether to go on reading a mouse or joystick.
platform::Result InputManager::Acquire(InputDeviceKind kind, bool created, int32_t* flag) {
    if (!created) return NoDevice();
    *flag = 1;
    // Back to back, without waiting: 51 attempts at most.
    platform::Result result = devices->Acquire(kind);
    for (int retry = 0; retry < kAcquireRetries && Failed(result); ++retry) result = devices->Acquire(kind);
    if (Failed(result)) {
        // A mouse held by another window keeps its flag and is tried again.
        if (kind != InputDeviceKind::Mouse || result.code != platform::kInputAccessDenied) *flag = 0;
        return result;
    }
    // States from before the loss may be out of date, as releases in between went unseen.
    if (kind == InputDeviceKind::Keyboard) ClearKeyStates();
    return result;
}

platform::Result InputManager::AcquireKeyboard() {
    return Acquire(InputDeviceKind::Keyboard, keyboardCreated, &keyboardAcquired);
}
platform::Result InputManager::AcquireMouse() { return Acquire(InputDeviceKind::Mouse, mouseCreated, &mouseAcquired); }
platform::Result InputManager::AcquireJoystick() {
    return Acquire(InputDeviceKind::Joystick, joystickCreated, &joystickAcquired);
}

void InputManager::BuildScanCodeTable() {
    std::memset(scanCodeTable, 0, sizeof scanCodeTable);
    for (int letter = 0; letter < 26; ++letter) scanCodeTable[platform::kLetterScanCodes[letter]] = 'a' + letter;
    // Digits 1 to 9 have scan codes 0x02 to 0x0A; 0 comes after 9 on the keyboard, hence its own
    // line.
    for (int digit = 1; digit <= 9; ++digit) scanCodeTable[0x01 + digit] = '0' + digit;
    scanCodeTable[0x0B] = '0';
    for (const KeyEntry& key : kKeys) scanCodeTable[key.scan] = key.code;
}

void InputManager::BuildCodeScanTable() {
    std::memset(codeScanTable, 0, sizeof codeScanTable);
    for (int scan = 0; scan < 256; ++scan) {
        if (scanCodeTable[scan] != 0) codeScanTable[scanCodeTable[scan]] = scan;
    }
    // Clears just this direction; the key still reports code 175 through scanCodeTable.
    codeScanTable[175] = 0;  // Print Screen has no scan code to give
    // Upper-case letters and shifted characters: the key that types them.
    for (int letter = 0; letter < 26; ++letter) codeScanTable['A' + letter] = platform::kLetterScanCodes[letter];
    // Needs the loop over scanCodeTable to have run, as it reads the plain character's entry: 49
    // has scan code 0x02, so 33 gets 0x02 as well. The assignments below replace what this loop
    // gave 58, 64 and 95, so they must stay after it.
    for (const ShiftPair& pair : kShifted) codeScanTable[pair.shifted] = codeScanTable[pair.plain];
    // Three characters have keys of their own on Japanese keyboards.
    codeScanTable[58] = 0x92;  // colon
    codeScanTable[64] = 0x91;  // at sign
    codeScanTable[95] = 0x93;  // underline
    // Code 127 gets the scan code of the DEL key, whose own code is 151.
    codeScanTable[127] = 0xD3;
}

void InputManager::BuildShiftTable() {
    // A code left at 0 has no shifted form.
    std::memset(shiftTable, 0, sizeof shiftTable);
    for (int letter = 0; letter < 26; ++letter) shiftTable['a' + letter] = static_cast<uint8_t>('A' + letter);
    for (const ShiftPair& pair : kShifted) shiftTable[pair.plain] = pair.shifted;
}

void InputManager::BuildKeyNames() {
    std::memset(keyNames, 0, sizeof keyNames);
    // The second element stays 0 and ends the one-letter string. Both cases of a letter get the
    // upper-case name.
    char name[2] = {0, 0};
    for (int letter = 0; letter < 26; ++letter) {
        name[0] = static_cast<char>('A' + letter);
        SetName(keyNames['a' + letter], name);
        SetName(keyNames['A' + letter], name);
    }
    for (int digit = 0; digit <= 9; ++digit) {
        name[0] = static_cast<char>('0' + digit);
        SetName(keyNames['0' + digit], name);
    }
    for (const KeyEntry& key : kKeys) SetName(keyNames[key.code], key.name);
    for (const CodeName& extra : kExtraNames) SetName(keyNames[extra.code], extra.name);
    char joystick[12] = "JOY BUTN 0";
    for (int button = 0; button < 10; ++button) {
        // Index 9 is the digit in "JOY BUTN 0"; ten buttons fit in that one place.
        joystick[9] = static_cast<char>('0' + button);
        SetName(keyNames[kJoystickButton0 + button], joystick);
    }
}

// The pointer leads into this object's own table, so it must not be used after the manager is
// gone. A code outside the table gives an empty string and not null.
const char* InputManager::KeyName(uint16_t code) const { return code < kCodeCount ? keyNames[code] : ""; }
