#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/input/input_script.h"

namespace carvex {
namespace {

TEST(InputScript, ParsesEveryEventKind) {
  std::string error;
  auto events = ParseInputScript(
      "# comment line\n"
      "\n"
      "0.5 tap\n"
      "1 tap 0.25 0.75   # trailing comment\n"
      "2 down 1 0.1 0.2\n"
      "2.1 move 1 0.3 0.2\n"
      "2.2 up 1 0.3 0.2\n"
      "3 key Space\n",
      "s.txt", error);
  ASSERT_TRUE(events) << error;
  // The comment line and the blank line produce nothing, so eight lines of text give six events.
  ASSERT_EQ(events->size(), 6u);
  EXPECT_EQ((*events)[0].kind, ScriptedEvent::Kind::Tap);
  // A tap written without a position gets x 0.5, the middle of the 0..1 range.
  EXPECT_FLOAT_EQ((*events)[0].position.x, 0.5f);
  EXPECT_FLOAT_EQ((*events)[1].position.y, 0.75f);
  EXPECT_EQ((*events)[2].kind, ScriptedEvent::Kind::Down);
  EXPECT_EQ((*events)[2].pointerId, 1);
  EXPECT_EQ((*events)[5].key, "Space");
}

TEST(InputScript, BadLinesNameTheirLineNumber) {
  struct Case { std::string text; const char* error; };
  const Case cases[] = {
      {"0.5 tap\nsoon tap\n", "s.txt:2: bad time 'soon'"},
      {"1 tap 0.5\n", "s.txt:1: tap takes no position or both x and y"},
      {"1 tap 2 0.5\n", "s.txt:1: tap position must be two numbers in 0..1"},
      {"\n\n1 down 0 0.5\n", "s.txt:3: down needs <id> <x> <y>"},
      {"1 hop\n", "s.txt:1: unknown event 'hop'"},
      {"1\n", "s.txt:1: missing event kind"},
      // Times and positions must be finite: a NaN time once broke the time order, so that no
      // event after it ever fired, and "inf" never fired at all.
      {"nan tap\n1 tap\n", "s.txt:1: bad time 'nan'"},
      {"0.5 tap\ninf tap\n", "s.txt:2: bad time 'inf'"},
      {"-inf tap\n", "s.txt:1: bad time '-inf'"},
      {"1 tap nan nan\n", "s.txt:1: tap position must be two numbers in 0..1"},
      {"1 move 0 0.5 inf\n", "s.txt:1: position must be two numbers in 0..1"},
      // A key no keyboard has never fires: the run would go on without the press it meant.
      {"1 key Space\n2 key NoSuchKey\n", "s.txt:2: unknown key 'NoSuchKey' (Space, Enter, C, F11, Escape, A..Z, ...)"},
      {"1 key space\n", "s.txt:1: unknown key 'space' (Space, Enter, C, F11, Escape, A..Z, ...)"},
      {"1 key F13\n", "s.txt:1: unknown key 'F13' (Space, Enter, C, F11, Escape, A..Z, ...)"},
      {"1 key\n", "s.txt:1: key needs a key name"},
      {"1 tap\n" + std::string(5000, ' ') + "\n", "s.txt:2: line longer than 4096 bytes"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, "s.txt", error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(InputScript, KeyNamesAreTheShellsAndEnterIsReturn) {
  std::string error;
  auto events = ParseInputScript("1 key Enter\n2 key Return\n3 key Keypad Enter\n4 key F11\n5 key GamepadA\n6 key 7\n",
                                 "s.txt", error);
  ASSERT_TRUE(events) << error;
  std::vector<std::string> keys;
  for (const ScriptedEvent& e : *events) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Return", "Return", "Keypad Enter", "F11", "GamepadA", "7"}));
}

TEST(InputScript, AStreamIsReadUpToItsLimit) {
  // Read as it streams: a pipe has no size to look at first, so the bytes are counted.
  std::string text;
  for (int i = 0; i < 200; ++i) text += "0.5 tap\n";
  std::string error;
  std::istringstream small(text);
  auto events = ParseInputScript(small, "pipe", error, text.size());
  ASSERT_TRUE(events) << error;
  EXPECT_EQ(events->size(), 200u);
  std::istringstream big(text + "0.6 tap\n");
  EXPECT_FALSE(ParseInputScript(big, "pipe", error, text.size()));
  EXPECT_NE(error.find("pipe: the script is larger than"), std::string::npos) << error;
  // The last line needs no newline.
  std::istringstream unterminated("0.5 tap\n1 key C");
  events = ParseInputScript(unterminated, "pipe", error);
  ASSERT_TRUE(events) << error;
  EXPECT_EQ(events->back().key, "C");
}

TEST(InputScript, EventsFireOnTheFirstFrameThatReachesTheirTime) {
  std::string error;
  auto events = ParseInputScript("0.5 tap 0 1\n1.0 key C\n", "s", error);
  ASSERT_TRUE(events);
  ScriptedInput script(std::move(*events));
  Input input;
  // Script positions are fractions of this size: the tap's y of 1 arrives as pixel 960.
  input.SetScreenSize({540, 960});
  script.Poll(0.49, input);
  input.BeginFrame();
  EXPECT_TRUE(input.Events().empty());
  script.Poll(0.5, input);
  input.BeginFrame();
  ASSERT_EQ(input.Events().size(), 2u);  // down and up in the same frame
  EXPECT_EQ(input.Events()[0].type, InputEventType::PointerDown);
  EXPECT_EQ(input.Events()[1].type, InputEventType::PointerUp);
  EXPECT_FLOAT_EQ(input.Events()[0].position.y, 960.0f);
  EXPECT_EQ(input.PointerCount(), 0);
  script.Poll(1.0, input);
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyDown("C"));
  // Press and release fall in one frame, so the key counts as gone down but is no longer held.
  EXPECT_FALSE(input.GetKey("C"));
  EXPECT_TRUE(script.Finished());
}

TEST(InputScript, AFolderOrAMissingFileIsNoScript) {
  // A folder opens as a stream and reads as empty; the run went on with no input.
  std::string error;
  EXPECT_FALSE(ScriptedInput::FromFile(testing::TempDir(), error));
  EXPECT_NE(error.find("is not a file"), std::string::npos) << error;
  EXPECT_FALSE(ScriptedInput::FromFile(testing::TempDir() + "/no-such-script.txt", error));
  EXPECT_NE(error.find("cannot read input script"), std::string::npos) << error;
}

}  // namespace
}  // namespace carvex
