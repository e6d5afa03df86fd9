// The input record: what it writes replays through the script reader (keys the script format
// cannot name become comments instead of lines the replay would refuse), and a record that
// cannot be written says so once and reports it at the end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "autoplay/input_recorder.h"
#include "engine/input/input_script.h"
#include "engine/scene/world.h"
#include "support/log_capture.h"

namespace autoplay {
namespace {

using carvex::InputEventType;

void Press(carvex::World& world, const char* key) {
  world.GetInput().Enqueue({InputEventType::KeyDown, 0, {}, key});
  world.GetInput().Enqueue({InputEventType::KeyUp, 0, {}, key});
}

TEST(InputRecorder, WhatItWritesReplaysAndUnnamedKeysBecomeComments) {
  const std::string path = ::testing::TempDir() + "/input_recorder_test.txt";
  carvex::World world;
  world.GetInput().SetScreenSize({540, 960});
  auto& recorder = world.AddSystem<InputRecorder>(path);
  ASSERT_TRUE(recorder.Ok());
  Press(world, "Space");
  world.Step(1.0 / 60.0);
  Press(world, "Keypad Enter");
  world.GetInput().EnqueueTap({270, 336});
  world.Step(1.0 / 60.0);
  Press(world, "Comma");  // a key the shell names but a script cannot
  world.Step(1.0 / 60.0);
  ASSERT_TRUE(recorder.Finish());

  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("key Keypad Enter"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("Comma"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("# 0.041667 a key a script cannot name"), std::string::npos) << text.str();
  std::string error;
  auto events = carvex::ParseInputScript(text.str(), path, error);
  ASSERT_TRUE(events) << error;
  ASSERT_EQ(events->size(), 4u);  // Space, Keypad Enter, the tap's down and up
  EXPECT_EQ((*events)[0].key, "Space");
  EXPECT_EQ((*events)[1].key, "Keypad Enter");
  std::filesystem::remove(path);
}

TEST(InputRecorder, AWriteErrorIsSaidOnceAndReportedAtTheEnd) {
  carvex::testing::LogCapture log;
  carvex::World world;
  world.GetInput().SetScreenSize({540, 960});
  auto& recorder = world.AddSystem<InputRecorder>("/dev/full");
  ASSERT_TRUE(recorder.Ok());  // opening works; writing does not
  for (int i = 0; i < 2000; ++i) {  // enough lines to fill the file's buffer several times
    world.GetInput().EnqueueTap({270, 336});
    world.Step(1.0 / 60.0);
  }
  EXPECT_FALSE(recorder.Finish());
  EXPECT_FALSE(recorder.Finish());
  EXPECT_EQ(log.Count("cannot write the input record /dev/full"), 1);
}

}  // namespace
}  // namespace autoplay
