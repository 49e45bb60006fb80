/*
 * Feeds argument lists to ParseOptions and checks both halves of its result: the error, empty when
 * the list is accepted, and the options read from it. Accepted lists are checked by their fields,
 * refused ones by a fragment of the message, so the wording around the fragment may change. Two
 * derived answers are covered as well: whether the run steps by fixed frames and whether the
 * render scale adapts. Each list is parsed by its own call, and the tests share no state.
 */
#include <gtest/gtest.h>

#include "app/Options.h"

using App::ParseOptions;

// The options come in one list, so this also shows that they are accepted together: --headless
// beside --window and --fullscreen, and --record beside --script.
TEST(Options, ReadsEveryDesktopOption) {
  const auto result = ParseOptions(
      {"--save-dir", "/tmp/s",  "--assets",   "a",        "--window", "360x640",         "--fullscreen",
       "--seed",     "7",       "--headless", "--frames", "600",      "--screenshot",    "shot.png",
       "--script",   "in.json", "--record",   "run.rec",  "--scene",  "scenes/showcase", "--frame-time",
       "0.02",       "--font",  "f.ttf",      "--lang",   "pt-BR"});
  ASSERT_EQ(result.error, "");
  const App::Options& o = result.options;
  EXPECT_EQ(o.saveDir, "/tmp/s");
  EXPECT_EQ(o.assetsDir, "a");
  EXPECT_EQ(o.windowWidth, 360);
  EXPECT_EQ(o.windowHeight, 640);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 600);
  EXPECT_EQ(o.screenshot, "shot.png");
  EXPECT_EQ(o.script, "in.json");
  EXPECT_EQ(o.record, "run.rec");
  EXPECT_EQ(o.scene, "scenes/showcase");
  EXPECT_FLOAT_EQ(o.frameTime, 0.02f);
  EXPECT_EQ(o.font, "f.ttf");
  EXPECT_EQ(o.lang, "pt-BR");
}

TEST(Options, DefaultsArePortraitWindowedRun) {
  const auto result = ParseOptions({});
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.options.windowWidth, 540);
  EXPECT_EQ(result.options.windowHeight, 960);
  EXPECT_FALSE(result.options.headless);
  EXPECT_EQ(result.options.frames, -1);
}

TEST(Options, RejectsWhatItCannotUnderstand) {
  struct Case {
    std::vector<std::string> arguments;
    const char* errorFragment;
  };
  // Values have to be read whole: 12abc starts with a number but is refused. 10x10 has the right
  // form and still fails, by its size. An empty value for --lang and no value at all get different
  // messages.
  for (const Case& c :
       {Case{{"--bogus"}, "unknown option '--bogus'"}, Case{{"--window", "big"}, "--window"},
        Case{{"--window", "10x10"}, "--window"}, Case{{"--frames", "-3"}, "--frames"},
        Case{{"--frames"}, "needs a value"}, Case{{"--seed", "12abc"}, "--seed"},
        Case{{"--frame-time", "0"}, "--frame-time"}, Case{{"--lang", ""}, "--lang needs"},
        Case{{"--lang"}, "needs a value"}, Case{{"--record", "a", "--replay", "b"}, "cannot be combined"}}) {
    const auto result = ParseOptions(c.arguments);
    EXPECT_NE(result.error.find(c.errorFragment), std::string::npos) << result.error;
  }
}

