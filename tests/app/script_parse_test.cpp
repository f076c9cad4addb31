// Parsing scripts: every command with its arguments, and one table of the errors a script can hold,
// each reported with the file, the line and the reason before anything runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "app/script.h"
#include "engine/terminal_text.h"
#include "scratch_folder.h"

namespace {

using app::EScriptCommand;
using app::ETraceField;
using app::Script;
using app::ScriptError;

// Feeds script text and script files to the parser and checks the variant that comes back: either
// a Script with its commands in order, or a ScriptError with a line and a reason. ParseScript is
// tested on text in memory, first with valid commands, then with a table of errors, the numeric
// caps and control bytes. EscapeForTerminal is tested directly, as error messages must come out
// escaped by its rules. LoadScript is tested last, with files that it must refuse and one of
// exactly the permitted size. The tests look at the variant's type before they take a value out of
// it.
TEST(ScriptParse, ReadsEveryCommandWithItsArguments) {
  // Mixes both kinds of line ending, a comment line, a blank line, indentation and a last line
  // without a line end. Of the 13 lines, 11 hold a command.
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
  // The message after << is evaluated only if the check fails; on success std::get<ScriptError>
  // would throw.
  ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << std::get<ScriptError>(parsed).Message();
  const Script& script = std::get<Script>(parsed);
  EXPECT_EQ(script.file, "full.txt");
  ASSERT_EQ(script.commands.size(), 11u);
  const auto& c = script.commands;

  EXPECT_EQ(c[0].kind, EScriptCommand::Wait);
  // Lines are counted from 1 and include the comment and the blank line before this one.
  EXPECT_EQ(c[0].line, 3);
  // The stored text has lost its indentation, the trailing comment and the carriage return, so it
  // can be quoted in a message as it is.
  EXPECT_EQ(c[0].text, "wait 0.5");
  EXPECT_DOUBLE_EQ(c[0].seconds, 0.5);
  EXPECT_EQ(c[1].kind, EScriptCommand::Frames);
  EXPECT_EQ(c[1].frames, 12);
  EXPECT_EQ(c[2].kind, EScriptCommand::Press);
  EXPECT_FLOAT_EQ(c[2].point.x, 100.5f);
  // A leading plus sign is accepted in a coordinate.
  EXPECT_FLOAT_EQ(c[2].point.y, 200.0f);
  EXPECT_EQ(c[3].kind, EScriptCommand::PressUi);
  // The quotes are removed and the spaces between them stay part of one argument.
  EXPECT_EQ(c[3].argument, "Begin Panel/Start Btn");
  EXPECT_EQ(c[4].kind, EScriptCommand::PressObject);
  EXPECT_EQ(c[4].argument, "Rolls/Collar");

  EXPECT_EQ(c[5].kind, EScriptCommand::WaitUntil);
  EXPECT_EQ(c[5].event, "view_closed");
  // The timeout and its number are not counted as fields; they end up in seconds.
  ASSERT_EQ(c[5].fields.size(), 2u);
  EXPECT_EQ(c[5].fields[0].field, "table");
  EXPECT_EQ(c[5].fields[0].value, "BeginPanel");
  // The type belongs to the event's declared field and is not guessed from the value: "true" is a
  // Bool below because destroyed is declared so.
  EXPECT_EQ(c[5].fields[0].type, ETraceField::Text);
  EXPECT_EQ(c[5].fields[1].field, "destroyed");
  EXPECT_EQ(c[5].fields[1].type, ETraceField::Bool);
  EXPECT_DOUBLE_EQ(c[5].seconds, 2.5);

  ASSERT_EQ(c[6].fields.size(), 1u);
  // Inside quotes, \" stands for a plain quote character and does not end the value.
  EXPECT_EQ(c[6].fields[0].value, "level \"1\" done");
  // Without a timeout the command still has a limit, the default one.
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
    // An empty script is a valid result and not an error, so a caller can run it and simply have
    // nothing to do.
    EXPECT_TRUE(std::get<Script>(parsed).commands.empty());
  }
}

// A script with one fault, the line it must be reported on, and why.
struct ErrorCase {
  const char* text;
  int line;
  const char* reason;  // a part of the reason
};

