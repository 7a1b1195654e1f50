// A GSM modem for tests, on a pseudo-terminal: the sender under test opens
// DevicePath() as it would /dev/ttyUSB0. The modem answers AT, AT+CMGF=1 and
// AT+CMGS="+n" (the "> " prompt, then the text up to Ctrl-Z), echoes what it
// is sent as modems do by default, and keeps every text it was given. It can
// answer a send with an error or not at all, and notices when two
// conversations get mixed up (a command in the middle of a text). In PDU mode
// (AT+CMGF=0, as smstools' smsd sends) it decodes the SMS-SUBMIT it is given;
// the status questions a daemon asks (PIN, network, signal) get a ready
// modem's answers, and other AT commands OK.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zvk::test {

struct ReceivedText {
  std::string number;  // as given in AT+CMGS, with its "+"
  std::string text;
};

class FakeGsmModem {
 public:
  FakeGsmModem();
  FakeGsmModem(const FakeGsmModem&) = delete;
  FakeGsmModem& operator=(const FakeGsmModem&) = delete;
  ~FakeGsmModem();

  const std::string& DevicePath() const { return devicePath_; }

  // The answer to a text after Ctrl-Z instead of "+CMGS: n" and "OK", e.g.
  // "+CMS ERROR: 330"; empty for no answer at all.
  void AnswerTextsWith(std::string answer);
  // Answers AT+CMGF=1 with ERROR (a modem without text mode).
  void RefuseTextMode(bool refuse);
  // Answers nothing at all (a modem switched off).
  void SetSilent(bool silent);
  // Real time the modem takes to answer a text (the network's delay).
  void SetTextDelayMillis(int millis);

  std::vector<ReceivedText> Texts() const;
  // Every command line received, in order.
  std::vector<std::string> Commands() const;
  // A command arrived while a text was being typed, or a text without its
  // AT+CMGS: two senders talked at once.
  bool Garbled() const;

 private:
  void Run();
  void Take(char c);
  void Answer(const std::string& line);
  void Say(const std::string& bytes);
  void EndText();

  int master_ = -1;
  int slaveHold_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::string devicePath_;
  std::thread thread_;

  mutable std::mutex mutex_;
  std::string line_;
  bool inText_ = false;
  bool pduMode_ = false;
  std::string number_;
  std::string text_;
  std::vector<ReceivedText> texts_;
  std::vector<std::string> commands_;
  bool garbled_ = false;
  bool silent_ = false;
  bool refuseTextMode_ = false;
  bool customAnswer_ = false;
  std::string textAnswer_;
  int textDelayMillis_ = 0;
  int reference_ = 0;
};

// The number ("+" and digits for an international one) and the text of an
// SMS-SUBMIT PDU in hexadecimal with the GSM 7-bit alphabet; nothing when it
// cannot be read.
std::optional<ReceivedText> DecodeSubmitPdu(std::string_view hex);

}  // namespace zvk::test
