// The carrier of a modem whose carrier-detect line cannot be read (a virtual
// modem bridged onto a pty), followed from what passes between the door and
// the modem: present after CONNECT; gone after NO CARRIER, BUSY, NO ANSWER and
// NO DIALTONE, and after the modem answers OK to a hang-up command (ATH,
// ATH0). A caller is on line when the door starts.
#pragma once

#include <string>
#include <string_view>

namespace zvk::platform {

class ModemWords {
 public:
  // Bytes the modem (or the caller behind it) sent.
  void FromModem(std::string_view bytes);
  // Bytes the door sent to the modem.
  void ToModem(std::string_view bytes);
  bool Carrier() const { return carrier_; }

 private:
  // Of a longer line only the end is kept.
  static constexpr std::size_t kLongestLine = 80;

  void ResultLine(std::string_view line);
  void CommandLine(std::string_view line);

  bool carrier_ = true;
  bool hangUpSent_ = false;
  std::string fromModem_;
  std::string toModem_;
};

}  // namespace zvk::platform
