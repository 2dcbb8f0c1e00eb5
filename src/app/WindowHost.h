#pragma once
#include "platform/Host.h"

class TForm1;

// What the commands ask of the window, answered by the window: messages in
// a plain modal box captioned with the application's title, the open dialog
// with the form's filter, and the window's outer size.
class WindowHost final : public fillfront::Host {
 public:
  explicit WindowHost(TForm1& form) : form_(form) {}

  void ShowMessage(const std::string& text) override;
  std::optional<std::string> ChooseFile() override;
  void SetOuterSize(int width, int height) override;

 private:
  TForm1& form_;
};
