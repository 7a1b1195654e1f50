/*
 * Offers a caller on a line without a modem a code by text message instead of a call-back, and
 * carries the code through to verification or an ending. OfferTextCode checks that the text path
 * is open, converts the recorded number, and asks the caller. It returns only when the path is
 * closed or the caller leaves with choice 0. Every other route ends the door, either in a
 * TextCodeRun that sends, reads and resends the code, or in one of the ending helpers. The code
 * and the caller's entries are overwritten once they are no longer needed, and limits are counted
 * in a shared sent-texts file before any text goes out.
 */
#include "door/verify/text_verification.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "door/records/dialable_number.h"
#include "door/screens/caller_dialogue.h"
#include "door/screens/page_header.h"
#include "door/screens/prompts.h"
#include "door/screens/screens.h"
#include "door/verify/callback_login.h"
#include "door/verify/event_log.h"
#include "door/verify/sysop_notices.h"
#include "platform/screen.h"
#include "texting/international_number.h"
#include "texting/sent_texts.h"
#include "texting/text_code.h"
#include "texting/text_sender.h"
#include "texting/text_settings.h"
#include "texting/text_template.h"

namespace zvk {
namespace {

using texting::TextLimit;

// The third wrong entry ends the run; the caller is told how many tries remain after each wrong
// one.
constexpr int kWrongEntries = 3;
constexpr platform::Millis kSecond = 1'000;
constexpr platform::Millis kMinute = 60 * kSecond;
// A second text only after this long: the first may just be slow.
constexpr platform::Millis kResendPause = kMinute;
// Colour slots for the code entry field.
constexpr int kFieldColour = 3;
constexpr int kFieldBackground = 4;
constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kBackspace = 0x08;
// Stands in for the code in sender messages; it is always six asterisks, whatever the code's
// length.
constexpr std::string_view kCodeHidden = "******";

std::string Program() {
  return kProgramName;
}

// The number as the caller knows it from a phone: + and the digits.
std::string Shown(const texting::InternationalNumber& number) {
  // The number's digits carry no +, so it is added only for display.
  return "+" + number.digits;
}

bool LineWithoutModem(Door& door) {
  // Port 0 counts as having no modem without asking the line.
  return door.caller.linePort == 0 || !door.io.console.Line().HasModem();
}

// A sender's words for the log and a notice, with the code taken out (a
// program may print the text it failed to send).
std::string WithoutCode(std::string words, std::string_view code) {
  // The empty-code check stops the loop at once, because find of an empty string matches at every
  // position. Each search resumes after the inserted asterisks. For example, code 123456 in
  // "failed: 123456" gives "failed: ******".
  for (std::size_t at = words.find(code); !code.empty() && at != std::string::npos;
       at = words.find(code, at + kCodeHidden.size())) {
    words.replace(at, code.size(), kCodeHidden);
  }
  return VisibleText(words);
}

// Overwrites the characters before clearing, because clear keeps the buffer and would leave the
// code in memory.
void Wipe(std::string& secret) {
  std::fill(secret.begin(), secret.end(), '\0');
  secret.clear();
}

// kNone falls out of the switch and gives "no limit".
std::string LimitLogText(TextLimit limit, int dailyLimit) {
  switch (limit) {
    case TextLimit::kNumber:
      return std::to_string(texting::kTextsPerNumber) + " texts to this number in 24 hours";
    case TextLimit::kCaller:
      return std::to_string(texting::kTextsPerCaller) + " texts for this caller in 24 hours";
    case TextLimit::kDaily:
      return std::to_string(dailyLimit) + " texts in all in 24 hours";
    case TextLimit::kNone:
      break;
  }
  return "no limit";
}

// The default covers kDaily and kNone alike.
std::string LimitCallerText(TextLimit limit) {
  switch (limit) {
    case TextLimit::kNumber:
      return " No more text messages can be sent to this number today.";
    case TextLimit::kCaller:
      return " No more text messages can be sent for your account today.";
    default:
      return " This board has sent all the text messages it may send today.";
  }
}

ManualReason LimitReason(TextLimit limit) {
  switch (limit) {
    case TextLimit::kNumber:
      return kTextLimitNumber;
    case TextLimit::kCaller:
      return kTextLimitCaller;
    default:
      return kTextLimitDaily;
  }
}

// The caller is left to the SysOp: told so, logged, noticed when the SysOp
// wants to hear of callers left to manual verification, and back to the BBS.
[[noreturn]] void EndLeftToSysOp(Door& door, ManualReason reason, std::string_view logText,
                                 std::vector<std::string> why) {
  // The caller sees the message and the prompt first; the log, the optional notice and the
  // recorded outcome follow, and only then does the door wait for the key and exit.
  SayPlus(door, " The SysOp will have to manually upgrade your account.");
  Ask(door, " Press a key to return to the BBS ...");
  LogEvent(door, logText);
  if (door.config.WarnNoAutoVerify()) {
    PostSysOpNotice(door, TextManualNotice(door, std::move(why)));
  }
  RecordEnding(door, RunOutcome::Manual(reason, door.verification.callback->asRecorded));
  WaitAnyKey(door);
  DoorExit(door);
}

[[noreturn]] void EndNumberRefused(Door& door, const texting::InternationalNumber& number) {
  // Why is the SysOp's to read (it may name a setting): the log and the
  // notice say it.
  Gap(door);
  Say(door, " " + Program() + " can't send a text message to your number " +
                VisibleText(door.verification.callback->asRecorded) + ".");
  EndLeftToSysOp(
      door, kTextNumberRefused,
      " - Number cannot take a text message (" + number.refusal + "), caller not verified.",
      {"However this user's number cannot take a text message:", number.refusal + "."});
}

// Where the call-back would say what it is about to do: the offer, with the
// number the text goes to. True when the caller wants the text.
std::optional<bool> CallerWantsText(Door& door, const texting::InternationalNumber& number) {
  // The row is taken before the menu so the cursor can be put back two lines below it and the menu
  // area emptied.
  PageHeader(door);
  Gap(door);
  Say(door,
      " Instead of calling you back, " + Program() + " can send a code by text message to your");
  SayPlus(door, " phone at " + Shown(number) + ". Type that code in here to verify your number.");
  Say(door, " If that phone cannot receive text messages, choose the SysOp's manual");
  SayPlus(door, " verification. ESC returns to the menu.");
  PrintText(door, " ");
  const int row = door.io.screen.WhereY();
  SetMenuItem(door, 1, "Send me the code by text message", '1');
  SetMenuItem(door, 2, "Leave the verification to the SysOp", '2');
  const int choice = ChoiceMenu(door, 2, true);
  door.io.console.ConsoleGotoXY(1, row + 2);
  EmptyLines(door);
  // Choice 0, which the offer's text ties to ESC, means no decision, and OfferTextCode returns
  // kDeclined. Choice 1 gives true and choice 2 gives false.
  if (choice == 0) {
    return std::nullopt;
  }
  return choice == 1;
}

// One code's life: sent, typed, sent once more on request, and every ending
// after the caller chose the text.
class TextCodeRun {
 public:
  TextCodeRun(Door& door, texting::TextSettings settings, texting::InternationalNumber number)
      : door_(door), settings_(std::move(settings)), number_(std::move(number)) {}
  // The code is wiped however the run ends; copying is deleted so only one object ever holds it.
  ~TextCodeRun() { Wipe(code_); }
  TextCodeRun(const TextCodeRun&) = delete;
  TextCodeRun& operator=(const TextCodeRun&) = delete;

