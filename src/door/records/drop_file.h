// The DORINFO drop file: twelve text lines the BBS writes before it starts
// the door. DOS packages end the lines with CR LF, Linux packages often with
// LF alone; both read the same.
#pragma once

#include <string>
#include <string_view>

#include "door/startup/caller_values.h"
#include "platform/file_system.h"

namespace zvk {

struct DropFile {
  std::string portText;  // line 4: COM1..COM9 or LOCAL
  std::string rateText;  // line 5: e.g. 2400 BAUD,N,8,1
  std::string firstName;
  std::string lastName;
  std::string location;
  int graphics = 0;
  int security = 0;
  int minutes = 0;
};

// Reads the first twelve lines. A missing file, a file with fewer lines, or a
// line 10-12 that is not a number throws IoError.
DropFile ReadDropFile(const platform::FileSystem& fileSystem, const std::string& name);

// Takes the drop file into the caller values: names capitalised, the rate and
// port unless the command line gave them, the display-file extension.
void ApplyDropFile(const DropFile& dropFile, CallerValues& caller);

// The capitalisation of first names: lower case, first letter upper case.
std::string CapitaliseFirstName(std::string_view text);
// The capitalisation of full names and locations: as first names, and every
// letter after a space upper case as well.
std::string CapitaliseWords(std::string_view text);

}  // namespace zvk
