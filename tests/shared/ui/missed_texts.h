#pragma once
// Shared by the tests that open every window in a language: the texts the language file lacked,
// and opening a modal window only to close it again.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "access_keys.h"
#include "qt_test_app.h"
#include "shared/core/localizer.h"

// Records the misses of every localizer while it lives.
class TMissedTexts {
 public:
  TMissedTexts() { RecordMissedTexts(&missed_); }
  ~TMissedTexts() { RecordMissedTexts(nullptr); }
  TMissedTexts(const TMissedTexts&) = delete;
  TMissedTexts& operator=(const TMissedTexts&) = delete;

  // One a line, as keys ready to paste into the language file; empty when nothing was missed.
  std::string Lines() const {
    std::string lines;
    for (const std::string& key : missed_) lines += key + "\n";
    return lines;
  }

 private:
  std::vector<std::string> missed_;
};

// Opens a modal window named `name` with `command` and closes it with `close`; its access keys
// are checked on the way when a TAccessKeyClashes lives.
inline void VisitModal(const char* name, const std::function<void()>& command,
                       std::function<void(QWidget*)> close) {
  bool shown = false;
  ActOnModal(name, [&shown, close](QWidget* modal) {
    shown = true;
    CheckAccessKeys(modal);
    close(modal);
  });
  command();
  EXPECT_TRUE(shown) << name;
}
