/*
 * Builds the message area an id names, choosing Hudson or JAM by its first letter, opens it, and
 * hands the area back only when Open succeeded. A failed allocation becomes kNoMemoryForBase; an
 * empty id or an unknown letter becomes kInvalidFunction.
 */
#include "door/messages/area_factory.h"

#include <new>

#include "door/messages/hudson_area.h"
#include "door/messages/jam_area.h"

namespace zvk {

OpenedArea OpenMessageArea(std::string_view areaId, const MessageBaseServices& services) {
  const char kind = areaId.empty() ? '\0' : areaId.front();
  // An empty id keeps offset 0, because substr(1) of an empty view would throw out_of_range.
  const std::string_view path = areaId.substr(areaId.empty() ? 0 : 1, kMaxAreaId);
  OpenedArea opened;
  try {
    if (kind == 'H' || kind == 'h') {
      std::unique_ptr<HudsonArea> hudson(new HudsonArea(services, path));
      opened.result = hudson->Open();
      opened.area = std::move(hudson);
    } else if (kind == 'J' || kind == 'j') {
      std::unique_ptr<JamArea> jam(new JamArea(services, path));
      opened.result = jam->Open();
      opened.area = std::move(jam);
    } else {
      opened.result = platform::dos::kInvalidFunction;
    }
  } catch (const std::bad_alloc&) {
    opened.result = area_error::kNoMemoryForBase;
  }
  // An area whose Open failed is destroyed here, so callers never receive a half-opened area.
  if (opened.result != platform::dos::kOk) {
    opened.area.reset();
  }
  return opened;
}

}  // namespace zvk
