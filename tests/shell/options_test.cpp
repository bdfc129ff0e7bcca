/*
 * Checks ParseOptions from argument list to filled Options or error text, without starting the
 * program. Each test hands a word list to a shared helper, which builds the argv-style array and
 * splits the result into a success flag and a message. Accepted input is judged by the option
 * fields, rejected input by the message alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/options.h"

namespace {

// Takes the list by value so it can add a word without touching the caller's copy; *error is
// overwritten on success too.
bool Parse(std::vector<const char*> args, Options* options, std::string* error) {
    // Slot 0 holds the program name, as in main's argv, so even an empty list gives a count of 1.
    args.insert(args.begin(), "zelvane");
    const platform::Result parsed = ParseOptions(static_cast<int>(args.size()), args.data(), options);
    *error = parsed.what;
    return parsed.ok;
}

}  // namespace

TEST(Options, NoneGiveThePlainShow) {
    Options options;
    std::string error;
    ASSERT_TRUE(Parse({}, &options, &error));
    EXPECT_FALSE(options.windowed);
    EXPECT_FALSE(options.hasStart);
    EXPECT_FALSE(options.hasTo);
    EXPECT_EQ(options.fixedFps, 0);
    EXPECT_TRUE(options.shots.empty());
    EXPECT_TRUE(options.framesDir.empty());
}

TEST(Options, ValuesAsSeparateWordsOrAfterEquals) {
    Options options;
    std::string error;
    // In --shot=2000=b=c.png the first two equals signs end the option name and the time; the
    // third belongs to the file name.
    ASSERT_TRUE(Parse({"--data", "/srv/show", "--windowed", "--no-dialogs", "--start=50000", "--to", "60000.5",
                       "--fixed-fps", "30", "--shot", "1000=a.png", "--shot=2000=b=c.png", "--frames", "out"},
                      &options, &error))
        << error;
    EXPECT_EQ(options.dataDir, "/srv/show");
    EXPECT_TRUE(options.windowed);
    EXPECT_TRUE(options.noDialogs);
    EXPECT_TRUE(options.hasStart);
    EXPECT_EQ(options.startMs, 50000.0f);
    // Exact comparison works because a float holds 60000.5 without rounding.
    EXPECT_EQ(options.toMs, 60000.5f);
    EXPECT_EQ(options.fixedFps, 30);
    // Stops the test here on a wrong count, since the lines below index both elements.
    ASSERT_EQ(options.shots.size(), 2u);
    EXPECT_EQ(options.shots[0].ms, 1000.0f);
    EXPECT_EQ(options.shots[0].file, "a.png");
    EXPECT_EQ(options.shots[1].file, "b=c.png");
    EXPECT_EQ(options.framesDir, "out");
}

TEST(Options, BadOptionsAndValuesAreOneLineErrors) {
    // Each inner list is one whole command line; the 5000 to 5000 row shows that an end equal to
    // the start is refused too.
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},          {"-x"},           {"positional"},        {"--start"},
        {"--start", "-5"},    {"--start", "1e"}, {"--to", "nan"},       {"--fixed-fps", "0"},
        {"--fixed-fps", "2.5"}, {"--fixed-fps", "100000"}, {"--shot", "1000"}, {"--shot", "=a.png"},
        {"--shot", "10="},    {"--data"},       {"--windowed=yes"},    {"--frames", ""},
        // A start at or past the show's end, and an end before the start, in every mode.
        {"--start", "143000"}, {"--from", "200000"}, {"--start", "2000", "--to", "1000"},
        {"--from", "5000", "--to", "5000", "--shot", "6000=a.png"},
    };
    for (const auto& args : bad) {
        // Fresh for each case, so values stored before a failure cannot leak into the next.
        Options options;
        std::string error;
        EXPECT_FALSE(Parse(args, &options, &error)) << args[0];
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}
