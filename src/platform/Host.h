#pragma once
#include <optional>
#include <string>

namespace fillfront {

// What the commands ask of the window.  The window answers with real
// dialogs and boxes; the batch tool and the tests answer by printing or
// recording.
class Host {
 public:
  virtual ~Host() = default;

  // A modal message with one OK button; returns once it was dismissed.
  virtual void ShowMessage(const std::string& text) = 0;

  // The open dialog: the chosen file, or nothing when cancelled.
  virtual std::optional<std::string> ChooseFile() = 0;

  // The main window's outer size (frame, caption and menu bar included).
  virtual void SetOuterSize(int width, int height) = 0;
};

}  // namespace fillfront
