// Starts the real program on a virtual X display and closes its window as
// the close box does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool OnPath(const char* tool) {
  const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  return output;
}

TEST(Launch, TheProgramStartsAtItsPlaceAndEndsWithZeroWhenClosed) {
#ifndef FILLFRONT_X11_CLOSE_WINDOW
  GTEST_SKIP() << "built without Xlib, so nothing can close the window from outside";
#else
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  // The script runs on the virtual display: it starts the program, closes
  // its window once it is up, and reports the program's exit status.
  const std::string script =
      "QT_QPA_PLATFORM=xcb \"$1\" >/dev/null 2>&1 & app=$!; "
      "\"$2\" Form1 60; closer=$?; "
      "if [ $closer -ne 0 ]; then kill $app; fi; "
      "wait $app; echo \"exit=$?\"; echo \"closer=$closer\"";
  const std::string command = "xvfb-run -a -s '-screen 0 1280x800x24' sh -c '" + script +
                              "' sh '" FILLFRONT_EXE "' '" FILLFRONT_X11_CLOSE_WINDOW "' 2>&1";
  // The single quotes of the script would end the outer quoting; it has none.
  ASSERT_EQ(script.find('\''), std::string::npos);
  const std::string output = RunCommand(command);
  EXPECT_NE(output.find("closer=0"), std::string::npos) << output;
  EXPECT_NE(output.find("geometry=138,129,832,559"), std::string::npos) << output;
  EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
#endif
}

}  // namespace
