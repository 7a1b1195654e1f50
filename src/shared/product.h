// The product's name and version, as both programs show them and the messages
// the door posts carry them.
#pragma once

namespace zvk {

inline constexpr char kProgramName[] = "Zarvik";
inline constexpr char kProgramVersion[] = "0.50";

}  // namespace zvk