  [[noreturn]] void Run() {
    SendFirst();
    Say(door_, "  A text message with your code is on its way to " + Shown(number_) + ".");
    Say(door_, "  The code is valid for " + std::to_string(settings_.code_minutes) +
                   " minutes. If no text has come after a minute, press");
    SayPlus(door_, "  ENTER on an empty line to have it sent once more.");
    for (;;) {
      std::optional<std::string> entry = ReadEntry();
      // An entry typed after the deadline still counts as expired, so neither a code nor an empty
      // line can be accepted once the code has lapsed.
      if (!entry || Now() >= expiresAt_) {
        EndExpired();
      }
      if (entry->empty()) {
        Resend();
        continue;
      }
      // The entry is wiped right after the comparison, whether it was right or wrong.
      const bool right = texting::SameTextCode(code_, *entry);
      Wipe(*entry);
      if (right) {
        Verified();
      }
      // The count reaches 3 on the third wrong entry and ends the run; the first wrong entry
      // leaves 2 tries.
      if (++wrongEntries_ >= kWrongEntries) {
        EndWrongCodes();
      }
      const int left = kWrongEntries - wrongEntries_;
      Say(door_, "  That is not the code. " + std::to_string(left) +
                     (left == 1 ? " try is left." : " tries are left."));
    }
  }

