// One area of a BBS message base, named by an area id: "H" + three digits of
// board number + the directory of a Hudson base, or "J" + the path and base
// name of a JAM base. The poster composes a message through these operations
// and appends it with WriteMessage; the kinds know the file formats.
//
// Only the composing and appending side is built: the door never reads,
// searches, rewrites or deletes messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
inline constexpr DosError kNoMemoryForBase = 500;    // JAM
inline constexpr DosError kBaseInconsistent = 5000;  // Hudson: files missing or sizes disagree
}  // namespace area_error

inline constexpr std::size_t kMaxAreaId = 128;

enum class MailType { kLocal = 0, kEcho = 1, kNet = 2 };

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

class MessageArea {
 public:
  virtual ~MessageArea() = default;
  MessageArea(const MessageArea&) = delete;
  MessageArea& operator=(const MessageArea&) = delete;

  // The kind's path text (the area id without its kind letter); opens nothing.
  virtual void SetAreaPath(std::string_view path) = 0;
  // Opens the base files for shared reading and writing; 0 = open.
  virtual DosError OpenArea() = 0;
  // Closes the base files (releasing a lock still held); 0 = all closed.
  virtual DosError CloseArea() = 0;
  // Makes an empty base; the JAM kind does not create bases.
  virtual DosError CreateArea(std::uint16_t maxMessages, std::uint16_t maxDays);
  // The base's update lock; a caller may hold it across several messages.
  virtual bool LockArea() = 0;
  virtual bool UnlockArea() = 0;

  // Empties the message being composed.
  virtual void StartNewMessage() = 0;
  // Header fields; texts longer than the kind's fields are cut.
  virtual void SetFrom(std::string_view name) = 0;
  virtual void SetTo(std::string_view name) = 0;
  virtual void SetSubject(std::string_view subject) = 0;
  virtual void SetDate(std::string_view date) = 0;  // "MM-DD-YY"
  virtual void SetTime(std::string_view time) = 0;  // "HH:MM", more is ignored
  virtual void SetLocal(bool on) = 0;
  virtual void SetPrivate(bool on) = 0;
  virtual void SetMailType(MailType type) = 0;
  // Requests an entry in the echo or net export index (Hudson only).
  virtual void SetEchoed(bool on);
  virtual bool IsFileRequest() const = 0;
  virtual std::uint32_t GetHighMsgNumber() = 0;

  // The message text: lines end with CR.
  virtual void WriteChar(char c) = 0;
  virtual void WriteText(std::string_view text);
  virtual void WriteLine(std::string_view text);
  // A control line (normally starting with ^A): a text line in Hudson, header
  // subfields in JAM.
  virtual void WriteKludge(std::string_view line);

  // Appends the composed message under the base's lock and updates the
  // counters; 0 = written.
  virtual DosError WriteMessage() = 0;

 protected:
  MessageArea() = default;
};

using MessageAreaHandle = std::unique_ptr<MessageArea>;

// Creates the kind the id's first letter names (either case) and gives it the
// rest of the id; false, with the handle empty, for any other letter.
bool NewMessageArea(MessageAreaHandle& area, std::string_view areaId,
                    const MessageBaseServices& services);
// NewMessageArea and OpenArea; false, with the handle empty, when either fails.
bool OpenMessageArea(MessageAreaHandle& area, std::string_view areaId,
                     const MessageBaseServices& services);
// CloseArea and disposal; true when the area closed without error. An empty
// handle gives false.
bool CloseMessageArea(MessageAreaHandle& area);
void DisposeMessageArea(MessageAreaHandle& area);

}  // namespace zvk