// Shows the script text in place of a generic dump when a case fails.
void PrintTo(const ErrorCase& rCase, std::ostream* rOut) { *rOut << rCase.text; }

class ScriptParseErrors : public ::testing::TestWithParam<ErrorCase> {};

// Compares the reason by a part of it, so a case can leave out wording that is not its subject,
// but checks the start of the message exactly: the file, the line counted from 1, then the reason.
TEST_P(ScriptParseErrors, NameTheFileTheLineAndTheReason) {
  const app::ScriptParse parsed = app::ParseScript(GetParam().text, "level.txt");
  ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
  const ScriptError& error = std::get<ScriptError>(parsed);
  EXPECT_EQ(error.line, GetParam().line);
  EXPECT_NE(error.reason.find(GetParam().reason), std::string::npos) << error.reason;
  const std::string prefix = "level.txt:" + std::to_string(GetParam().line) + ": ";
  EXPECT_EQ(error.Message().rfind(prefix, 0), 0u) << error.Message();
}

// Commands are case-sensitive, so "Wait" is unknown. A number may be malformed, not finite or too
// large, and the reason must say which: 1e300 fits a double and is refused by the cap, while 1e400
// does not fit and is no number at all. The cap on frames is 24 h at 60 frames a second, 86400 *
// 60 = 5184000, so 5184001 is the first count refused. Columns count from 1: "press-ui" fills 8,
// the space is the ninth, and the open quote is at 10.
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
        ErrorCase{"frames 1\r\nframes 2\r\nbogus\r\n", 3, "unknown command 'bogus'"},
        // Numbers past their caps, and numbers that are not finite, each named with the cap.
        ErrorCase{"wait 1e12", 1, "wait: '1e12' is more than 86400 s (24 h of game time)"},
        ErrorCase{"wait 86400.001", 1, "'86400.001' is more than 86400 s"},
        ErrorCase{"wait 1e300", 1, "'1e300' is more than 86400 s"},
        ErrorCase{"wait 1e400", 1, "'1e400' is not a number of seconds"},
        ErrorCase{"wait -inf", 1, "'-inf' is not a number of seconds"},
        ErrorCase{"wait-until view_opened timeout 1e300", 1, "timeout '1e300' is more than 86400 s"},
        ErrorCase{"wait-until view_opened timeout 90000", 1, "timeout '90000' is more than 86400 s"},
        ErrorCase{"wait-until view_opened timeout nan", 1, "timeout 'nan' is not a number of seconds"},
        ErrorCase{"wait-until view_opened timeout infinity", 1, "timeout 'infinity' is not a number"},
        ErrorCase{"frames 1000000000", 1, "'1000000000' is not a whole number of frames from 0 to 5184000 (24 h"},
        ErrorCase{"frames 5184001", 1, "'5184001' is not a whole number of frames from 0 to 5184000"},
        ErrorCase{"frames 1e3", 1, "'1e3' is not a whole number of frames"},
        ErrorCase{"press 1e300 10", 1, "X '1e300' is beyond the largest screen (16384 pixels)"},
        ErrorCase{"press 10 16384.5", 1, "Y '16384.5' is beyond the largest screen"},
        ErrorCase{"press nan 10", 1, "X 'nan' is not a screen pixel coordinate"},
        ErrorCase{"wait-until prefs value=inf", 1, "value is a number, got 'inf'"}));

// The caps themselves are allowed: a script may ask for exactly the longest wait.
TEST(ScriptParse, NumbersAtTheirCapsAreAccepted) {
  // A command fills in either seconds or frames; the other is expected to stay 0.
  struct Case {
    const char* text;
    double seconds;
    int64_t frames;
  };
  // Zero is allowed for wait and frames but is missing here for a timeout, which must be above 0
  // as the error table shows.
  const Case cases[] = {{"wait 86400", 86400.0, 0},
                        {"wait 0", 0.0, 0},
                        {"wait-until view_opened timeout 86400", 86400.0, 0},
                        {"frames 5184000", 0.0, 5184000},
                        {"frames 0", 0.0, 0}};
  for (const Case& c : cases) {
    const app::ScriptParse parsed = app::ParseScript(c.text, "caps.txt");
    ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << c.text << ": " << std::get<ScriptError>(parsed).Message();
    // at() throws on an empty list, so a parser that returned no command would fail the test
    // cleanly instead of reading past the end.
    const app::ScriptCommand& command = std::get<Script>(parsed).commands.at(0);
    EXPECT_DOUBLE_EQ(command.seconds, c.seconds) << c.text;
    EXPECT_EQ(command.frames, c.frames) << c.text;
  }
  // Pins the constants themselves, so that a changed cap cannot go unnoticed. Both stand for 24 h,
  // the second one in frames at 60 a second.
  EXPECT_DOUBLE_EQ(app::kMaxWaitSeconds, 86400.0);
  EXPECT_EQ(app::kMaxFrames, 86400 * 60);
}

