// One message appended with the Nth write (torn), sync, lock or open of the run
// failing, for N = 1, 2, ... until a run meets no failure, on Hudson boards and
// JAM bases that hold messages already and on bases made from nothing. After
// each run the base is as it was before or as it is after the append, byte for
// byte, the returned code says which, the lock is free again and the next
// append without failures succeeds.
#include <gtest/gtest.h>

#include <cerrno>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "door/messages/area_factory.h"
#include "door/messages/message_support.h"
#include "messages/support/base_files.h"
#include "messages/support/hudson_reader.h"
#include "messages/support/jam_reader.h"
#include "messages/support/sample_messages.h"
#include "messages/support/scratch_directory.h"
#include "platform/support/faulty_file_calls.h"

namespace zvk {
namespace {

namespace dos = platform::dos;
using test::FaultyFileCalls;
using test::FileCall;
using Files = std::map<std::string, std::string>;

constexpr int kBoard = 9;
constexpr int kMessagesBefore = 2;
// Past the JAM text buffer, so the text goes through a spill file, and over
// several Hudson blocks.
constexpr int kLongSample = 9;

enum class Format { kHudson, kJam };

struct BaseCase {
  const char* name;
  Format format;
  bool holdsMessages;
};

constexpr BaseCase kBases[] = {
    {"Hudson board with messages", Format::kHudson, true},
    {"Hudson base from nothing", Format::kHudson, false},
    {"JAM base with messages", Format::kJam, true},
    {"JAM base from nothing", Format::kJam, false},
};

// The disk's failures, and running out of descriptors.
std::vector<test::CallFault> Faults() {
  std::vector<test::CallFault> faults(std::begin(test::kDiskFaults), std::end(test::kDiskFaults));
  faults.push_back({"open", FileCall::kOpen, EMFILE});
  return faults;
}

// A base of one case in a scratch directory of its own.
class Base {
 public:
  explicit Base(const BaseCase& kind) : kind_(kind) {
    if (kind.format == Format::kJam && kind.holdsMessages) {
      testing::CreateEmptyJamBase(directory_.File("AREA"));
    }
    for (int number = 1; kind.holdsMessages && number <= kMessagesBefore; ++number) {
      EXPECT_EQ(Post(platform::PosixFileCalls(), number), dos::kOk);
    }
  }

  // Opens the area, posts sample message number (none for 0) and closes the
  // area; the first error. Every file call goes through calls.
  DosError Post(platform::FileCalls& calls, int number) {
    const platform::FileSystem files({}, calls);
    platform::FakeClock clock{{1996, 3, 14, 9, 5, 7, 0, 4}};
    const MessageBaseServices services{files, clock, spill_.Path()};
    const OpenedArea opened = OpenMessageArea(AreaId(), services);
    if (opened.result != dos::kOk || number == 0) {
      return opened.result;
    }
    Message message;
    message.from = testing::SampleSender(1);
    message.to = testing::SampleReceiver(1);
    message.subject = testing::SampleSubject(1, number);
    message.date = "03-14-96";
    message.time = "09:05";
    message.isLocal = true;
    message.mailType = MailType::kEcho;
    message.echoed = true;  // a Hudson board also lists it in ECHOMAIL.BBS
    message.text = testing::SampleText(1, number);
    return opened.area->AppendMessage(message);
  }

  Files Snapshot() const { return testing::Snapshot(directory_.Path()); }
  bool SpillsLeft() const { return !testing::ListNames(spill_.Path()).empty(); }

  // The update lock is free, or there is no base to lock.
  bool LockFree() const {
    const bool hudson = kind_.format == Format::kHudson;
    const auto path =
        testing::FindIgnoringCase(directory_.Path(), hudson ? "msginfo.bbs" : "AREA.JHR");
    return !path || testing::RangeFree(*path, hudson ? 406 : 0, hudson ? 2 : 1);
  }

