/*
 * Gathers the findings ZARVIK --check prints about the text settings. The first is for the
 * configured sender; for a modem, that check opens the device and sends AT. Then, only when
 * texting is enabled, it adds a failure for an unusable template and a warning when no country
 * code is set. Each sender check stops at its first failure and returns a single line.
 */
#include "texting/sender_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/process.h"
#include "shared/text_helpers.h"
#include "texting/modem_sender.h"
#include "texting/program_sender.h"
#include "texting/text_template.h"

namespace zvk::texting {
namespace {

using Mark = SenderCheck::Mark;

SenderCheck CheckModemSender(const TextSettings& settings, platform::Clock& clock) {
  if (settings.device.empty()) {
    return {Mark::kFail, "Modem sender, but no device is set (TextDevice)"};
  }
  const SendResult answer = CheckModem(settings.device, settings.response_seconds, clock);
  if (!answer.sent) {
    return {Mark::kFail, "Modem on " + settings.device + ": " + answer.detail};
  }
  return {Mark::kOk, "Modem on " + settings.device + ": opens and answers AT"};
}

SenderCheck CheckProgramSender(const TextSettings& settings,
                               const platform::Environment& environment) {
  const std::vector<std::string> words = SplitCommandWords(settings.program);
  if (words.empty()) {
    return {Mark::kFail, "Program sender, but no program is set (TextProgram)"};
  }
  const std::string quoted = "\"" + settings.program + "\"";
  // The placeholders are looked for in the whole command line, not word by word; both must be
  // present.
  if (settings.program.find("%NUMBER%") == std::string::npos ||
      settings.program.find("%TEXT%") == std::string::npos) {
    return {Mark::kFail, "Program " + quoted +
                             " lacks %NUMBER% or %TEXT%: the program would "
                             "not know where to send what"};
  }
  const std::optional<std::string> found = platform::FindOnPath(words[0], environment);
  if (!found) {
    return {Mark::kFail, "Program " + quoted + ": " + words[0] + " not found" +
                             (words[0].find('/') == std::string::npos ? " on PATH" : "")};
  }
  return {Mark::kOk, "Program " + quoted + ": " + words[0] + " found as " + *found};
}

SenderCheck CheckSpoolSender(const TextSettings& settings) {
  const std::string& directory = settings.spool_dir;
  if (directory.empty()) {
    return {Mark::kFail, "Spool sender, but no directory is set (TextSpoolDir)"};
  }
  struct stat info {};
  // stat follows symbolic links, so a link to a directory passes.
  if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return {Mark::kFail, "Spool " + directory + " is not a directory"};
  }
  // Write and search permission on the directory are both needed to create files in it; AT_EACCESS
  // checks them with the effective user and group ids.
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return {Mark::kFail, "Spool " + directory +
                             " is not writable by this user (smstools' spool is writable by "
                             "group smsd)"};
  }
  return {Mark::kOk, "Spool " + directory + ": writable"};
}

SenderCheck CheckSender(const TextSettings& settings, platform::Clock& clock,
                        const platform::Environment& environment) {
  switch (settings.sender) {
    case TextSenderKind::kModem:
      return CheckModemSender(settings, clock);
    case TextSenderKind::kProgram:
      return CheckProgramSender(settings, environment);
    case TextSenderKind::kSpool:
      return CheckSpoolSender(settings);
    // Off is not a failure: it falls through to the shared ok line below, as does any value
    // outside the enum.
    case TextSenderKind::kOff:
      break;
  }
  return {Mark::kOk, "off (TextSender): callers without a modem wait for a manual verification"};
}

}  // namespace

std::vector<SenderCheck> CheckTextSettings(const TextSettings& settings, platform::Clock& clock,
                                           const platform::Environment& environment) {
  std::vector<SenderCheck> checks = {CheckSender(settings, clock, environment)};
  // With texting off only the sender's line is shown; the template and country code matter only
  // when texts go out.
  if (!settings.Enabled()) {
    return checks;
  }
  if (const std::string why = CheckTextTemplate(settings.text_template); !why.empty()) {
    checks.push_back({Mark::kFail, "Template: " + why});
  }
  if (settings.country_code.empty()) {
    checks.push_back({Mark::kWarn,
                      "no country code is set (TextCountryCode): only numbers written with + "
                      "or the international prefix can get a text"});
  }
  return checks;
}

}  // namespace zvk::texting
