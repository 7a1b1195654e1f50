// The real ZARVIK program on the lines a real board gives it: a handed-over
// socket and a pty on standard input and output, with the test as the caller.
#include <gtest/gtest.h>

#include <string>

#include "door/support/door_calls.h"
#include "platform/support/scratch_dir.h"

namespace zvk {
namespace {

using test::DoorCall;

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

class DoorLineTest : public ::testing::TestWithParam<DoorCall::Line> {
 protected:
  DoorLineTest() : board_(test::CopyDemoBoard(scratch_)) {
    test::WriteDemoDropFile(board_, "38400 BAUD,N,8,1");
  }

  std::string BoardFile(const std::string& name) const {
    return test::ReadWholeFile(board_ + "/" + name);
  }

  test::ScratchDir scratch_;
  std::string board_;
};

TEST_P(DoorLineTest, ACallerWithoutAModemIsNeverSentAModemCommandNorUpgraded) {
  const std::string exitInfo = BoardFile("EXITINFO.BBS");
  DoorCall call(board_, GetParam());
  call.ReadUntil("uit");
  call.Type("c");
  call.ReadUntil("6543");
  call.Type("\r");
  const std::string refusal = test::WithoutEscapes(call.ReadUntil("ress a key to return to the"));
  EXPECT_TRUE(Has(refusal, "This line has no modem to call you back with")) << refusal;
  // The caller answers as a modem would.
  call.Type("OK\rCONNECT 38400\r");
  call.ReadUntil("Returning To The BBS");
  EXPECT_EQ(call.WaitForEnd(), 0);

  const std::string received = call.ReadToEnd();
  EXPECT_TRUE(Has(test::WithoutEscapes(received), "Thank You For Using Zarvik"));
  for (const char* command : {"AT", "+++", "ATDT", "ATH"}) {
    EXPECT_FALSE(Has(received, command)) << command;
  }
  EXPECT_EQ(BoardFile("EXITINFO.BBS"), exitInfo);
  EXPECT_TRUE(
      Has(BoardFile("ZARVIK.LOG"), " - No modem on the caller's line, caller not verified."));
}

INSTANTIATE_TEST_SUITE_P(Lines, DoorLineTest,
                         ::testing::Values(DoorCall::Line::kSocket, DoorCall::Line::kPty),
                         [](const auto& line) {
                           return line.param == DoorCall::Line::kSocket ? "Socket" : "Pty";
                         });

}  // namespace
}  // namespace zvk
