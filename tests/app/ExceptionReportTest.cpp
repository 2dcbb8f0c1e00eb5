/*
 * Checks how failures turn into message boxes at the levels where they can be caught: a handler's
 * failure, an exception that escapes start-up, and one that escapes event delivery in the running
 * application. Each test throws or wraps an exception, lets the reporting code handle it with a
 * RecordingDialogs in place of real boxes, and then reads the recorded boxes. The text rule is
 * tested apart from the rest, since the expected box texts depend on it. The last test swaps the
 * dialogs of the one application object that the whole test program shares, so it has to put the
 * former ones back.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <stdexcept>

#include "AppTitle.h"
#include "ExceptionReport.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "platform/Exceptions.h"

namespace {

// A message and the text expected for it, both as UTF-8 bytes that the test decodes.
struct TextCase {
  const char* message;
  const char* shown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. It makes a failing case print its message instead of raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.message; }

class ExceptionReportTextTest : public ::testing::TestWithParam<TextCase> {};

// The last character is compared with '.', U+002E. "path /" ends in U+002F, one above, and gains a
// full stop; "value -" ends in U+002D, one below, and stays as it is. Decoding comes first, so the
// Chinese cases are judged by a whole character and not by its last byte.
TEST_P(ExceptionReportTextTest, AddsAFullStopAfterCharactersAboveIt) {
  EXPECT_EQ(ExceptionReportText(QString::fromUtf8(GetParam().message)),
            QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ExceptionReportTextTest,
    ::testing::Values(TextCase{"", ""},                     // nothing to end
                      TextCase{"Disk full", "Disk full."},  // a letter
                      TextCase{"Done.", "Done."},           // the full stop itself
                      TextCase{"Really!", "Really!"},       // '!' is below '.'
                      TextCase{"(a,b)", "(a,b)"},           // ')' is below '.'
                      TextCase{"value -", "value -"},       // '-' is below '.'
                      TextCase{"path /", "path /."},        // '/' is just above '.'
                      TextCase{"count 7", "count 7."},      // digits are above '.'
                      TextCase{"trailing space ", "trailing space "},
                      TextCase{"偵測完成", "偵測完成."},  // a Chinese character
                      TextCase{"完成。", "完成。."}));    // the ideographic full stop is above too

TEST(ReportHandlerFailure, ShowsEachKindOfFailureItsOwnWay) {
  const QString title = ApplicationTitle();
  // An exception_ptr can hold a thrown object of any type, so one table covers the program's
  // exceptions, a standard one and a plain int.
  const struct {
    const char* name;
    std::exception_ptr failure;
    bool shown;
    QString caption;
    QString text;
  } cases[] = {
      {"silent abort", std::make_exception_ptr(fillfront::EAbort()), false, {}, {}},
      {"program failure", std::make_exception_ptr(fillfront::EFileError("Cannot open file x")),
       true, title, "Cannot open file x."},
      {"program failure ending in a full stop",
       std::make_exception_ptr(fillfront::Exception("Stopped.")), true, title, "Stopped."},
      {"program failure without text", std::make_exception_ptr(fillfront::Exception("")), true,
       title, ""},
      {"standard exception", std::make_exception_ptr(std::runtime_error("bad thing")), true,
       "Application Error", "bad thing"},
      {"anything else", std::make_exception_ptr(42), true, "Application Error",
       "Unknown exception"},
  };
  for (const auto& c : cases) {
    // A fresh recorder for each case, so the box count belongs to that case alone.
    RecordingDialogs dialogs;
    ReportHandlerFailure(c.failure, dialogs, nullptr);
    if (!c.shown) {
      EXPECT_TRUE(dialogs.boxes.empty()) << c.name;
      continue;
    }
    // An assertion and not an expectation, because boxes[0] is read next and must exist.
    ASSERT_EQ(dialogs.boxes.size(), 1u) << c.name;
    EXPECT_EQ(dialogs.boxes[0].caption, c.caption) << c.name;
    EXPECT_EQ(dialogs.boxes[0].text, c.text) << c.name;
    EXPECT_EQ(dialogs.boxes[0].icon, Dialogs::Icon::Stop) << c.name;
  }
}

// The rules here differ from those for a handler: an EAbort is shown, and a standard or unknown
// exception gives a box with an empty text.
TEST(RunReportingFailures, ReportsWhatEscapesStartUpAndReturnsZero) {
  const struct {
    const char* name;
    std::function<void()> body;
    bool shown;
    QString text;
  } cases[] = {
      {"normal end", [] {}, false, {}},
      {"program failure", [] { throw fillfront::EOutOfMemory("Out of memory"); }, true,
       "Out of memory."},
      {"silent abort is reported at start-up", [] { throw fillfront::EAbort(); }, true,
       "Operation aborted."},
      {"standard exception shows an empty text", [] { throw std::logic_error("hidden"); }, true,
       ""},
      {"anything else shows an empty text", [] { throw 3.5; }, true, ""},
  };
  for (const auto& c : cases) {
    RecordingDialogs dialogs;
    // Zero is expected after a normal end and after a throw alike, so the result does not tell
    // whether the body failed.
    EXPECT_EQ(RunReportingFailures(c.body, dialogs), 0) << c.name;
    if (!c.shown) {
      EXPECT_TRUE(dialogs.boxes.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(dialogs.boxes.size(), 1u) << c.name;
    // The caption is the program's title even for a standard exception, where ReportHandlerFailure
    // uses "Application Error".
    EXPECT_EQ(dialogs.boxes[0].caption, ApplicationTitle()) << c.name;
    EXPECT_EQ(dialogs.boxes[0].text, c.text) << c.name;
    EXPECT_EQ(dialogs.boxes[0].icon, Dialogs::Icon::Stop) << c.name;
  }
}

// An object whose event handling fails, as a handler outside the window's
// guard would.
class FailingObject : public QObject {
 public:
  // Must be set before a User event is sent, since calling an empty std::function throws an
  // exception of its own.
  std::function<void()> fail;
  bool event(QEvent* e) override {
    // Other event types keep their normal handling, so only the events sent by the test can fail.
    if (e->type() != QEvent::User) return QObject::event(e);
    fail();
    // Reached only if fail() returns, which is what makes the last sendEvent in the test give
    // true.
    return true;
  }
};

TEST(FillfrontApplication, ReportsWhatEscapesAnEventAndGoesOn) {
  // Null if the test program runs with another application class; the assertion below then stops
  // the test before the pointer is used.
  auto* app = dynamic_cast<FillfrontApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  Dialogs& before = app->GetDialogs();
  RecordingDialogs dialogs;
  app->SetDialogs(dialogs);

  FailingObject object;
  QEvent event(QEvent::User);
  object.fail = [] { throw fillfront::Exception("Broken"); };
  // The exception must not come out of sendEvent. It is caught on the way, and the event counts as
  // not handled.
  EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
  object.fail = [] { throw fillfront::EAbort(); };
  EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
  object.fail = [] { throw std::out_of_range("index"); };
  EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
  object.fail = [] {};
  EXPECT_TRUE(QCoreApplication::sendEvent(&object, &event));
  // Put back before the assertions, because a failing ASSERT leaves the function at once and the
  // application would go on with a local recorder that is gone.
  app->SetDialogs(before);

  // Three events failed but only two boxes are expected: the EAbort is silent here, so the second
  // box belongs to the out_of_range.
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].caption, ApplicationTitle());
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Broken."));
  EXPECT_EQ(dialogs.boxes[1].caption, QStringLiteral("Application Error"));
  EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("index"));
}

}  // namespace