TEST(Options, ReadsTheBotAndLevelToolOptions) {
  auto result = ParseOptions({"--bot", "--bot-skill", "careless", "--level", "12", "--watch", "--headless"});
  ASSERT_EQ(result.error, "");
  EXPECT_TRUE(result.options.bot);
  EXPECT_EQ(result.options.botSkill.name, "careless");
  EXPECT_EQ(result.options.level, 12);
  EXPECT_TRUE(result.options.watch);

  // result is replaced whole, so nothing from the list before remains and an option not given is
  // back at its default; that is why jobs can be checked as 0 below.
  result = ParseOptions({"--report", "out.csv", "--levels", "3-17", "--seeds", "5"});
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.options.report, "out.csv");
  EXPECT_EQ(result.options.levelsFrom, 3);
  EXPECT_EQ(result.options.levelsTo, 17);
  EXPECT_EQ(result.options.seeds, 5);

  EXPECT_EQ(result.options.jobs, 0) << "one process per core unless told";

  result = ParseOptions({"--report", "out.json", "--levels", "7", "--jobs", "3"});
  ASSERT_EQ(result.error, "");
  // A single number is a range of one level: 7 sets both ends.
  EXPECT_EQ(result.options.levelsFrom, 7);
  EXPECT_EQ(result.options.levelsTo, 7);
  EXPECT_EQ(result.options.jobs, 3);

  // The highest level a report may name, whole.
  result = ParseOptions({"--report", "out.json", "--levels", std::to_string(App::kMaxReportLevel)});
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.options.levelsTo, App::kMaxReportLevel);

  result = ParseOptions({"--report", "out.json", "--game-speed", "70"});
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.options.gameSpeed, 70);
  EXPECT_EQ(ParseOptions({}).options.gameSpeed, 0) << "the saved option";
}

// Some rows add a second option so that the intended rule is the one that refuses them: sloppy
// comes with --bot, or the missing --bot could be reported instead, while careful comes alone and
// has to fail for that.
TEST(Options, RejectsBotAndLevelToolMistakes) {
  struct Case {
    std::vector<std::string> arguments;
    const char* errorFragment;
  };
  // 2147483647 is the largest 32-bit int and 2147483648 does not fit one, so the first has to be
  // stopped by a limit and the second must not wrap round to another number. --jobs 0 is refused
  // although 0 is the field's default: one process per core is asked for by leaving the option
  // out.
  const Case cases[] = {
      {{"--level", "0"}, "--level expects"},
      {{"--level", "two"}, "--level expects"},
      {{"--game-speed", "50"}, "--game-speed expects 100, 85 or 70"},
      {{"--game-speed", "fast"}, "--game-speed expects"},
      {{"--bot-skill", "sloppy", "--bot"}, "--bot-skill expects"},
      {{"--bot-skill", "careful"}, "--bot-skill needs --bot or --report"},
      {{"--levels", "1-5"}, "--levels needs --report"},
      {{"--report", "r.json", "--levels", "5-1"}, "--levels expects"},
      {{"--report", "r.json", "--levels", "0-3"}, "--levels expects"},
      // A level range that reaches the int's end would count past it and play on forever.
      {{"--report", "r.json", "--levels", "2147483647"}, "--levels expects"},
      {{"--report", "r.json", "--levels", "1-2147483647"}, "--levels expects"},
      {{"--report", "r.json", "--levels", "2147483648"}, "--levels expects"},
      {{"--report", "r.json", "--levels", "1-100001"}, "--levels expects"},
      {{"--report", "r.json", "--seeds", "-1"}, "--seeds expects"},
      {{"--report", "r.json", "--jobs", "0"}, "--jobs expects"},
      {{"--report", "r.json", "--jobs", "257"}, "--jobs expects"},
      {{"--report", "r.json", "--jobs", "many"}, "--jobs expects"},
      {{"--jobs", "4"}, "--jobs needs --report"},
      {{"--seeds", "4"}, "--seeds needs --report"},
      {{"--report", "r.json", "--level", "3"}, "not --level"},
      {{"--report", "r.json", "--watch"}, "cannot be combined"},
      {{"--report", "r.json", "--frames", "10"}, "--frames"},
      {{"--report", "r.json", "--record", "x"}, "do not apply"},
      {{"--report", "r.json", "--bot-skill", "careless"}, "does not apply"},
      {{"--bot", "--replay", "x"}, "--bot and --replay"},
      {{"--bot", "--script", "x"}, "--bot and --script"},
      {{"--watch", "--replay", "x"}, "--watch and --replay"},
      {{"--report"}, "needs a value"},
  };
  for (const Case& c : cases) {
    const auto result = ParseOptions(c.arguments);
    // An empty error does not contain the fragment either, so a list accepted by mistake fails
    // here.
    EXPECT_NE(result.error.find(c.errorFragment), std::string::npos)
        << testing::PrintToString(c.arguments) << " -> " << result.error;
  }
}

