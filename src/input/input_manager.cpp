#include "input/input_manager.h"

InputManager::InputManager() = default;
InputManager::~InputManager() = default;
int32_t InputManager::Create(platform::InputDevices*) { return 0; }
void InputManager::SetMouseBounds(int32_t, int32_t, int32_t, int32_t) {}
int32_t InputManager::Update() { return 0; }
uint16_t InputManager::KeyState(uint16_t code) const { return code < 270 ? keyStates[code] : 0; }
void InputManager::MousePosition(int32_t* x, int32_t* y) const { *x = cursorX; *y = cursorY; }
