// The console is built before the door knows its caller's line: the line rate
// comes from the drop file. CallerLine stands in for the line until start-up
// attaches the real one (or none, in local mode) just before the console opens.
#pragma once

#include <memory>
#include <utility>

#include "platform/line.h"

namespace zvk {

class CallerLine final : public platform::Line {
 public:
  CallerLine() : target_(platform::MakeNoLine()) {}

  void Attach(std::unique_ptr<platform::Line> line) {
    target_ = line ? std::move(line) : platform::MakeNoLine();
  }

  bool Open() override { return target_->Open(); }
  void Close() override { target_->Close(); }
  void Transmit(std::string_view bytes) override { target_->Transmit(bytes); }
  int Receive() override { return target_->Receive(); }
  platform::LineStatus Status() override { return target_->Status(); }
  void SetDtr(bool raised) override { target_->SetDtr(raised); }
  void Flush() override { target_->Flush(); }
  void Drain() override { target_->Drain(); }
  void PurgeInput() override { target_->PurgeInput(); }
  void PurgeOutput() override { target_->PurgeOutput(); }
  platform::LineStatistics Statistics() const override { return target_->Statistics(); }
  bool InputReady() override { return target_->InputReady(); }
  int PollDescriptor() const override { return target_->PollDescriptor(); }
  bool HasModem() const override { return target_->HasModem(); }

 private:
  std::unique_ptr<platform::Line> target_;
};

}  // namespace zvk