// A script can hold any byte; what it holds must not reach the terminal as an instruction (ESC ] 0 ;
// sets the window title, ESC [ 2 J clears the screen).
TEST(ScriptParse, ErrorsShowControlBytesEscaped) {
  // The text is a std::string and the expected part is what a reader would see, with the escapes
  // spelled out.
  struct Case {
    std::string text;
    std::string shown;  // a part of the message as printed
  };
  // Some literals are split because a hex escape takes in as many hex digits as follow: written in
  // one piece, "\x9b31m" would swallow the 3 and the 1. Two cases have control bytes that their
  // reason does not repeat; for them the byte check in the loop is what counts.
  const Case cases[] = {
      {"\x1b]0;owned\x07", "unknown command '\\x1b]0;owned\\x07'"},
      {"press-ui \"A\x1b[2JB\" extra", "press-ui takes 1 argument, got 2"},
      {"wait-until view_opened table=\"\x1b[2J\" bogus", "'bogus' is not FIELD=VALUE"},
      {"frames \x9b" "31m", "'\\x9b31m' is not a whole number"},      // a lone C1 byte
      {"frames \xc2\x9b" "31m", "'\\xc2\\x9b31m' is not a whole number"},  // C1 CSI in UTF-8
      {"frames \xd0\xba", "'\xd0\xba' is not a whole number"},          // a letter in UTF-8 stays
      {"frames 1\x7f", "'1\\x7f' is not a whole number"},
  };
  for (const Case& c : cases) {
    // The file name holds an escape byte as well, since a message begins with it and it needs the
    // same treatment as the script's text.
    const app::ScriptParse parsed = app::ParseScript(c.text, "evil\x1b[0m.txt");
    ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed)) << c.shown;
    const std::string message = std::get<ScriptError>(parsed).Message();
    EXPECT_NE(message.find(c.shown), std::string::npos) << message;
    EXPECT_EQ(message.rfind("evil\\x1b[0m.txt:1: ", 0), 0u) << message;
    // Looks at the finished message byte by byte. Values from 0x80 up are let through here because
    // the Cyrillic letter in one case must stay readable; the lone C1 byte is covered by its
    // expected text.
    for (const char byte : message) {
      // Where char is signed, a byte such as 0xd0 would be negative and fail the comparison with
      // 0x20, so it is converted first.
      const auto value = static_cast<unsigned char>(byte);
      EXPECT_TRUE(value >= 0x20 && value != 0x7f) << "control byte " << int(value) << " in " << message;
    }
  }
}

// Compares exact results, so it catches a byte that is escaped without need as well as one that
// slips through.
TEST(TerminalText, EscapesEveryControlAndBrokenByteAndNothingElse) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  // The text with the zero byte gives its length, 3 + 1 + 4 = 8, because building a string from
  // the bare literal would stop at that byte. Line ends and tabs are escaped too, which keeps a
  // message on one line. For broken UTF-8 each byte of the sequence is shown by itself.
  const Case cases[] = {
      {"plain text, with 'quotes' and \\back\\slashes", "plain text, with 'quotes' and \\back\\slashes"},
      {"line\nnext\ttab\rreturn", "line\\x0anext\\x09tab\\x0dreturn"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {"del\x7f", "del\\x7f"},
      {"\xc2\x85next line", "\\xc2\\x85next line"},                    // U+0085, a C1 control
      {"\xc2\xa0\xe2\x82\xac\xf0\x9f\xa7\xb5", "\xc2\xa0\xe2\x82\xac\xf0\x9f\xa7\xb5"},  // NBSP, euro, a thread emoji
      {"\xff\xfe", "\\xff\\xfe"},                                        // not UTF-8
      {"\xe2\x82", "\\xe2\\x82"},                                        // cut short
      {"\xc0\xaf", "\\xc0\\xaf"},                                        // overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                              // a UTF-16 surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eng::EscapeForTerminal(c.text), c.escaped);
    // Holds because the output has no control bytes left and a backslash is passed through
    // unchanged. Text that was already escaped can therefore go through again. If backslashes were
    // escaped as well, the second pass would double them.
    EXPECT_EQ(eng::EscapeForTerminal(eng::EscapeForTerminal(c.text)), c.escaped) << "escaping twice changes it";
  }
}

