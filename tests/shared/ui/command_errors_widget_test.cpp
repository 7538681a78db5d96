/*
 * Tests that CommandError turns whatever a command throws into one message string and that
 * RunCommand shows that message in a single critical box over a window. Our own texts and the
 * reasons of file errors pass through the given translation function, while the text of a
 * library's std::exception is kept as it is. Both tests run the command synchronously and read the
 * result right after the call returns.
 */
#include "shared/ui/command_errors.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QWidget>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/background_job.h"
#include "platform/errors.h"
#include "qt_test_app.h"

namespace {

// The text a failed allocation turns into: CommandError passes it through German, while RunCommand
// in the second test shows it unchanged.
const char kNoMemory[] = "Not enough memory for a picture of this size.";

// Marks every translated part with "DE ", so the expected messages show which parts went through
// translation, e.g. "truncated file" becomes "a.bmp: DE truncated file".
std::string German(const std::string& text) { return "DE " + text; }

// An exception with an empty what(); it is expected to end as the translated "Unexpected error",
// just like a thrown int.
struct TSilentError : std::exception {
  const char* what() const noexcept override { return ""; }
};

// Each kind of error ends as one message; our own texts and the reasons of file errors pass the
// translation, a library's text does not.
TEST(CommandErrorsTest, EveryErrorEndsAsOneMessage) {
  struct Case {
    const char* what;
    std::function<void()> command;
    const char* message;
  } cases[] = {
      {"ran through", [] {}, ""},
      {"file error", [] { throw TFileError("a.bmp", "truncated file"); },
       "a.bmp: DE truncated file"},
      {"values apart", [] { throw TFileError("a.avi", "frame %1", {"12"}); }, "a.avi: DE frame 12"},
      {"failed allocation", [] { throw std::bad_alloc(); },
       "DE Not enough memory for a picture of this size."},
      {"any std::exception", [] { throw std::length_error("vector too long"); }, "vector too long"},
      {"exception without a text", [] { throw TSilentError(); }, "DE Unexpected error"},
      {"not a std::exception", [] { throw 42; }, "DE Unexpected error"},
      {"writer thread",
       [] {
         // The file error is thrown on the job's own thread; the expected message shows it still
         // comes back out of the command.
         TBackgroundJob writer;
         writer.Start([] { throw TFileError("out.avi", "Error writing file"); });
         writer.Wait();
       },
       "out.avi: DE Error writing file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CommandError(c.command, kNoMemory, German).toStdString(), c.message);
  }
}

// The message shows in one box over the window, under its title; the window is usable after.
TEST(CommandErrorsTest, RunCommandShowsTheMessageOverTheWindow) {
  TestApp();
  QWidget window;
  window.setWindowTitle(QStringLiteral("Deepix 1.74"));
  window.show();
  QString title, text;
  int boxes = 0;
  // Registered before RunCommand opens its box; the handler counts boxes and accepts each one, so
  // the modal loop returns.
  ActOnModal(QStringLiteral("QMessageBox"), [&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    ++boxes;
    title = box->windowTitle();
    text = box->text();
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    box->accept();
  });
  // RunCommand returns false when the command threw and true when it ran through.
  EXPECT_FALSE(RunCommand(&window, [] { throw std::bad_alloc(); }, kNoMemory));
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(title, QStringLiteral("Deepix 1.74"));
  EXPECT_EQ(text, QString::fromLatin1(kNoMemory));
  EXPECT_TRUE(RunCommand(&window, [] {}, kNoMemory)) << "no box when it ran through";
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(window.isEnabled());
  // False means every waited-for modal did come; the compression fixture reads a true result as a
  // dialog that never appeared.
  EXPECT_FALSE(EndModalWaits());
}

}  // namespace
