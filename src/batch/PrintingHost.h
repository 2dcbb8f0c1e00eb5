#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "platform/Host.h"

namespace fillfront::batch {

// The window's questions answered without a window: every message box is a
// line of output, the open dialog answers with the file the script named,
// and the window's size has nowhere to go.
class PrintingHost : public Host {
 public:
  explicit PrintingHost(std::ostream& out) : out_(out) {}

  void ShowMessage(const std::string& text) override { out_ << text << '\n'; }

  // The file chosen in the next open dialog (nothing: cancelled).  One
  // answer serves one dialog.
  void AnswerNextDialog(std::optional<std::string> file) { nextFile_ = std::move(file); }
  std::optional<std::string> ChooseFile() override {
    return std::exchange(nextFile_, std::nullopt);
  }

  void SetOuterSize(int, int) override {}

 private:
  std::ostream& out_;
  std::optional<std::string> nextFile_;
};

}  // namespace fillfront::batch
