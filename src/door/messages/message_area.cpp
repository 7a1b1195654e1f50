/*
 * Supplies the shared default behaviour of MessageArea and the functions that create, open, close
 * and dispose an area held in a MessageAreaHandle. NewMessageArea picks the Hudson or JAM kind
 * from the id's first letter and hands the rest over as the area path. OpenMessageArea then opens
 * the base, and CloseMessageArea closes it and always empties the handle.
 */
#include "door/messages/message_area.h"

#include <new>

#include "door/messages/hudson_area.h"
#include "door/messages/jam_area.h"

namespace zvk {
namespace {

constexpr char kCarriageReturn = '\r';

}  // namespace

DosError MessageArea::CreateArea(std::uint16_t /*maxMessages*/, std::uint16_t /*maxDays*/) {
  return platform::dos::kInvalidFunction;
}

void MessageArea::SetEchoed(bool /*on*/) {}

// Goes through WriteChar one character at a time, so WriteLine and WriteKludge also reach a kind
// through WriteChar unless the kind overrides them.
void MessageArea::WriteText(std::string_view text) {
  for (const char c : text) {
    WriteChar(c);
  }
}

void MessageArea::WriteLine(std::string_view text) {
  WriteText(text);
  WriteChar(kCarriageReturn);
}

void MessageArea::WriteKludge(std::string_view line) {
  WriteLine(line);
}

bool NewMessageArea(MessageAreaHandle& area, std::string_view areaId,
                    const MessageBaseServices& services) {
  // The handle is emptied first, so every false return leaves it null.
  area.reset();
  if (areaId.empty()) {
    return false;
  }
  try {
    // Only the first letter picks the kind, in either case; "j/bbs/general" becomes a JAM area
    // with the path "/bbs/general".
    switch (areaId.front()) {
      case 'H':
      case 'h':
        area = std::make_unique<HudsonArea>(services);
        break;
      case 'J':
      case 'j':
        area = std::make_unique<JamArea>(services);
        break;
      default:
        return false;
    }
  } catch (const std::bad_alloc&) {
    area.reset();
    return false;
  }
  // The kind letter is dropped and at most kMaxAreaId characters of the rest are kept.
  area->SetAreaPath(areaId.substr(1, kMaxAreaId));
  return true;
}

bool OpenMessageArea(MessageAreaHandle& area, std::string_view areaId,
                     const MessageBaseServices& services) {
  if (!NewMessageArea(area, areaId, services)) {
    return false;
  }
  if (area->OpenArea() != platform::dos::kOk) {
    DisposeMessageArea(area);
    return false;
  }
  return true;
}

bool CloseMessageArea(MessageAreaHandle& area) {
  if (!area) {
    return false;
  }
  const DosError result = area->CloseArea();
  // The handle is disposed even when closing fails, so it never keeps a half-closed area.
  DisposeMessageArea(area);
  return result == platform::dos::kOk;
}

void DisposeMessageArea(MessageAreaHandle& area) {
  area.reset();
}

}  // namespace zvk
