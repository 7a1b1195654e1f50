// Checks a Hudson board and a JAM base that the poster helper filled: every
// message whole and posted once.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "messages/support/hudson_reader.h"
#include "messages/support/jam_reader.h"

namespace zvk::testing {

// (writer, number) of every sample message found.
using SampleSet = std::set<std::pair<int, int>>;

// Problems with the sample messages: a text, sender or receiver that is not
// what the helper wrote, a message stored twice, or a message of another kind.
std::vector<std::string> CheckHudsonSamples(const HudsonBaseContents& base, int board,
                                            SampleSet& found);
std::vector<std::string> CheckJamSamples(const JamBaseContents& base, SampleSet& found);

}  // namespace zvk::testing