TEST(Options, AWindowStepsByFixedFramesWhenAFrameTimeScriptOrScreenshotIsGiven) {
  struct Case {
    std::vector<std::string> arguments;
    bool fixed;
  };
  // A frame count alone does not turn fixed steps on, and neither does a window size.
  for (const Case& c :
       {Case{{}, false}, Case{{"--window", "360x640", "--frames", "10"}, false},
        Case{{"--frame-time", "0.02"}, true}, Case{{"--script", "s.json"}, true},
        Case{{"--screenshot", "a.png"}, true}, Case{{"--bot", "--screenshot", "a.png"}, true}}) {
    const auto result = ParseOptions(c.arguments);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.options.fixedFrameTime, c.fixed) << testing::PrintToString(c.arguments);
  }
}

// Only a player's window follows the frame times with its render scale: a run that must draw
// the same picture every time keeps 1, unless --render-scale says otherwise.
TEST(Options, TheRenderScaleAdaptsOnlyInAPlayersWindowUnlessTold) {
  struct Case {
    std::vector<std::string> arguments;
    bool adapts;
    // Empty when no number was given, and also after auto. Whether the scale then adapts depends
    // on the rest: --script alone holds it, --script with auto does not.
    std::optional<float> held;
  };
  // When --render-scale comes twice the last one counts: 0.8 then auto clears the held number,
  // auto then 0.8 stops the adapting.
  for (const Case& c : {
           Case{{}, true, {}},
           Case{{"--window", "1080x1920", "--fullscreen"}, true, {}},
           Case{{"--frame-time", "0.02"}, false, {}},
           Case{{"--script", "s.json"}, false, {}},
           Case{{"--screenshot", "a.png"}, false, {}},
           Case{{"--bot"}, false, {}},
           Case{{"--level", "12"}, false, {}},
           Case{{"--replay", "r.rec"}, false, {}},
           Case{{"--render-scale", "0.75"}, false, 0.75f},
           Case{{"--render-scale", "1"}, false, 1.0f},
           Case{{"--render-scale", "0.9", "--frames", "10"}, false, 0.9f},
           Case{{"--render-scale", "auto", "--script", "s.json"}, true, {}},
           Case{{"--render-scale", "0.8", "--render-scale", "auto"}, true, {}},
           Case{{"--render-scale", "auto", "--render-scale", "0.8"}, false, 0.8f},
       }) {
    const auto result = ParseOptions(c.arguments);
    ASSERT_EQ(result.error, "") << testing::PrintToString(c.arguments);
    EXPECT_EQ(result.options.AdaptsRenderScale(), c.adapts) << testing::PrintToString(c.arguments);
    // Compared exactly, with no float tolerance, so the text 0.9 has to parse to the same float as
    // the literal 0.9f.
    EXPECT_EQ(result.options.renderScale, c.held) << testing::PrintToString(c.arguments);
  }
}

TEST(Options, RejectsARenderScaleItCannotDraw) {
  // The test above accepts 0.75 and 1, so the bounds belong to the range. nan needs a check that
  // asks for a value inside it: ordered comparisons with nan are false, so a check for below 0.75
  // or above 1 would let it through. The word auto is matched with its case.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--render-scale", "0.5"},
           {"--render-scale", "1.25"},
           {"--render-scale", "0"},
           {"--render-scale", "nan"},
           {"--render-scale", "0.8x"},
           {"--render-scale", "Auto"},
           {"--render-scale", ""},
       }) {
    const auto result = ParseOptions(arguments);
    EXPECT_NE(result.error.find("--render-scale expects auto or a scale from 0.75 to 1"), std::string::npos)
        << testing::PrintToString(arguments) << " -> " << result.error;
  }
  // With no value after it the option gets the general message, unlike the empty value above.
  EXPECT_NE(ParseOptions({"--render-scale"}).error.find("needs a value"), std::string::npos);
  // The values are valid here; it is the kind of run that is refused, for auto as much as for a
  // number.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--render-scale", "0.8", "--headless"},
           {"--render-scale", "auto", "--report", "out.json"},
       }) {
    const auto result = ParseOptions(arguments);
    EXPECT_NE(result.error.find("--render-scale needs a window"), std::string::npos)
        << testing::PrintToString(arguments) << " -> " << result.error;
  }
}
