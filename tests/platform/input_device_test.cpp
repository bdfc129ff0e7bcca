// The SDL keyboard (USB usage numbers) through the set-1 scan codes into the
// input manager's codes: every key of the code table must arrive.
#include <gtest/gtest.h>

#include "input/fake_input_devices.h"
#include "input/input_manager.h"

namespace {

TEST(SdlKeyMap, EveryTableKeyReachesItsCode) {
    FakeInputDevices devices;
    InputManager input;
    ASSERT_TRUE(input.Create(&devices).clean());
    auto codeOf = [&](int usage) { return input.scanCodeTable[platform::ScanCodeOfSdlScancode(usage)]; };

    for (int i = 0; i < 26; ++i) EXPECT_EQ(codeOf(4 + i), 'a' + i) << "letter " << char('A' + i);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(codeOf(30 + i), '1' + i);
    EXPECT_EQ(codeOf(39), '0');
    for (int i = 0; i < 12; ++i) EXPECT_EQ(codeOf(58 + i), 138 + i) << "F" << i + 1;

    // USB usage number -> code.
    const std::pair<int, int> keys[] = {
        {40, 13},   {41, 27},   {42, 8},    {43, 9},    {44, 32},   {45, 45},   {46, 61},   {47, 91},
        {48, 93},   {49, 92},   {51, 59},   {52, 39},   {53, 96},   {54, 44},   {55, 46},   {56, 47},
        {57, 173},  {70, 175},  {71, 174},  {73, 150},  {74, 152},  {75, 154},  {76, 151},  {77, 153},
        {78, 155},  {79, 135},  {80, 134},  {81, 137},  {82, 136},  {83, 172},  {84, 156},  {85, 157},
        {86, 158},  {87, 159},  {88, 160},  {89, 163},  {90, 164},  {91, 165},  {92, 166},  {93, 167},
        {94, 168},  {95, 169},  {96, 170},  {97, 171},  {98, 162},  {99, 161},  {224, 130}, {225, 128},
        {226, 132}, {228, 131}, {229, 129}, {230, 133},
        // Windows keys and the application key: scan codes, but no code.
        {227, 0},   {231, 0},   {101, 0},
    };
    for (const auto& k : keys) EXPECT_EQ(codeOf(k.first), k.second) << "usage " << k.first;
    EXPECT_EQ(platform::ScanCodeOfSdlScancode(227), 0xDB);
    EXPECT_EQ(platform::ScanCodeOfSdlScancode(0), 0);
    EXPECT_EQ(platform::ScanCodeOfSdlScancode(511), 0);
}

}  // namespace
