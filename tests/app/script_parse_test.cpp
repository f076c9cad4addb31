// Parsing scripts: every command with its arguments, and one table of the errors a script can hold,
// each reported with the file, the line and the reason before anything runs.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/script.h"

namespace {

using app::EScriptCommand;
using app::ETraceField;
using app::Script;
using app::ScriptError;

TEST(ScriptParse, ReadsEveryCommandWithItsArguments) {
  const std::string text =
      "# a full session\r\n"
      "\n"
      "   wait 0.5   # settle\r\n"
      "frames 12\n"
      "press 100.5 +200\n"
      "press-ui \"Begin Panel/Start Btn\"\n"
      "press-object Rolls/Collar\n"
      "wait-until view_closed table=BeginPanel destroyed=true timeout 2.5\n"
      "wait-until log message=\"level \\\"1\\\" done\"\n"
      "screenshot shots/end.png\n"
      "hide\n"
      "show\n"
      "quit";
  const app::ScriptParse parsed = app::ParseScript(text, "full.txt");
  ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << std::get<ScriptError>(parsed).Message();
  const Script& script = std::get<Script>(parsed);
  EXPECT_EQ(script.file, "full.txt");
  ASSERT_EQ(script.commands.size(), 11u);
  const auto& c = script.commands;

  EXPECT_EQ(c[0].kind, EScriptCommand::Wait);
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[0].text, "wait 0.5");
  EXPECT_DOUBLE_EQ(c[0].seconds, 0.5);
  EXPECT_EQ(c[1].kind, EScriptCommand::Frames);
  EXPECT_EQ(c[1].frames, 12);
  EXPECT_EQ(c[2].kind, EScriptCommand::Press);
  EXPECT_FLOAT_EQ(c[2].point.x, 100.5f);
  EXPECT_FLOAT_EQ(c[2].point.y, 200.0f);
  EXPECT_EQ(c[3].kind, EScriptCommand::PressUi);
  EXPECT_EQ(c[3].argument, "Begin Panel/Start Btn");
  EXPECT_EQ(c[4].kind, EScriptCommand::PressObject);
  EXPECT_EQ(c[4].argument, "Rolls/Collar");

  EXPECT_EQ(c[5].kind, EScriptCommand::WaitUntil);
  EXPECT_EQ(c[5].event, "view_closed");
  ASSERT_EQ(c[5].fields.size(), 2u);
  EXPECT_EQ(c[5].fields[0].field, "table");
  EXPECT_EQ(c[5].fields[0].value, "BeginPanel");
  EXPECT_EQ(c[5].fields[0].type, ETraceField::Text);
  EXPECT_EQ(c[5].fields[1].field, "destroyed");
  EXPECT_EQ(c[5].fields[1].type, ETraceField::Bool);
  EXPECT_DOUBLE_EQ(c[5].seconds, 2.5);

  ASSERT_EQ(c[6].fields.size(), 1u);
  EXPECT_EQ(c[6].fields[0].value, "level \"1\" done");
  EXPECT_DOUBLE_EQ(c[6].seconds, app::kDefaultWaitUntilTimeout);

  EXPECT_EQ(c[7].kind, EScriptCommand::Screenshot);
  EXPECT_EQ(c[7].argument, "shots/end.png");
  EXPECT_EQ(c[8].kind, EScriptCommand::Hide);
  EXPECT_EQ(c[9].kind, EScriptCommand::Show);
  EXPECT_EQ(c[10].kind, EScriptCommand::Quit);
  EXPECT_EQ(c[10].line, 13);
}

TEST(ScriptParse, EmptyAndCommentOnlyScriptsHaveNoCommands) {
  for (const char* text : {"", "\n\n", "# only a comment\n   # and another\n"}) {
    const app::ScriptParse parsed = app::ParseScript(text, "empty.txt");
    ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << text;
    EXPECT_TRUE(std::get<Script>(parsed).commands.empty());
  }
}

struct ErrorCase {
  const char* text;
  int line;
  const char* reason;  // a part of the reason
};

void PrintTo(const ErrorCase& rCase, std::ostream* rOut) { *rOut << rCase.text; }

class ScriptParseErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptParseErrors, NameTheFileTheLineAndTheReason) {
  const app::ScriptParse parsed = app::ParseScript(GetParam().text, "level.txt");
  ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
  const ScriptError& error = std::get<ScriptError>(parsed);
  EXPECT_EQ(error.line, GetParam().line);
  EXPECT_NE(error.reason.find(GetParam().reason), std::string::npos) << error.reason;
  const std::string prefix = "level.txt:" + std::to_string(GetParam().line) + ": ";
  EXPECT_EQ(error.Message().rfind(prefix, 0), 0u) << error.Message();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptParseErrors,
    ::testing::Values(
        ErrorCase{"jump 3", 1, "unknown command 'jump'"}, ErrorCase{"Wait 1", 1, "unknown command 'Wait'"},
        ErrorCase{"wait abc", 1, "'abc' is not a number of seconds"},
        ErrorCase{"wait", 1, "wait takes 1 argument, got 0"}, ErrorCase{"wait 1 2", 1, "wait takes 1 argument, got 2"},
        ErrorCase{"wait -1", 1, "'-1' is not a number of seconds"}, ErrorCase{"wait nan", 1, "'nan' is not a number"},
        ErrorCase{"wait inf", 1, "'inf' is not a number"}, ErrorCase{"wait 1s", 1, "'1s' is not a number"},
        ErrorCase{"frames 1.5", 1, "'1.5' is not a whole number of frames"},
        ErrorCase{"frames -3", 1, "'-3' is not a whole number of frames"},
        ErrorCase{"frames 99999999999", 1, "'99999999999' is not a whole number of frames"},
        ErrorCase{"press 10", 1, "press takes 2 arguments, got 1"},
        ErrorCase{"press 10 y", 1, "Y 'y' is not a screen pixel coordinate"},
        ErrorCase{"press -1 10", 1, "X '-1' is not a screen pixel coordinate"},
        ErrorCase{"press-ui", 1, "press-ui takes 1 argument, got 0"},
        ErrorCase{"press-ui Begin Panel", 1, "quote a PATH that holds spaces"},
        ErrorCase{"press-ui \"\"", 1, "the PATH is empty"},
        ErrorCase{"press-object", 1, "press-object takes 1 argument"},
        ErrorCase{"screenshot", 1, "screenshot takes 1 argument"},
        ErrorCase{"wait-until", 1, "wait-until needs an EVENT"},
        ErrorCase{"wait-until explosion", 1, "'explosion' is not a trace event (one of: scene_loaded,"},
        ErrorCase{"wait-until view_opened tabel=X", 1, "view_opened has no field 'tabel' (fields: table)"},
        ErrorCase{"wait-until view_opened table", 1, "'table' is not FIELD=VALUE"},
        ErrorCase{"wait-until view_opened table=", 1, "table= has no value"},
        ErrorCase{"wait-until view_opened table=A table=B", 1, "field 'table' is given twice"},
        ErrorCase{"wait-until view_closed destroyed=yes", 1, "destroyed is true or false, got 'yes'"},
        ErrorCase{"wait-until prefs value=many", 1, "value is a number, got 'many'"},
        ErrorCase{"wait-until view_opened timeout", 1, "'timeout' must be followed by SECONDS"},
        ErrorCase{"wait-until view_opened timeout 0", 1, "timeout '0' is not a number of seconds above 0"},
        ErrorCase{"wait-until view_opened timeout 5 table=X", 1,
                  "'timeout' must be followed by SECONDS and end the line"},
        ErrorCase{"hide now", 1, "hide takes no arguments, got 1"}, ErrorCase{"quit 0", 1, "quit takes no arguments"},
        ErrorCase{"press-ui \"Begin Panel", 1, "the quote opened at column 10 is not closed"},
        // Errors name the line they are on, counting blank and comment lines.
        ErrorCase{"# warm up\n\nframes 10\nwait abc\nframes 1", 4, "'abc' is not a number"},
        ErrorCase{"frames 1\r\nframes 2\r\nbogus\r\n", 3, "unknown command 'bogus'"}));

TEST(ScriptLoad, AMissingFileIsNamedWithTheReason) {
  const app::ScriptParse parsed = app::LoadScript("/nonexistent/folder/run.txt");
  ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
  EXPECT_EQ(std::get<ScriptError>(parsed).Message(),
            "/nonexistent/folder/run.txt: cannot read the script: No such file or directory");
}

}  // namespace