 private:
  // Monotonic milliseconds, so clock changes do not move the deadline or the resend pause.
  platform::Millis Now() { return door_.io.clock.Monotonic(); }

  struct Sent {
    TextLimit limit = TextLimit::kNone;
    texting::SendResult result;
  };

  // One text with the code, counted against the limits before it goes: a
  // text the sender took but reported as failed may still cost money.
  Sent SendText() {
    // The text is recorded against the limits before it is sent; when a limit is reached, the
    // sender is never made or called.
    const texting::SentText record{door_.io.clock.Now(), door_.caller.nodeNumber, number_.digits,
                                   door_.caller.callerName};
    Sent sent;
    sent.limit = texting::RecordSentText(
        door_.io.files, door_.caller.homePath + std::string(texting::kSentTextsFile), record,
        settings_.daily_limit);
    if (sent.limit != TextLimit::kNone) {
      return sent;
    }
    Ask(door_, "  Sending the text message ... ");
    door_.io.console.ConsoleFlushOutput();
    std::unique_ptr<texting::TextSender> sender =
        door_.io.makeTextSender ? door_.io.makeTextSender(settings_) : nullptr;
    // With no factory, or a factory that returns nothing, the result keeps its defaults apart from
    // this detail.
    if (!sender) {
      sent.result.detail = "no text sender could be made";
    } else {
      std::string text = texting::ExpandTextTemplate(settings_, door_.config.BbsName(), code_);
      sent.result = sender->Send(number_.digits, text);
      Wipe(text);
    }
    // Every detail is cleaned of the code, the ones made here included, before it reaches the log,
    // the screen or a notice.
    sent.result.detail = WithoutCode(sent.result.detail, code_);
    EmptyLines(door_);
    return sent;
  }

  void SendFirst() {
    // No code means no text; that ends like a failed send, with its own reason.
    const std::optional<std::string> code = texting::MakeTextCode();
    if (!code) {
      EndNotSent("the kernel's random source failed");
    }
    code_ = *code;
    const Sent sent = SendText();
    if (sent.limit != TextLimit::kNone) {
      EndOverLimit(sent.limit);
    }
    if (!sent.result.sent) {
      EndNotSent(sent.result.detail);
    }
    // The deadline counts from the moment the send returned; for example, code_minutes 10 gives
    // 600,000 ms.
    sentAt_ = Now();
    expiresAt_ = sentAt_ + settings_.code_minutes * kMinute;
    LogEvent(door_, " - Code sent by text message to " + Shown(number_) + ".");
  }

