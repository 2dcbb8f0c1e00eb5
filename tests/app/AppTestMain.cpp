#include <gtest/gtest.h>

#include "ExceptionReport.h"
#include "FontSubstitutes.h"

// One application object for every test, as the program has; the window
// tests run on Qt's offscreen platform unless another one is asked for.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  FillfrontApplication app(argc, argv);
  InstallFontSubstitutes();
  return RUN_ALL_TESTS();
}