// The failure concerns the file as a whole, so the message has no line number between the path and
// the reason.
TEST(ScriptLoad, AMissingFileIsNamedWithTheReason) {
  const app::ScriptParse parsed = app::LoadScript("/nonexistent/folder/run.txt");
  ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
  EXPECT_EQ(std::get<ScriptError>(parsed).Message(),
            "/nonexistent/folder/run.txt: cannot read the script: No such file or directory");
}

// What --script may name: a regular file of at most kMaxScriptBytes. Anything else is refused before
// a byte of it is read, with the reason.
TEST(ScriptLoad, OnlyARegularFileWithinTheCapIsRead) {
  testsupport::TempFolder folder("tailor-script");
  const std::filesystem::path fifo = folder / "pipe";
  // Opening a pipe for reading waits until somebody writes to it, and nobody does here. A loader
  // that opened it in the usual way would hang the test, so the kind of file has to be checked
  // first.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path huge = folder / "huge.txt";
  std::ofstream(huge).put('#');
  // One byte above the cap: 16 * 1024 * 1024 + 1 = 16777217, the number expected in the message
  // below.
  std::filesystem::resize_file(huge, static_cast<uintmax_t>(app::kMaxScriptBytes) + 1);  // sparse: no disk used
  struct Case {
    std::filesystem::path file;
    std::string reason;
  };
  // The device would deliver zero bytes without end, so a check of the size read would come too
  // late for it.
  const Case cases[] = {
      {"/dev/zero", "a script must be a regular file; this is a character device"},
      {fifo, "a script must be a regular file; this is a pipe"},
      {folder.Path(), "a script must be a regular file; this is a folder"},
      {huge, "the script is 16777217 bytes; a script may be at most 16 MB"},
  };
  for (const Case& c : cases) {
    const app::ScriptParse parsed = app::LoadScript(c.file);
    ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed)) << c.file;
    // The full message is compared: the path as given, then the reason.
    EXPECT_EQ(std::get<ScriptError>(parsed).Message(), c.file.string() + ": " + c.reason);
  }

  // A script of exactly the cap is read whole: its last line counts.
  const std::filesystem::path full = folder / "full.txt";
  {
    // The stream lives in a block of its own, so it is closed and its buffer written out before
    // the size is checked and the file is loaded.
    std::ofstream out(full, std::ios::binary);
    // The # opens a comment that the filler below makes almost as long as the file, so the two
    // commands stand at its very start and end.
    const std::string head = "frames 1\n#";
    const std::string tail = "\nframes 2\n";
    // Head and tail are 10 bytes each, which leaves 16777216 - 20 = 16777196 bytes of filler.
    out << head << std::string(static_cast<size_t>(app::kMaxScriptBytes) - head.size() - tail.size(), 'x') << tail;
  }
  // Makes sure the file really sits on the limit; a shorter one would pass without testing it.
  ASSERT_EQ(std::filesystem::file_size(full), static_cast<uintmax_t>(app::kMaxScriptBytes));
  const app::ScriptParse parsed = app::LoadScript(full);
  ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << std::get<ScriptError>(parsed).Message();
  ASSERT_EQ(std::get<Script>(parsed).commands.size(), 2u);
  // This command is in the last bytes of the file, so a read that stopped early would lose it.
  EXPECT_EQ(std::get<Script>(parsed).commands[1].frames, 2);
}

}  // namespace