  // The same code once more, at most once and not within a minute of the
  // first; it stays valid as long as the first text says.
  void Resend() {
    // resent_ is set before the send, so a second try that hits a limit or fails still uses up the
    // one resend.
    if (resent_) {
      Say(door_, "  The code has been sent twice already; no more texts can be sent.");
      return;
    }
    const platform::Millis waited = Now() - sentAt_;
    if (waited < kResendPause) {
      // Rounds the wait up to whole seconds. After 20,500 ms, 39,500 ms remain, (39,500 + 999) /
      // 1,000 gives 40 seconds, and the log says 20 seconds waited.
      const platform::Millis seconds = (kResendPause - waited + kSecond - 1) / kSecond;
      Say(door_, "  A new text can be sent in " + std::to_string(seconds) + " seconds.");
      LogEvent(door_, " - Text asked for again after " + std::to_string(waited / kSecond) +
                          " seconds, too early; none sent.");
      return;
    }
    resent_ = true;
    const Sent sent = SendText();
    if (sent.limit != TextLimit::kNone) {
      Say(door_, LimitCallerText(sent.limit));
      Say(door_, "  Your code stays valid.");
      LogEvent(door_, " - Code not sent again: limit of " +
                          LimitLogText(sent.limit, settings_.daily_limit) + " reached.");
    } else if (!sent.result.sent) {
      Say(door_, "  The text could not be sent again. Your code stays valid.");
      LogEvent(door_, " - Code not sent again (" + sent.result.detail + ").");
    } else {
      Say(door_, "  The code is on its way once more.");
      LogEvent(door_, " - Code sent again by text message to " + Shown(number_) + ".");
    }
  }

  // Waits for a key, but not past the deadline: nothing then. The caller's
  // time and inactivity limits and the carrier are watched as in every wait.
  std::optional<std::uint8_t> KeyBefore(platform::Millis deadline) {
    console::Console& console = door_.io.console;
    // The wait is opened before polling; each pass checks the carrier, then the deadline, then
    // idles and applies the time and inactivity limits.
    console.BeginKeyWait();
    while (!console.ConsoleKeyWaiting()) {
      EndIfCarrierLost(door_);
      if (Now() >= deadline) {
        return std::nullopt;
      }
      console.ConsoleIdle();
      console.EndIfTimeUpOrIdle();
    }
    return console.ConsoleReadKey();
  }

  // The caller's entry: digits only, at most the code's length, in a coloured
  // field; nothing when the code expires meanwhile.
  std::optional<std::string> ReadEntry() {
    Ask(door_, "  Code: ");
    SetColour(door_, ColourSlot(door_, kFieldColour));
    SetBackground(door_, ColourSlot(door_, kFieldBackground));
    // Saves the cursor, paints one blank per code digit in the field colours, and restores the
    // cursor so typing starts at the field's left edge.
    PrintText(door_, "\x1B[s" + std::string(texting::kTextCodeDigits, ' ') + "\x1B[u");
    std::string entry;
    std::optional<std::uint8_t> key;
    while ((key = KeyBefore(expiresAt_)) && *key != kEnter) {
      // Keys other than Backspace, digits and Enter are ignored, and a digit past the code's
      // length is not echoed.
      if (*key == kBackspace && !entry.empty()) {
        door_.io.console.ConsoleBackspace(1);
        entry.pop_back();
      } else if (*key >= '0' && *key <= '9' && entry.size() < texting::kTextCodeDigits) {
        door_.io.console.ConsoleWrite(std::string(1, static_cast<char>(*key)));
        entry.push_back(static_cast<char>(*key));
      }
    }
    SetBackground(door_, 0);
    EmptyLines(door_);
    // A deadline reached mid-entry wipes what was typed and reports no entry.
    if (!key) {
      Wipe(entry);
      return std::nullopt;
    }
    return entry;
  }

  [[noreturn]] void Verified() {
    Wipe(code_);
    LogEvent(door_, " - Number verified by text message.");
    // Set before the login, so a later password-failure notice says the number was verified by
    // text message.
    door_.verification.verifiedByText = true;
    SayPlus(door_, "  Thank you, " + door_.caller.callerName + ": your number is verified.");
    RunCallbackLogin(door_, *door_.verification.callback);
  }

