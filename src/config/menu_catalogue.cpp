/*
 * Defines the configuration program's top bar menus and every window they open, as static tables
 * of items bound to ConfigRecord getters and setters. RunMenus draws the pull-down of
 * session.currentBarMenu, keeps each menu's position in session.menuMemory, and calls the menu's
 * action with the 1-based item chosen. Each action asks either for the pull-down to be shown again
 * over the saved screen or for a full rebuild. Nested windows follow one loop: draw a box, build
 * items from the current record, run MenuPullDown, apply the edit to session.record, and stop when
 * Esc returns 0. MenuHelpLines searches the same tables to find a field's help text by its
 * ZARVIK.CFG name.
 */
#include "config/menu_catalogue.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_keys.h"
#include "config/editors.h"
#include "config/field_editors.h"
#include "config/menu_system.h"
#include "config/title_screen.h"
#include "config/user_settings_items.h"
#include "config/utility_lifecycle.h"
#include "platform/cp437.h"
#include "shared/text_helpers.h"
#include "texting/text_settings.h"

namespace zvk::config {

using console::kBlack;
using console::kCyan;
using console::kLightCyan;
using console::kWhite;
using console::WinMakeAttr;

namespace {

// A screen rectangle handed to DrawMenuBox in top, bottom, left, right order. For example, {9, 14,
// 6, 75} spans rows 9 to 14 and columns 6 to 75.
struct Box {
  int top;
  int bottom;
  int left;
  int right;
};

// After an item's action the pull-down is shown again over what the action
// left, or the whole screen is rebuilt first.
enum class AfterAction { kShowAgain, kRebuild };

// A list item whose text is a fixed label followed by the field's value, and
// what Enter does to the field.
struct ValueItem {
  std::string_view field;  // its name in ZARVIK.CFG
  std::string_view label;
  std::string_view help;
  // value renders the current setting that is appended to label. change applies one Enter press to
  // the record.
  std::function<std::string(const ConfigRecord&)> value;
  std::function<void(ConfigRecord&)> change;
};

// Builds a yes/no item from a pair of member-function pointers. Each Enter reads the flag through
// get and writes its negation through set.
ValueItem Toggle(std::string_view field, std::string_view label, std::string_view help,
                 bool (ConfigRecord::*get)() const, void (ConfigRecord::*set)(bool)) {
  return {field, label, help,
          [get](const ConfigRecord& record) { return std::string(YesNo((record.*get)())); },
          [get, set](ConfigRecord& record) { (record.*set)(!(record.*get)()); }};
}

// Every value other than the two named actions falls to the default text.
std::string_view ActionText(AccountAction action) {
  switch (action) {
    case AccountAction::kMarkForDeletion:
      return "Set For Deletion.";
    case AccountAction::kLockOut:
      return "Lockout Account.";
    default:
      return "It's OK, Do Nothing.";
  }
}

ValueItem Action(std::string_view field, std::string_view label, std::string_view help,
                 AccountAction (ConfigRecord::*get)() const,
                 void (ConfigRecord::*set)(AccountAction)) {
  return {field, label, help,
          [get](const ConfigRecord& record) { return std::string(ActionText((record.*get)())); },
          [get, set](ConfigRecord& record) {
            // Each Enter steps the stored value by one, modulo 3, so 0 goes to 1, 1 to 2 and 2
            // back to 0. The cycle therefore covers the integer values 0 to 2 only.
            const int next = (static_cast<int>((record.*get)()) + 1) % 3;
            (record.*set)(static_cast<AccountAction>(next));
          }};
}

std::vector<MenuItem> ValueMenuItems(const ConfigSession& session,
                                     std::span<const ValueItem> items) {
  std::vector<MenuItem> menu;
  for (const ValueItem& item : items) {
    // The item text is the padded label followed by the live value, so the list always shows what
    // is in the record now.
    menu.push_back({std::string(item.label) + item.value(session.record), std::string(item.help)});
  }
  return menu;
}

void DrawBox(ConfigSession& session, const Box& box) {
  DrawMenuBox(session, box.top, box.bottom, box.left, box.right);
}

// A nested list of value items: Enter changes the chosen one and shows the
// list again on it; Esc leaves.
void RunValueList(ConfigSession& session, const Box& box, const ListPlace& place,
                  std::span<const ValueItem> items) {
  // current is 1-based and survives loop passes, so after an edit the bar comes back on the item
  // just changed.
  int current = 1;
  while (true) {
    DrawBox(session, box);
    // The menu is rebuilt on each pass because change has just altered a value shown in it.
    const std::vector<MenuItem> menu = ValueMenuItems(session, items);
    // Nested lists pass true here, while the top bar menus in RunMenus pass false.
    if (MenuPullDown(session, current, menu, place, true) == 0) {
      return;
    }
    // The chosen item is read back from current, which is 1-based, hence the minus one.
    items[static_cast<std::size_t>(current - 1)].change(session.record);
  }
}

// The field editor's colours: White text over LightCyan fill on Cyan.
void PrepareEdit(ConfigSession& session, std::string_view prompt, int column, int row) {
  HelpLine(session, prompt);
  session.screen.SetCursorPosition(column, row);
  session.screen.SetTextAttribute(WinMakeAttr(kWhite, kCyan));
}

// Undoes PrepareEdit by restoring White on Black and hiding the cursor. Every editor path calls it
// once the edit ends, whether or not the value was stored.
void FinishEdit(ConfigSession& session) {
  session.screen.SetTextAttribute(WinMakeAttr(kWhite, kBlack));
  session.windows.WinHideCursor();
}

// --- Text fields: the System windows and the modem strings ---

struct TextField {
  std::string_view field;  // its name in ZARVIK.CFG
  std::string_view label;
  std::string_view help;
  std::string_view prompt;
  std::string (ConfigRecord::*get)() const;
  void (ConfigRecord::*set)(std::string_view);
  // When afterEdit is set, it rewrites the typed text before the setter sees it. With nullptr the
  // text is stored as typed.
  std::string (*afterEdit)(std::string_view) = nullptr;
  // A directory gets its closing separator after the edit, so the editor
  // keeps the field's last place free for it.
  bool directory = false;
};

// Edits field at (column, row) in a field width characters wide; an edit
// ended with Enter is stored, after its clean-up. Paths and commands keep the
// case they were typed in: Linux names and program arguments differ by case.
void EditTextField(ConfigSession& session, const TextField& field, int column, int row, int width) {
  PrepareEdit(session, field.prompt, column, row);
  std::string text = (session.record.*field.get)();
  // A directory field of width 64 accepts 63 characters, which leaves the last column free for the
  // separator the clean-up adds.
  const int maxLength = field.directory ? width - 1 : width;
  // Only a true return from EditLine stores anything. Otherwise the record keeps its old value.
  if (EditLine(session, text, kShadeFill, maxLength, kWhite, kLightCyan)) {
    (session.record.*field.set)(field.afterEdit ? field.afterEdit(text) : text);
  }
  FinishEdit(session);
}

// A System editor window: every value shown in its field, a nested list of
// the labels, the chosen value edited in place.
void RunFieldWindow(ConfigSession& session, const Box& box, const ListPlace& place, int valueColumn,
                    int width, std::span<const TextField> fields) {
  int current = 1;
  while (true) {
    DrawBox(session, box);
    std::vector<MenuItem> menu;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      menu.push_back({std::string(fields[i].label), std::string(fields[i].help)});
      // Each value is drawn on the same row as its menu item, place.firstRow + i, starting at
      // valueColumn, so the labels and the values line up.
      ShowFieldValue(session, (session.record.*fields[i].get)(), valueColumn,
                     place.firstRow + static_cast<int>(i), width);
    }
    if (MenuPullDown(session, current, menu, place, true) == 0) {
      return;
    }
    // The edit happens in place on the chosen item's row: with firstRow 10, item 3 is edited on
    // row 12.
    EditTextField(session, fields[static_cast<std::size_t>(current - 1)], valueColumn,
                  place.firstRow + current - 1, width);
  }
}

// Paints one fixed label per row from firstRow, for windows whose menu items hold the values
// instead of the labels.
void WriteRowLabels(ConfigSession& session, int column, int firstRow,
                    std::span<const std::string_view> labels) {
  for (std::size_t i = 0; i < labels.size(); ++i) {
    session.windows.WinWriteAt(firstRow + static_cast<int>(i), column,
                               WinMakeAttr(kLightCyan, kBlack), labels[i]);
  }
}

// An emptied log name falls back to the program name in capitals plus ".LOG". Any other text is
// kept as typed.
std::string LogFileAfterEdit(std::string_view text) {
  return text.empty() ? UpperCase(kProgramName) + ".LOG" : std::string(text);
}

// --- System ---

std::span<const TextField> SiteFields() {
  // The function-local static table is built once and handed out as a span, so the window and
  // MenuHelpLines read the same entries.
  static const TextField kFields[] = {
      {"BbsName", "BBS Name", "The name of this bulletin board system",
       "Enter the name of your Bulletin Board System", &ConfigRecord::BbsName,
       &ConfigRecord::SetBbsName},
      {"SysOpName", "SysOp Real Name", "The name of the System Operator",
       "Enter the SysOp's full name", &ConfigRecord::SysOpName, &ConfigRecord::SetSysOpName},
      {"MessageSenderName", "Message Name", "The name of the welcome message sender",
       "Enter the message sender name", &ConfigRecord::MessageSenderName,
       &ConfigRecord::SetMessageSenderName},
      {"BbsLocation", "Location", "Name of town, province/state/country where BBS is located",
       "Enter the BBS location", &ConfigRecord::BbsLocation, &ConfigRecord::SetBbsLocation},
  };
  return kFields;
}

void RunSiteInformation(ConfigSession& session) {
  // The four fields sit on rows 10 to 13 inside box rows 9 to 14, with 50-column values starting
  // at column 24.
  RunFieldWindow(session, {9, 14, 6, 75}, {8, 10, 8, 15}, 24, 50, SiteFields());
}

std::span<const TextField> PathFields() {
  static const TextField kFields[] = {
      {"BbsSystemPath", "BBS System", "Full path (& filename) to your BBS system files",
       "Enter full PATH to your RemoteAccess system files", &ConfigRecord::BbsSystemPath,
       &ConfigRecord::SetBbsSystemPath, WithTrailingSeparator, true},
      {"MsgBasePath", "Msgbase", "Path and filename of your message base",
       "Enter full PATH to the HMB *or* full PATH and FILENAME to JAMBase",
       &ConfigRecord::MsgBasePath, &ConfigRecord::SetMsgBasePath},
      {"UserFilePath", "User File", "Path and filename of your BBS user file",
       "Enter full PATH to your BBS user file", &ConfigRecord::UserFilePath,
       &ConfigRecord::SetUserFilePath, WithTrailingSeparator, true},
      {"LogFileName", "Log File", "Path and filename to your log file",
       "Enter path and filename of your BBS log", &ConfigRecord::LogFileName,
       &ConfigRecord::SetLogFileName, LogFileAfterEdit},
      {"EditorCommand", "Editor", "Path and filename of your external message editor [+]",
       "Enter path and filename of your external editor (Such as Korvent!) [+]",
       &ConfigRecord::EditorCommand, &ConfigRecord::SetEditorCommand},
  };
  return kFields;
}

void RunSystemPaths(ConfigSession& session) {
  // The five fields sit on rows 10 to 14 inside box rows 9 to 15, with 64-column values starting
  // at column 15.
  RunFieldWindow(session, {9, 15, 1, 80}, {3, 10, 3, 11}, 15, 64, PathFields());
}

std::span<const TextField> ScreenFields() {
  static const TextField kFields[] = {
      {"PageHeaderScreen", "Page Header",
       "Full path and filename (without extension) to page header ANSi [+]",
       "Enter full path and filename (without extension) to \"Page Header\" ANSi [+]",
       &ConfigRecord::PageHeaderScreen, &ConfigRecord::SetPageHeaderScreen},
      {"Tutor1Screen", "Tutor #1",
       "Full path and filename (without extension) to tutor screen #1 [+]",
       "Enter full path and filename (without extension) to your \"Tutor 1\" ANSi [+]",
       &ConfigRecord::Tutor1Screen, &ConfigRecord::SetTutor1Screen},
      {"Tutor2Screen", "Tutor #2",
       "Full path and filename (without extension) to tutor screen #2 [+]",
       "Enter full path and filename (without extension) to your \"Tutor 2\" ANSi [+]",
       &ConfigRecord::Tutor2Screen, &ConfigRecord::SetTutor2Screen},
      {"Callback1Screen", "Callback #1",
       "Full path and filename (without extension) to callback screen #1 [+]",
       "Enter full path and filename (without extension) to your \"Callback 1\" ANSi [+]",
       &ConfigRecord::Callback1Screen, &ConfigRecord::SetCallback1Screen},
      {"Callback2Screen", "Callback #2",
       "Full path and filename (without extension) to callback screen #2 [+]",
       "Enter full path and filename (without extension) to your \"Callback 2\" ANSi [+]",
       &ConfigRecord::Callback2Screen, &ConfigRecord::SetCallback2Screen},
      {"UserStatsScreen", "User Stats",
       "Full path and filename (without extension) to user statistics screen [+]",
       "Enter full path and filename (without extension) to your \"User Stats\" ANSi [+]",
       &ConfigRecord::UserStatsScreen, &ConfigRecord::SetUserStatsScreen},
  };
  return kFields;
}

void RunDefinableScreens(ConfigSession& session) {
  // The six fields sit on rows 10 to 15 inside box rows 9 to 16, with 62-column values starting at
  // column 17.
  RunFieldWindow(session, {9, 16, 1, 80}, {3, 10, 3, 13}, 17, 62, ScreenFields());
}

// item is the 1-based choice in the System menu, and 6 or anything higher reaches the default.
AfterAction SystemAction(ConfigSession& session, int item) {
  switch (item) {
    case 1:
      // The program exits only after a successful save. When the save fails, the menu is shown
      // again so another choice can be made.
      if (SaveRecordOrSay(session)) {
        ExitScreen(session);
      }
      return AfterAction::kShowAgain;
    case 2:
      ExitScreen(session);
    case 3:
      // These windows ask for a rebuild, so RunMenus redraws the background and the bar instead of
      // restoring the image saved before the action.
      RunSiteInformation(session);
      return AfterAction::kRebuild;
    case 4:
      RunSystemPaths(session);
      return AfterAction::kRebuild;
    case 5:
      RunDefinableScreens(session);
      return AfterAction::kRebuild;
    default:
      ShowProgramInformation(session);
      return AfterAction::kRebuild;
  }
}

// --- Manager ---

std::span<const ValueItem> SysOpMessageItems() {
  // The labels are padded to one width so the yes/no values line up in a single column.
  static const ValueItem kItems[] = {
      Toggle("WarnDuplicateNumber", "Duplicate Number  ",
             "Should Zarvik warn the SysOp if the user has entered someone elses number?",
             &ConfigRecord::WarnDuplicateNumber, &ConfigRecord::SetWarnDuplicateNumber),
      Toggle("WarnPreviouslyCalled", "Previously Called ",
             "Should Zarvik warn the SysOp if the user's number has been called previously?",
             &ConfigRecord::WarnPreviouslyCalled, &ConfigRecord::SetWarnPreviouslyCalled),
      Toggle("WarnWrongFormat", "Wrong Format      ",
             "Should Zarvik warn the SysOp if the number is not in North American format?",
             &ConfigRecord::WarnWrongFormat, &ConfigRecord::SetWarnWrongFormat),
      Toggle("WarnBadNumber", "Bad Number        ",
             "Should Zarvik warn the SysOp if the number is found in PHONENUM.CTL?",
             &ConfigRecord::WarnBadNumber, &ConfigRecord::SetWarnBadNumber),
      Toggle("WarnFailedPassword", "Failed Password   ",
             "Should Zarvik warn the SysOp if the user fails their password after callback?",
             &ConfigRecord::WarnFailedPassword, &ConfigRecord::SetWarnFailedPassword),
      Toggle("WarnOutOfHours", "Out Of Hours      ",
             "Should Zarvik inform the SysOp if an LD user attempts callback out of hours?",
             &ConfigRecord::WarnOutOfHours, &ConfigRecord::SetWarnOutOfHours),
      Toggle("WarnNoAutoVerify", "No Auto Verify    ",
             "Should Zarvik inform the SysOp of a user who requires manual verification?",
             &ConfigRecord::WarnNoAutoVerify, &ConfigRecord::SetWarnNoAutoVerify),
  };
  return kItems;
}

void RunSysOpMessages(ConfigSession& session) {
  // The seven items sit on rows 7 to 13 inside box rows 6 to 14.
  RunValueList(session, {6, 14, 24, 48}, {26, 7, 26, 21}, SysOpMessageItems());
}

std::span<const ValueItem> ActionItems() {
  // Each label ends in ": " at the same width, so every action text starts in one column.
  static const ValueItem kItems[] = {
      Action("ActionDuplicateNumber", "Duplicate Number  : ",
             "How should Zarvik react if user entered someone elses number?",
             &ConfigRecord::ActionDuplicateNumber, &ConfigRecord::SetActionDuplicateNumber),
      Action("ActionPreviouslyCalled", "Previously Called : ",
             "How should Zarvik react if this number has been previously called?",
             &ConfigRecord::ActionPreviouslyCalled, &ConfigRecord::SetActionPreviouslyCalled),
      Action("ActionBadNumber", "Bad Number        : ",
             "How should Zarvik react if the number is found in PHONENUM.CTL?",
             &ConfigRecord::ActionBadNumber, &ConfigRecord::SetActionBadNumber),
      Action("ActionFailedPassword", "Failed Password   : ",
             "How should Zarvik react if the user fails their password after callback?",
             &ConfigRecord::ActionFailedPassword, &ConfigRecord::SetActionFailedPassword),
      Action("ActionDialbackFailed", "Dial-back Failed  : ",
             "How should Zarvik react if connection cannot be re-established?",
             &ConfigRecord::ActionDialbackFailed, &ConfigRecord::SetActionDialbackFailed),
  };
  return kItems;
}

void RunActionToggles(ConfigSession& session) {
  // The five items sit on rows 8 to 12 inside box rows 7 to 13.
  RunValueList(session, {7, 13, 18, 61}, {20, 8, 20, 40}, ActionItems());
}

// Items 1 to 4 open their own editors, and item 5 or higher opens Action Toggles. All of them
// return kShowAgain, so the screen saved before the action is restored.
AfterAction ManagerAction(ConfigSession& session, int item) {
  switch (item) {
    case 1:
      RunLocalCallManager(session);
      break;
    case 2:
      RunLocalPrefixImport(session);
      break;
    case 3:
      RunCallbackHoursEditor(session);
      break;
    case 4:
      RunSysOpMessages(session);
      break;
    default:
      RunActionToggles(session);
      break;
  }
  return AfterAction::kShowAgain;
}

// --- Toggles ---

std::span<const ValueItem> ToggleItems() {
  // These items are listed straight in the Toggles pull-down through BarMenus, so their order is
  // also the item numbers TogglesAction receives.
  static const ValueItem kItems[] = {
      Toggle("UseJamBase", "Use JamBASE          ",
             "Should Zarvik post welcome messages to JamBASE?", &ConfigRecord::UseJamBase,
             &ConfigRecord::SetUseJamBase),
      Toggle("UseDorinfoX", "Use DORINFOx.DEF     ",
             "Does your BBS package use DORINFOx.DEF (PB), or only DORINFO1.DEF (RA)?",
             &ConfigRecord::UseDorinfoX, &ConfigRecord::SetUseDorinfoX),
      Toggle("PostWelcomeMessage", "Post Welcome Message ",
             "Should Zarvik post new users a welcome message? (WELCOME.?)",
             &ConfigRecord::PostWelcomeMessage, &ConfigRecord::SetPostWelcomeMessage),
      // The door writes the password in clear into the caller's comment
      // field when this is on; the help line says so.
      Toggle("PasswordToComment", "Password To Comment  ",
             "Should Zarvik store the user's password in clear text in their comment field?",
             &ConfigRecord::PasswordToComment, &ConfigRecord::SetPasswordToComment),
      Toggle("NewUserMessages", "New User Messages    ",
             "Should Zarvik make users post an introduction message to the SysOp? [+]",
             &ConfigRecord::NewUserMessages, &ConfigRecord::SetNewUserMessages),
  };
  return kItems;
}

AfterAction TogglesAction(ConfigSession& session, int item) {
  // Toggles opens no window: the chosen item is flipped at once. The pull-down then shows the new
  // value, because BarMenus builds its items from the record on every pass.
  ToggleItems()[static_cast<std::size_t>(item - 1)].change(session.record);
  return AfterAction::kShowAgain;
}

// --- Colors ---

AfterAction ColorsAction(ConfigSession& session, int item) {
  // Item 3 or higher resets the colours to their defaults.
  switch (item) {
    case 1:
      RunOnlineScreenColours(session);
      break;
    case 2:
      RunCallbackScreenColours(session);
      break;
    default:
      RunDefaultColours(session);
      break;
  }
  return AfterAction::kShowAgain;
}

// --- Modem ---

std::span<const TextField> CommandStringFields() {
  static const TextField kFields[] = {
      {"ModemInitString", "", "Enter your MODEM initialization string",
       "Enter your modems initialization string", &ConfigRecord::ModemInitString,
       &ConfigRecord::SetModemInitString},
      {"ModemDialString", "", "Enter your MODEM dialing string", "Enter your modems dialing string",
       &ConfigRecord::ModemDialString, &ConfigRecord::SetModemDialString},
      {"ModemOffHookString", "", "Command string used to take modem offhook",
       "Enter your modems offhook string", &ConfigRecord::ModemOffHookString,
       &ConfigRecord::SetModemOffHookString},
      {"ModemOnHookString", "", "Command string used to place modem onhook",
       "Enter your modems onhook string", &ConfigRecord::ModemOnHookString,
       &ConfigRecord::SetModemOnHookString},
      {"LongDistancePrefix", "", "Dial prefix used for long-distance calling",
       "Enter your long-distance calling prefix", &ConfigRecord::LongDistancePrefix,
       &ConfigRecord::SetLongDistancePrefix},
  };
  return kFields;
}

void RunCommandStrings(ConfigSession& session) {
  // The labels in this table are empty, because the menu items show the values themselves. kLabels
  // are painted to their left by WriteRowLabels.
  const std::span<const TextField> fields = CommandStringFields();
  static constexpr std::string_view kLabels[] = {" Initialization String", " Dialing String",
                                                 " Off Hook String", " On Hook String",
                                                 " Long-Distance Prefix"};
  constexpr int kWidth = 42;
  const ListPlace place{31, 10, 31, kWidth};
  int current = 1;
  while (true) {
    DrawBox(session, {9, 15, 7, 74});
    WriteRowLabels(session, 8, place.firstRow, kLabels);
    std::vector<MenuItem> menu;
    for (const TextField& field : fields) {
      // Each item's text is the field's current value sized by PaddedValue to kWidth, so the
      // highlight moves over the values.
      menu.push_back({PaddedValue((session.record.*field.get)(), kWidth), std::string(field.help)});
    }
    if (MenuPullDown(session, current, menu, place, true) == 0) {
      return;
    }
    // The edit starts at the bar's column on the chosen row, in the same 42-column width: item 2
    // is edited on row 11.
    EditTextField(session, fields[static_cast<std::size_t>(current - 1)], place.barColumn,
                  place.firstRow + current - 1, kWidth);
  }
}

// One numeric row of the Values window. get and set are std::function so that byte-sized fields
// can be widened to, and narrowed from, the uint16_t the number editor works on.
struct NumberField {
  std::string_view field;  // its name in ZARVIK.CFG
  std::string_view help;
  std::string_view prompt;
  // Passed unchanged to EditNumber, which decides from it which values the editor accepts.
  NumberRule rule;
  std::function<std::uint16_t(const ConfigRecord&)> get;
  std::function<void(ConfigRecord&, std::uint16_t)> set;
};

std::span<const NumberField> ModemValueFields() {
  using R = ConfigRecord;
  static const NumberField kFields[] = {
      {"CallAttempts", "Number of times Zarvik will attempt to call user",
       "Enter the times Zarvik will attempt to establish a connection", NumberRule::kByte,
       [](const R& r) { return std::uint16_t{r.CallAttempts()}; },
       [](R& r, std::uint16_t v) { r.SetCallAttempts(static_cast<std::uint8_t>(v)); }},
      {"RedialDelay", "Delay in seconds between modem redials", "Enter Redial Delay in Seconds",
       NumberRule::kCappedWord, [](const R& r) { return r.RedialDelay(); },
       [](R& r, std::uint16_t v) { r.SetRedialDelay(v); }},
      {"ResponseTime", "Configure time delay in seconds for modem response for commands",
       "Enter MODEM response time for commands", NumberRule::kCappedWord,
       [](const R& r) { return r.ResponseTime(); },
       [](R& r, std::uint16_t v) { r.SetResponseTime(v); }},
      {"DialingTime", "Configure time delay in seconds for connection during callback",
       "Enter time in seconds to wait for connection during callback", NumberRule::kCappedWord,
       [](const R& r) { return r.DialingTime(); },
       [](R& r, std::uint16_t v) { r.SetDialingTime(v); }},
      {"PasswordTries", "Number of times user can fail password for disconnecting",
       "Enter the number of times the user can fail their password attempts", NumberRule::kByte,
       [](const R& r) { return std::uint16_t{r.PasswordTries()}; },
       [](R& r, std::uint16_t v) { r.SetPasswordTries(static_cast<std::uint8_t>(v)); }},
      {"WelcomeBoard", "Enter the board number for Newuser welcome messages",
       "Enter message board number", NumberRule::kCappedWord,
       [](const R& r) { return r.WelcomeBoard(); },
       [](R& r, std::uint16_t v) { r.SetWelcomeBoard(v); }},
  };
  return kFields;
}

void RunModemValues(ConfigSession& session) {
  const std::span<const NumberField> fields = ModemValueFields();
  static constexpr std::string_view kLabels[] = {" Call Attempts",  " Redial Delay",
                                                 " Response Time",  " Dialing Time",
                                                 " Password Tries", " Board Number"};
  constexpr int kWidth = 5;
  // The six values sit on rows 10 to 15, each five columns wide starting at column 46, inside box
  // rows 9 to 16.
  const ListPlace place{46, 10, 46, kWidth};
  int current = 1;
  while (true) {
    DrawBox(session, {9, 16, 29, 52});
    WriteRowLabels(session, 30, place.firstRow, kLabels);
    std::vector<MenuItem> menu;
    for (const NumberField& field : fields) {
      menu.push_back({PaddedValue(std::to_string(field.get(session.record)), kWidth),
                      std::string(field.help)});
    }
    if (MenuPullDown(session, current, menu, place, true) == 0) {
      return;
    }
    const NumberField& field = fields[static_cast<std::size_t>(current - 1)];
    PrepareEdit(session, field.prompt, place.barColumn, place.firstRow + current - 1);
    std::uint16_t value = field.get(session.record);
    // EditNumber works on a local copy, so an edit that does not return true leaves the record
    // unchanged.
    if (EditNumber(session, value, kShadeFill, field.rule)) {
      field.set(session.record, value);
    }
    FinishEdit(session);
  }
}

// --- Modem > Text Messages ---

// One row of the Text Messages window. Every value is stored through the
// configuration's key of the same name, so the menu applies the checks the
// text import does (the template's length, digits-only prefixes, ranges).
struct TextMessageItem {
  std::string_view field;  // its name in ZARVIK.CFG and its key
  std::string_view label;
  std::string_view help;
  std::string_view prompt;
};

std::span<const TextMessageItem> TextMessageItems() {
  static const TextMessageItem kItems[] = {
      {"TextSender", "Sender", "How codes are sent by text message: Off, Modem, Program or Spool",
       ""},
      {"TextDevice", "Modem Device", "Serial device of the GSM modem or phone (Modem sender)",
       "Enter the GSM modem's device, such as /dev/ttyUSB0"},
      {"TextProgram", "Program", "Command that sends a text, with %NUMBER% and %TEXT% (Program)",
       "Enter the command line; %NUMBER% and %TEXT% are filled in, no shell is used"},
      {"TextSpoolDir", "Spool Dir", "smstools' outgoing directory for text files (Spool sender)",
       "Enter the spool directory, such as /var/spool/sms/outgoing"},
      {"TextCountryCode", "Country Code", "Country code put in front of national numbers (44)",
       "Enter your country code, 1 to 3 digits"},
      {"TextTrunkPrefix", "Trunk Prefix", "Prefix removed from national numbers (0 or 1)",
       "Enter the trunk prefix of national numbers, or nothing"},
      {"TextInternationalPrefix", "Intl Prefix", "Prefix of numbers dialled abroad (00 or 011)",
       "Enter the international dialling prefix"},
      {"TextTemplate", "Template", "The text sent: %BBS%, %CODE% and %MINUTES% are filled in",
       "Enter the text; it must hold %CODE% and fit one text of 160 characters"},
      {"TextDailyLimit", "Daily Limit", "Texts sent in 24 hours across all nodes (0 = 50)",
       "Enter the most texts to send in 24 hours"},
      {"TextCodeMinutes", "Code Minutes", "Minutes a code is valid (0 = 10, at most 60)",
       "Enter the minutes a code stays valid"},
  };
  return kItems;
}

const ConfigKey& TextMessageKey(std::string_view field) {
  // Looks the key up by the item's field name. The items above use names that are also
  // configuration keys.
  return *FindConfigKey(field);
}

// Says why a value was not stored, until a key is pressed.
void ShowRefusal(ConfigSession& session, std::string_view problem) {
  // The screen under the box is saved first and handed to CloseMessageBoxOnKey, so it comes back
  // once a key is pressed.
  platform::ScreenImage underBox{};
  session.windows.WinSaveScreen(underBox);
  HelpLine(session, "Press any key");
  MessageBox(session, "Not Stored");
  // The problem text is wrapped onto at most two rows of 66 columns, and any further text is not
  // shown.
  constexpr std::size_t kWidth = 66;
  std::string rest(problem);
  int row = 1;
  while (!rest.empty() && row <= 2) {
    // The break falls at the last space at or before index 66. A 100-character text with its space
    // at 60 prints 60 characters, then the remaining 39 once the space is skipped.
    std::size_t cut = rest.size() <= kWidth ? rest.size() : rest.rfind(' ', kWidth);
    // With no space to break at, or a space only at index 0, the line is cut hard at 66
    // characters. Each pass therefore removes at least one character.
    if (cut == std::string::npos || cut == 0) {
      cut = std::min(rest.size(), kWidth);
    }
    session.screen.GotoXY(1, row++);
    session.windows.WinWriteClassColored(" " + rest.substr(0, cut), false);
    // At a break the space goes with the printed piece, while a final piece is erased whole.
    rest.erase(0, cut == rest.size() ? cut : cut + 1);
  }
  session.screen.GotoXY(1, 3);
  // Printed on row 3 whatever the problem's length, because the two wrapped rows end at 2.
  session.windows.WinWriteClassColored(" The value is kept as it was.", false);
  CloseMessageBoxOnKey(session, underBox);
}

void StoreTextMessageValue(ConfigSession& session, const TextMessageItem& item,
                           std::string_view cp437) {
  // The editor works in CP437 screen text, so the value is converted to UTF-8 before it goes
  // through the configuration key.
  const std::string text = platform::Cp437ToUtf8(cp437);
  // SetElement applies the key's own checks and returns a problem text when it refuses the value.
  // Only that refusal is shown here.
  if (auto problem = SetElement(session.record, TextMessageKey(item.field), 1, text)) {
    ShowRefusal(session, *problem);
  }
}

void EditTextMessageItem(ConfigSession& session, const TextMessageItem& item, int row,
                         int valueColumn, int editRow) {
  const ConfigKey& key = TextMessageKey(item.field);
  if (key.kind == KeyKind::kSender) {
    // Each Enter steps the sender through four values, 0 to 3, so 3 wraps back to 0.
    const int next = (session.record.TextSender() + 1) % 4;
    session.record.SetTextSender(static_cast<std::uint8_t>(next));
    return;
  }
  if (key.kind == KeyKind::kNumber) {
    PrepareEdit(session, item.prompt, valueColumn, row);
    // The number is read as 16 bits straight from the record image at the key's offset. It is
    // edited under the plain word rule and then stored as decimal text through SetElement, so the
    // key's own range check decides.
    std::uint16_t value = session.record.Image().U16(key.offset);
    if (EditNumber(session, value, kShadeFill, NumberRule::kWord)) {
      StoreTextMessageValue(session, item, std::to_string(value));
    }
    FinishEdit(session);
    return;
  }
  // Texts are edited on the window's wide row, where the longest fits.
  constexpr int kEditColumn = 3;
  PrepareEdit(session, item.prompt, kEditColumn, editRow);
  // The key's capacity bounds both the text read from the image and the length the editor allows.
  std::string text(session.record.Image().Str(key.offset, key.capacity));
  if (EditLine(session, text, kShadeFill, static_cast<int>(key.capacity), kWhite, kLightCyan)) {
    StoreTextMessageValue(session, item, text);
  }
  FinishEdit(session);
}

std::string TextMessageValue(const ConfigRecord& record, const TextMessageItem& item) {
  const ConfigKey& key = TextMessageKey(item.field);
  if (key.kind == KeyKind::kText) {
    // Text values are shown raw from the image, while numbers and the sender are formatted by
    // ElementText.
    return std::string(record.Image().Str(key.offset, key.capacity));
  }
  return ElementText(record, key, 1);  // a number or a sender's name: ASCII
}

void RunTextMessages(ConfigSession& session) {
  const std::span<const TextMessageItem> items = TextMessageItems();
  constexpr int kTop = 8;  // below the Modem pull-down, which stays in sight
  constexpr int kValueColumn = 17;
  constexpr int kValueWidth = 62;
  const ListPlace place{3, kTop + 1, 3, 13};
  // With kTop 8 and ten items, the items fill rows 9 to 18, row 19 stays blank, texts are edited
  // on row 20 and the box closes on row 21.
  const int editRow = kTop + static_cast<int>(items.size()) + 2;
  int current = 1;
  while (true) {
    DrawBox(session, {kTop, editRow + 1, 1, 80});
    std::vector<MenuItem> menu;
    for (std::size_t i = 0; i < items.size(); ++i) {
      menu.push_back({std::string(items[i].label), std::string(items[i].help)});
      std::string value = TextMessageValue(session.record, items[i]);
      // A value over 62 characters shows its first 59 characters followed by "...". A
      // 100-character template is shown this way.
      if (value.size() > static_cast<std::size_t>(kValueWidth)) {
        value.resize(static_cast<std::size_t>(kValueWidth - 3));
        value += "...";
      }
      ShowFieldValue(session, value, kValueColumn, place.firstRow + static_cast<int>(i),
                     kValueWidth);
    }
    // Esc returns 0 and leaves the window. Any other choice edits that item, and the loop redraws
    // every value afterwards.
    if (MenuPullDown(session, current, menu, place, true) == 0) {
      return;
    }
    EditTextMessageItem(session, items[static_cast<std::size_t>(current - 1)],
                        place.firstRow + current - 1, kValueColumn, editRow);
  }
}

AfterAction ModemAction(ConfigSession& session, int item) {
  if (item == 1) {
    RunCommandStrings(session);
  } else if (item == 2) {
    RunModemValues(session);
  } else {
    RunTextMessages(session);
    // Text Messages asks RunMenus for a rebuild, while the other two Modem items let the saved
    // screen be restored.
    return AfterAction::kRebuild;
  }
  return AfterAction::kShowAgain;
}

// --- Access ---

std::span<const ValueItem> AccessToggleItems() {
  static const ValueItem kItems[] = {
      Toggle("AutoValidateLd", "Auto validate LD callers   ",
             "Should Zarvik automatically upgrade Long Distance calls?",
             &ConfigRecord::AutoValidateLd, &ConfigRecord::SetAutoValidateLd),
      Toggle("AutoValidateEmsi", "Auto validate EMSI callers ",
             "Should Zarvik automatically upgrade users calling with EMSI?",
             &ConfigRecord::AutoValidateEmsi, &ConfigRecord::SetAutoValidateEmsi),
      Toggle("LdCallback", "Long distance callback     ",
             "Should Zarvik return Long Distance calls during specified hours?",
             &ConfigRecord::LdCallback, &ConfigRecord::SetLdCallback),
      Toggle("CheckUserFile", "Check userFile             ",
             "Should Zarvik check the user database for duplicate phone numbers?",
             &ConfigRecord::CheckUserFile, &ConfigRecord::SetCheckUserFile),
      Toggle("CheckNumberLog", "Check number log           ",
             "Should Zarvik check it's log of previously verified numbers?",
             &ConfigRecord::CheckNumberLog, &ConfigRecord::SetCheckNumberLog),
      Toggle("UsaNumberFormat", "USA number format          ",
             "Should Zarvik only expect/verify numbers in the xxx-xxx-xxxx format?",
             &ConfigRecord::UsaNumberFormat, &ConfigRecord::SetUsaNumberFormat),
      Toggle("LogoffUnverified", "Logoff unverified callers  ",
             "Should Zarvik logoff users who refuse verification?", &ConfigRecord::LogoffUnverified,
             &ConfigRecord::SetLogoffUnverified),
      Toggle("LockoutUnverified", "Lockout unverified callers ",
             "Should Zarvik lockout users who refuse verification?",
             &ConfigRecord::LockoutUnverified, &ConfigRecord::SetLockoutUnverified),
      Toggle("ScanBadNumberFile", "Scan bad number file       ",
             "Should Zarvik scan the bad number file for unauthorized prefixes/suffixes?",
             &ConfigRecord::ScanBadNumberFile, &ConfigRecord::SetScanBadNumberFile),
  };
  return kItems;
}

void RunAccessToggles(ConfigSession& session) {
  // The screen is saved in session.popup before the list and restored after it, in addition to the
  // image RunMenus keeps around every action.
  session.windows.WinSaveScreen(session.popup);
  RunValueList(session, {5, 15, 29, 62}, {31, 6, 31, 30}, AccessToggleItems());
  session.windows.WinRestoreScreen(session.popup);
}

AfterAction AccessAction(ConfigSession& session, int item) {
  if (item == 1) {
    RunUserSettings(session);
  } else {
    RunAccessToggles(session);
  }
  return AfterAction::kShowAgain;
}

// --- The bar menus ---

constexpr std::string_view kCallingHoursHelp = "Long distance call back hours setup";

// One top-bar pull-down: its box, its list place, a builder for its items and its action. BarMenus
// keeps them in bar order, indexed by session.currentBarMenu - 1.
struct BarMenu {
  Box box;
  ListPlace place;
  std::function<std::vector<MenuItem>(const ConfigSession&)> items;
  AfterAction (*action)(ConfigSession&, int);
};

// Wraps a fixed list in the same builder signature as Toggles, whose items change with the record.
std::function<std::vector<MenuItem>(const ConfigSession&)> FixedItems(std::vector<MenuItem> items) {
  return [items = std::move(items)](const ConfigSession&) { return items; };
}

const std::vector<BarMenu>& BarMenus() {
  // The six entries are, in bar order, System, Manager, Toggles, Colors, Modem and Access. Each
  // entry's action receives the 1-based item chosen from its list.
  static const std::vector<BarMenu> kMenus = {
      {{3, 10, 1, 23},
       {3, 4, 3, 19},
       FixedItems({{"Save & Exit", "Save current settings and exit configuration"},
                   {"Exit Without Save", "Exit configuration without saving settings"},
                   {"Site Information", "Configure BBSname, SysOpname, Location"},
                   {"System Paths", "Path and filename configuration"},
                   {"Definable Screens", "Definable screen filename configuration"},
                   {"Program Information", "Program information & support"}}),
       SystemAction},
      {{3, 9, 12, 34},
       {14, 4, 14, 19},
       FixedItems(
           {{"Local Call Manager", "Local call prefix definition editor"},
            {"Local Prefix Import", "Import local prefix list from a textfile"},
            {"LD Calling Hours", std::string(kCallingHoursHelp)},
            {"SysOp Messages", "Configure warning messages that should be sent to the SysOp"},
            {"Action Toggles", "Configure toggles which control how Zarvik responds to errors"}}),
       ManagerAction},
      {{3, 9, 24, 51},
       {26, 4, 26, 24},
       [](const ConfigSession& session) { return ValueMenuItems(session, ToggleItems()); },
       TogglesAction},
      {{3, 7, 36, 55},
       {38, 4, 38, 16},
       FixedItems(
           {{"Online Screens", "Configure colours for screens displayed to the user"},
            {"Callback Screen", "Configure colour scheme for callback/dialing screen"},
            {"Default Settings", "Reset all colours to their default installation settings"}}),
       ColorsAction},
      {{3, 7, 47, 65},
       {49, 4, 49, 15},
       FixedItems({{"Command Strings", "MODEM command strings"},
                   {"Values", "Value configuration"},
                   {"Text Messages",
                    "Verification codes by text message for callers without "
                    "a modem"}}),
       ModemAction},
      {{3, 6, 57, 74},
       {59, 4, 59, 14},
       FixedItems({{"User Settings", "Configure user verification settings"},
                   {"Access Toggles", "Configure toggles relating to access control"}}),
       AccessAction},
  };
  return kMenus;
}

void RebuildScreen(ConfigSession& session) {
  session.windows.WinRestoreScreen(session.background);
  // The window is reset to an empty, default-constructed value before the help line and the bar
  // are drawn.
  session.screen.SetWindow({});
  ListHelpLine(session, "");
  MenuBar(session);
}

}  // namespace

