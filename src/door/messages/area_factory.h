// The one place areas are made: the first letter of an area id names the kind
// (either case), the rest is the kind's path text, at most kMaxAreaId
// characters in all.
//
//   "H" + three digits of board number + the directory of a Hudson base
//       (H005D:\BBS\MSG\ is board 5 of the base in D:\BBS\MSG\)
//   "J" + the path and base name of a JAM base, without extension
//       (JD:\BBS\JAM\NEWUSERS is D:\BBS\JAM\NEWUSERS.JHR and its files)
#pragma once

#include <string_view>

#include "door/messages/message_area.h"

namespace zvk {

struct OpenedArea {
  MessageAreaHandle area;  // empty unless result is 0
  DosError result = platform::dos::kOk;
};

// The area the id names, opened for appending: a Hudson base is created when
// its directory has none, a JAM base when its header file is missing. An id of
// no kind gives kInvalidFunction.
OpenedArea OpenMessageArea(std::string_view areaId, const MessageBaseServices& services);

}  // namespace zvk