  // The base's problems as the independent readers see them, and its messages.
  std::vector<std::string> Problems(std::size_t& messages) const {
    if (kind_.format == Format::kHudson) {
      const testing::HudsonBaseContents base = testing::ReadHudsonBase(directory_.Path());
      messages = base.messages.size();
      return testing::CheckHudsonBase(base);
    }
    const testing::JamBaseContents base = testing::ReadJamBase(directory_.File("AREA"));
    messages = base.messages.size();
    return testing::CheckJamBase(base);
  }

 private:
  std::string AreaId() const {
    return kind_.format == Format::kHudson
               ? "H00" + std::to_string(kBoard) + directory_.Path() + "/"
               : "J" + directory_.File("AREA");
  }

  BaseCase kind_;
  testing::ScratchDirectory directory_;
  testing::ScratchDirectory spill_;
};

// What a base of one case looks like around the append, taken from runs
// without failures.
struct References {
  Files before;
  Files empty;  // the base as opening it makes it, before any message
  Files after;
};

References Measure(const BaseCase& kind) {
  References references;
  Base empty(BaseCase{kind.name, kind.format, false});
  EXPECT_EQ(empty.Post(platform::PosixFileCalls(), 0), dos::kOk);
  references.empty = empty.Snapshot();
  Base base(kind);
  references.before = base.Snapshot();
  EXPECT_EQ(base.Post(platform::PosixFileCalls(), kLongSample), dos::kOk);
  references.after = base.Snapshot();
  return references;
}

// Nothing of a message is there: each file is as it was before, or, for a
// base made from nothing, empty or as the empty base holds it.
bool HoldsNoNewMessage(const Files& files, const References& references, bool fromNothing) {
  if (!fromNothing) {
    return files == references.before;
  }
  for (const auto& [name, content] : files) {
    const auto empty = references.empty.find(name);
    const bool asEmptyBase = empty != references.empty.end() && empty->second == content;
    if (!content.empty() && !asEmptyBase) {
      return false;
    }
  }
  return true;
}

// The independent reader finds the base consistent, with that many messages.
void ExpectWholeBase(const Base& base, std::size_t expected) {
  std::size_t messages = 0;
  EXPECT_EQ(base.Problems(messages), std::vector<std::string>{});
  EXPECT_EQ(messages, expected);
}

TEST(FaultTest, EveryFailingOperationOfAnAppendLeavesTheBaseWholeAndIsReported) {
  for (const BaseCase& kind : kBases) {
    for (const test::CallFault& fault : Faults()) {
      SCOPED_TRACE(std::string(kind.name) + ", failing " + fault.name);
      const References references = Measure(kind);
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE("operation " + std::to_string(nth));
        Base base(kind);
        FaultyFileCalls calls;
        calls.FailAt(fault.call, fault.At(nth));
        const DosError result = base.Post(calls, kLongSample);
        const bool failed = calls.Failed(fault.call) > 0;
        const Files files = base.Snapshot();
        const bool stored = files == references.after;
        if (result == dos::kOk) {
          EXPECT_TRUE(stored) << "reported written";
        } else {
          EXPECT_TRUE(HoldsNoNewMessage(files, references, !kind.holdsMessages))
              << "result " << result;
        }
        if (failed) {
          EXPECT_NE(result, dos::kOk) << "a failed call went unreported";
        }
        EXPECT_TRUE(failed || nth > 1) << "an append makes no such call";
        const std::size_t before = kind.holdsMessages ? kMessagesBefore : 0;
        if (kind.holdsMessages) {
          ExpectWholeBase(base, before + (stored ? 1 : 0));
        }
        EXPECT_TRUE(base.LockFree());
        EXPECT_FALSE(base.SpillsLeft());

        ASSERT_EQ(base.Post(platform::PosixFileCalls(), kMessagesBefore + 1), dos::kOk);
        ExpectWholeBase(base, before + (stored ? 2 : 1));
        if (!failed || ::testing::Test::HasFailure()) {
          break;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zvk