void RunMenus(ConfigSession& session) {
  while (true) {
    RebuildScreen(session);
    while (true) {
      // currentBarMenu is 1-based and is read again on every pass.
      const int menuIndex = session.currentBarMenu - 1;
      const BarMenu& menu = BarMenus()[static_cast<std::size_t>(menuIndex)];
      DrawBox(session, menu.box);
      const std::vector<MenuItem> items = menu.items(session);
      // Each bar menu's position is kept in its own menuMemory slot, so reopening a menu puts the
      // bar back on its last choice.
      const int chosen =
          MenuPullDown(session, session.menuMemory[static_cast<std::size_t>(menuIndex)], items,
                       menu.place, false);
      // A 0 leaves the inner loop, so the screen is rebuilt from the background before the next
      // pull-down.
      if (chosen == 0) {
        break;
      }
      // What the item opened is cleared away before the pull-down is shown
      // again, so no piece of a closed window stays on the screen.
      platform::ScreenImage underAction{};
      session.windows.WinSaveScreen(underAction);
      // A rebuild request skips the restore below, and the outer loop redraws everything instead.
      if (menu.action(session, chosen) == AfterAction::kRebuild) {
        break;
      }
      // Restoring the image taken before the action removes whatever window it opened, under the
      // pull-down that is drawn next.
      session.windows.WinRestoreScreen(underAction);
    }
  }
}

