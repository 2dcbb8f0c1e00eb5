#pragma once
// The window's questions answered without one, for the benchmarks: messages
// are kept, the open dialog is cancelled, the window's size goes nowhere.
#include <optional>
#include <string>
#include <vector>

#include "platform/Host.h"

namespace fillfront {

class BenchHost : public Host {
 public:
  std::vector<std::string> messages;
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::optional<std::string> ChooseFile() override { return std::nullopt; }
  void SetOuterSize(int, int) override {}
};

}  // namespace fillfront
