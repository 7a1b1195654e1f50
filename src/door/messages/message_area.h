// One area of a BBS message base that messages are appended to: a board of a
// Hudson base or a JAM base. area_factory opens the kind an area id names; the
// kinds know the file formats.
//
// Only appending is built: the door never reads, searches, rewrites or deletes
// messages through an area (message_listing reads bases for the SysOp).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "door/messages/message.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/file_system.h"

namespace zvk {

using platform::DosError;

// Error codes of the message bases beside the DOS ones.
namespace area_error {
inline constexpr DosError kInfoUnreadable = 1;       // Hudson: MSGINFO.BBS record
inline constexpr DosError kInvalidParameter = 87;    // Hudson: board outside 1-200
inline constexpr DosError kTextFileFull = 99;        // Hudson: MSGTXT.BBS block limit
inline constexpr DosError kNoMemoryForBase = 500;    // no memory for an area
inline constexpr DosError kBaseInconsistent = 5000;  // Hudson: files missing or sizes disagree
}  // namespace area_error

inline constexpr std::size_t kMaxAreaId = 128;

// What the areas take from the platform. Spill files of long JAM messages go
// to scratchDirectory. beforeWait runs before a lock retry starts to wait for
// another node (the door sends what the caller has not yet received, so the
// caller's screen never stalls behind it).
struct MessageBaseServices {
  const platform::FileSystem& files;
  platform::Clock& clock;
  std::string scratchDirectory = ".";
  std::function<void()> beforeWait = {};
};

// An open area; destroying it closes the base files.
class MessageArea {
 public:
  virtual ~MessageArea() = default;
  MessageArea(const MessageArea&) = delete;
  MessageArea& operator=(const MessageArea&) = delete;

  // Appends message under the base's lock and updates the counters; 0 =
  // written. A message that fails leaves the base as it was.
  virtual DosError AppendMessage(const Message& message) = 0;

 protected:
  MessageArea() = default;
};

using MessageAreaHandle = std::unique_ptr<MessageArea>;

}  // namespace zvk
