#pragma once
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Host.h"

namespace fillfront::testing {

// Answers the commands' questions from a script and records what they show.
class RecordingHost : public Host {
 public:
  std::vector<std::string> messages;
  std::deque<std::optional<std::string>> files;  // answers of the open dialog
  std::vector<std::pair<int, int>> outerSizes;

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::optional<std::string> ChooseFile() override {
    if (files.empty()) return std::nullopt;
    auto f = files.front();
    files.pop_front();
    return f;
  }
  void SetOuterSize(int width, int height) override { outerSizes.emplace_back(width, height); }
};

}  // namespace fillfront::testing