namespace {

template <typename Item>
std::vector<std::string> HelpOfNamed(std::span<const Item> items, std::string_view field) {
  for (const Item& item : items) {
    if (item.field == field) {
      return {std::string(item.help)};
    }
  }
  return {};
}

// Maps a user-settings grid item to its configuration name, with flag items named by grid column.
// A combination not listed here gives an empty name.
std::string_view UserItemField(const UserItem& item) {
  switch (item.kind) {
    case UserItemKind::kSecurity:
      return "NewSecurityLevel";
    case UserItemKind::kFlags:
      switch (item.column) {
        case GridColumn::kLocalVerified:
          return "LocalVerifiedFlags";
        case GridColumn::kLdAutoUpgrade:
          return "LdAutoUpgradeFlags";
        case GridColumn::kLdVerified:
          return "LdVerifiedFlags";
      }
      break;
    case UserItemKind::kUpdate:
      return "UpdateSecurityFlags";
    case UserItemKind::kSubscription:
      return "SubscriptionDays";
    case UserItemKind::kGroup:
      return "NewUserGroup";
    case UserItemKind::kHangUp:
      return "HangUpAfterUpgrade";
    case UserItemKind::kExemption:
      return "ExemptionLevel";
  }
  return "";
}

// The grid's items come in column order within each kind, so a per-column
// field's lines are in grid-column order 1, 2, 3.
std::vector<std::string> UserSettingsHelp(std::string_view field) {
  // Collects the help of every grid item that shares the name. A per-column field gets one line
  // per column, and a single field gets one line.
  std::vector<std::string> lines;
  for (const UserItem& item : UserItems()) {
    if (UserItemField(item) == field) {
      lines.push_back(UserItemHelp(item));
    }
  }
  return lines;
}

}  // namespace

std::vector<std::string> MenuHelpLines(std::string_view field) {
  // Colour fields and the calling hours are answered first, because none of the tables searched
  // below holds them.
  if (field == "OnlineColors" || field == "CallbackColors") {
    return ColourEntryHelp(field == "OnlineColors");
  }
  if (field == "CallbackHours") {
    return {std::string(kCallingHoursHelp)};
  }
  // Every table is searched in this order and the first non-empty result is returned. A name found
  // in none of them gives an empty list.
  for (auto lines :
       {HelpOfNamed(SiteFields(), field), HelpOfNamed(PathFields(), field),
        HelpOfNamed(ScreenFields(), field), HelpOfNamed(SysOpMessageItems(), field),
        HelpOfNamed(ActionItems(), field), HelpOfNamed(ToggleItems(), field),
        HelpOfNamed(CommandStringFields(), field), HelpOfNamed(ModemValueFields(), field),
        HelpOfNamed(AccessToggleItems(), field), HelpOfNamed(TextMessageItems(), field),
        UserSettingsHelp(field)}) {
    if (!lines.empty()) {
      return lines;
    }
  }
  return {};
}

}  // namespace zvk::config
