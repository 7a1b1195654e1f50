// Local mode: no caller and no line. The console never uses it; should
// anything try, nothing is sent and nothing arrives.
#include "platform/line.h"

namespace zvk::platform {
namespace {

class NoLine final : public Line {
 public:
  bool Open() override { return false; }
  void Close() override {}
  void Transmit(std::string_view /*bytes*/) override {}
  int Receive() override { return kNoCarrier; }
  LineStatus Status() override { return {}; }
  void SetDtr(bool /*raised*/) override {}
  void Flush() override {}
  void Drain() override {}
  void PurgeInput() override {}
  void PurgeOutput() override {}
  bool InputReady() override { return false; }
};

}  // namespace

std::unique_ptr<Line> MakeNoLine() {
  return std::make_unique<NoLine>();
}

}  // namespace zvk::platform