  [[noreturn]] void EndOverLimit(TextLimit limit) {
    const std::string which = LimitLogText(limit, settings_.daily_limit);
    Say(door_, LimitCallerText(limit));
    EndLeftToSysOp(door_, LimitReason(limit),
                   " - Text message limit reached (" + which + "), caller not verified.",
                   {"However no text message could be sent to this user: the limit of",
                    which + " was reached."});
  }

  // Ends like a failed call-back: the dial-back's account action, and a
  // notice when the SysOp wants to hear of failed verifications.
  [[noreturn]] void EndFailed(TextFailure failure, std::string_view sayText,
                              std::string_view logText, std::string why,
                              std::string_view senderAnswer = {}) {
    // Records the outcome, then applies the dial-back failure action to the exit info; the notice
    // depends on the WarnFailedPassword setting.
    Wipe(code_);
    EmptyLines(door_);
    Say(door_, sayText);
    SayPlus(door_, "  Please contact the SysOp about this.");
    Ask(door_, " Press a key to return to the BBS ...");
    LogEvent(door_, logText);
    RecordEnding(door_, RunOutcome::TextFailed(failure, senderAnswer));
    ApplyAccountAction(*door_.exitInfo, door_.config.ActionDialbackFailed());
    if (door_.config.WarnFailedPassword()) {
      PostSysOpNotice(door_, TextFailedNotice(door_, std::move(why), Shown(number_)));
    }
    WaitAnyKey(door_);
    DoorExit(door_);
  }

  [[noreturn]] void EndNotSent(const std::string& detail) {
    // Only this ending passes the sender's answer on to the recorded outcome.
    EndFailed(kTextNotSent, "  Sorry, the text message could not be sent.",
              " - Text message not sent (" + detail + ").",
              "the text message could not be sent (" + detail + ").", detail);
  }

  [[noreturn]] void EndExpired() {
    EndFailed(kCodeExpired, "  Sorry, your code has expired.",
              " - Text message code expired, caller not verified.",
              "the code expired before it was entered.");
  }

  [[noreturn]] void EndWrongCodes() {
    EndFailed(kWrongCode, "  Sorry, that was the last try.",
              " - Wrong text message code entered " + std::to_string(kWrongEntries) + " times.",
              "a wrong code was entered " + std::to_string(kWrongEntries) + " times.");
  }

  Door& door_;
  texting::TextSettings settings_;
  texting::InternationalNumber number_;
  std::string code_;
  // Set only by the first send; a resend moves neither this nor expiresAt_.
  platform::Millis sentAt_ = 0;
  platform::Millis expiresAt_ = 0;
  int wrongEntries_ = 0;
  bool resent_ = false;
};

}  // namespace

// All three must hold: a text-sender factory, enabled text settings, and a line without a modem.
bool TextRoadOpen(Door& door) {
  return door.io.makeTextSender && texting::TextSettingsFrom(door.config).Enabled() &&
         LineWithoutModem(door);
}

TextOffer OfferTextCode(Door& door) {
  if (!TextRoadOpen(door)) {
    return TextOffer::kNotOffered;
  }
  texting::TextSettings settings = texting::TextSettingsFrom(door.config);
  texting::InternationalNumber number =
      texting::MakeInternationalNumber(door.verification.callback->asRecorded, settings);
  // A number the settings refuse ends the door here; the caller is never offered the text.
  if (!number.ok()) {
    EndNumberRefused(door, number);
  }
  const std::optional<bool> wantsText = CallerWantsText(door, number);
  if (!wantsText) {
    return TextOffer::kDeclined;
  }
  if (!*wantsText) {
    EndLeftToSysOp(door, kTextDeclined, " - Caller chose manual verification over a text message.",
                   {"However this user chose manual verification over a code by text message."});
  }
  // Run never returns, so nothing follows it.
  TextCodeRun(door, std::move(settings), std::move(number)).Run();
}

}  // namespace zvk
