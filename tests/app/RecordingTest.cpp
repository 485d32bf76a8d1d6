/*
 * Writes a recording with the line functions and reads it back with ParseRecording, whole, cut
 * short and damaged. A recording is one header line, then frames numbered from 1, then an end line
 * that is absent when the run did not end cleanly. The sample functions supply the same header and
 * frames to the tests, and the last test decides whether a header fits the running program and its
 * game data.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Recording.h"

namespace gk {
namespace {

RecordingHeader SampleHeader() {
  RecordingHeader h;
  h.version = "9.9.9";
  h.content = "00ff";
  h.seed = 18446744073709551615ull;  // the widest seed survives
  h.scene = "Game";
  h.width = 540;
  h.height = 960;
  // A whole number, a float and a string, the last with a non-ASCII letter and a quote that must
  // be escaped.
  h.settings = {{"NextLevelIndex", 3}, {"volume", 0.7f}, {"name", std::string("ä\"b")}};
  return h;
}

// One frame without input and one with six kinds in a row. The delta and the pointer position have
// long decimals, so rounding on the way to text would show up in the comparison.
std::vector<RecordedFrame> SampleFrames() {
  using K = RecordedInput::Kind;
  RecordedFrame a{1.0f / 60, {}};
  RecordedFrame b{0.0077351942f,
                  {{K::Pointer, {97.5f, 169.123456f}, true, Key::None},
                   {K::KeyDown, {}, false, Key::Escape},
                   {K::KeyUp, {}, false, Key::Escape},
                   {K::FocusLost, {}, false, Key::None},
                   {K::FocusGained, {}, false, Key::None},
                   {K::Quit, {}, false, Key::None}}};
  return {a, b};
}

// Header and frames without an end line; tests that need one append it. The counter is raised
// before use because frame numbers start at 1.
std::string SampleBytes() {
  std::string bytes = RecordingHeaderLine(SampleHeader()) + "\n";
  long f = 0;
  for (const RecordedFrame& frame : SampleFrames()) bytes += RecordingFrameLine(++f, frame) + "\n";
  return bytes;
}

TEST(RecordingTest, WhatIsWrittenReadsBackExactly) {
  Recording r;
  std::string error;
  ASSERT_TRUE(
      ParseRecording(SampleBytes() + RecordingEndLine(5, "play.jsonl:3: wait: timed out") + "\n", r, error))
      << error;
  EXPECT_EQ(r.header, SampleHeader());
  EXPECT_EQ(r.frames, SampleFrames());  // floats bit for bit, inputs in order
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.failure, "play.jsonl:3: wait: timed out");
  EXPECT_FALSE(r.cutShort);
  EXPECT_EQ(r.signal, 0);

  // The same Recording is parsed into again, so the exit code 5 and signal 0 of the first pass
  // must give way.
  ASSERT_TRUE(ParseRecording(SampleBytes() + RecordingEndLine(130, "", 2) + "\n", r, error)) << error;
  EXPECT_EQ(r.exitCode, 130);
  EXPECT_EQ(r.signal, 2);
}

// Format 1 ended a run stopped by a signal with its exit code alone: the
// signal is read from it, and only from those two codes.
TEST(RecordingTest, AFormatOneEndCodeNamesTheSignal) {
  std::string bytes = SampleBytes();
  const std::string format = "\"format\":2";
  // Without a match, replace would be given npos as its position and throw, so the test stops here
  // first.
  ASSERT_NE(bytes.find(format), std::string::npos);
  bytes.replace(bytes.find(format), format.size(), "\"format\":1");
  // 130 is 128 + 2 and 143 is 128 + 15. 129 must give 0, so subtracting 128 from whatever code
  // comes is not enough.
  for (const auto& [end, signal] : {std::pair{130, 2}, {143, 15}, {0, 0}, {129, 0}, {5, 0}}) {
    Recording r;
    std::string error;
    ASSERT_TRUE(ParseRecording(bytes + "{\"end\":" + std::to_string(end) + "}\n", r, error)) << error;
    EXPECT_EQ(r.exitCode, end);
    EXPECT_EQ(r.signal, signal) << end;
  }
}

// A run that died keeps every frame it flushed; only a last line cut off
// mid-write may be dropped.
TEST(RecordingTest, ARunThatDiedIsReadableUpToTheCut) {
  const std::string whole = SampleBytes();
  Recording r;
  std::string error;
  // Ten bytes take the newline and the tail of frame 2, which leaves frame 1 as the last complete
  // line.
  ASSERT_TRUE(ParseRecording(whole.substr(0, whole.size() - 10), r, error)) << error;
  EXPECT_TRUE(r.cutShort);
  EXPECT_EQ(r.frames.size(), 1u);
  EXPECT_FALSE(r.exitCode);

  // The last line is complete, so nothing counts as cut; the missing exit code is what tells that
  // the run did not end cleanly.
  ASSERT_TRUE(ParseRecording(whole, r, error)) << error;
  EXPECT_FALSE(r.cutShort);
  EXPECT_EQ(r.frames.size(), 2u);
  EXPECT_FALSE(r.exitCode) << "no end line: the run did not end cleanly";
}

TEST(RecordingTest, DamagedFilesAreRefusedWithTheLine) {
  const std::string header = RecordingHeaderLine(SampleHeader()) + "\n";
  // Placed after a broken line, this good frame shows that damage in the middle of a file is
  // refused and not taken for a cut-off last line.
  const std::string frame1 = R"({"f":1,"dt":0.016,"in":[]})"
                             "\n";
  const struct {
    std::string bytes;
    // Part of the message; the rest of the wording is free to change.
    std::string fault;
  } cases[] = {
      {"", "empty"},
      {"PNG\x89 garbage\n", "line 1: not a gridkeep recording"},
      {"{\"recording\":6753590107,\"in\":[]}\n", "line 1: not a gridkeep recording"},
      {R"({"recording":"gridkeep","format":3})"
       "\n",
       "line 1: a recording format"},
      {R"({"recording":"gridkeep","format":1,"version":"1","content":"x","scene":"Game","seed":-1,"screen":[1,1]})"
       "\n",
       "line 1: the header lacks the seed"},
      {header + "{\"f\":1,\"dt\":0.016,\"in\":[]\n" + frame1, "line 2: not JSON"},
      {header + "{\"f\":1,\"dt\":1e999,\"in\":[]}\n" + frame1,
       "line 2: not JSON: the number 1e999 is out of range"},
      {header + "{\"f\":1,\"dt\":0.016,\"in\":" + std::string(50000, '[') + "\n" + frame1,
       "line 2: not JSON: values nest deeper"},
      {header + R"({"f":2,"dt":0.016,"in":[]})"
                "\n",
       "line 2: expected frame 1"},
      {header + frame1 + frame1, "line 3: expected frame 2"},
      {header + R"({"f":1,"dt":0,"in":[]})"
                "\n",
       "line 2: the frame delta"},
      {header + R"({"f":1,"dt":0.016,"in":[["p",1,2,3]]})"
                "\n",
       "line 2: an input"},
      {header + R"({"f":1,"dt":0.016,"in":[["kd",9999]]})"
                "\n",
       "line 2: an input"},
      {header + R"({"f":1,"dt":0.016,"in":[["p",1e999,2,1]]})"
                "\n",
       "line 2: not JSON"},
      {header + frame1 +
           R"({"end":0})"
           "\n" +
           R"({"f":2,"dt":0.016,"in":[]})"
           "\n",
       "line 4: lines after the end"},
      {header + frame1 +
           R"({"end":130,"signal":"INT"})"
           "\n",
       "line 3: \"end\" must be"},
      {header + frame1 +
           R"({"end":130,"oops":2})"
           "\n",
       "line 3: \"end\" must be"},
  };
  for (const auto& c : cases) {
    Recording r;
    std::string error;
    EXPECT_FALSE(ParseRecording(c.bytes, r, error)) << c.bytes;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error << " / wanted: " << c.fault;
  }
}

TEST(RecordingTest, OnlyThisVersionWithTheSameDataReplays) {
  const std::string content = std::string(GRIDKEEP_SOURCE_DIR) + "/content";
  RecordingHeader h = SampleHeader();
  h.version = GRIDKEEP_VERSION;
  // Computed from the real content directory, so the matching case holds whatever the game data
  // currently contains.
  h.content = ContentFingerprint(content);
  std::string error;
  EXPECT_TRUE(RecordingFits(h, content, error)) << error;
  h.version = "0.0.0-other";
  EXPECT_FALSE(RecordingFits(h, content, error));
  EXPECT_NE(error.find("recorded by gridkeep 0.0.0-other"), std::string::npos) << error;
  // The version is put right again first, or its mismatch could be reported in place of the
  // changed data.
  h.version = GRIDKEEP_VERSION;
  h.content = "0123456789abcdef";
  EXPECT_FALSE(RecordingFits(h, content, error));
  EXPECT_NE(error.find("other game data"), std::string::npos) << error;
}

}  // namespace
}  // namespace gk
