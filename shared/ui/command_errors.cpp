/*
 * Runs a command inside a catch-all and turns whatever it throws into one translated message;
 * RunCommand shows that message in a critical box. The order of the catch clauses matters:
 * std::bad_alloc derives from std::exception, so it must be caught first to get the window's own
 * out-of-memory text.
 */
#include "shared/ui/command_errors.h"

#include <QMessageBox>
#include <QWidget>
#include <exception>
#include <new>

#include "shared/core/error_texts.h"

namespace {

QString Text(const char* text, const TLocalizeText& localize) {
  return QString::fromStdString(localize ? localize(text) : std::string(text));
}

}  // namespace

QString CommandError(const std::function<void()>& command, const char* outOfMemory,
                     const TLocalizeText& localize) {
  try {
    command();
    return {};
  } catch (const std::bad_alloc&) {
    return Text(outOfMemory, localize);
  } catch (const std::exception& e) {  // a file error's reason is translated with it
    // An exception whose what() is empty falls through to the generic text below.
    if (*e.what()) return QString::fromStdString(LocalizedError(e, localize));
  } catch (...) {
  }
  return Text("Unexpected error", localize);  // nothing else says what went wrong
}

bool RunCommand(QWidget* parent, const std::function<void()>& command, const char* outOfMemory,
                const TLocalizeText& localize) {
  const QString error = CommandError(command, outOfMemory, localize);
  if (error.isEmpty()) return true;
  QMessageBox::critical(parent, parent ? parent->windowTitle() : QString(), error);
  return false;
}
