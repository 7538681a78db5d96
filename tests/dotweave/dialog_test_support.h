#pragma once
// Helpers of the dialog tests: a host that records what the dialogs ask of the main window, and
// finding named widgets. Modal windows are answered with ActOnModal (qt_test_app.h).
#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <functional>

#include "../shared/ui/qt_test_app.h"
#include "dotweave/dialog_host.h"

namespace dialogtest {

struct TRecordingHost {
  QStringList helpTopics;
  QStringList chosen;  // what the "..." buttons return, one per press
  std::vector<bool> showWizard;
  TDialogHost Host(bool fullScreen = false) {
    TDialogHost host;
    host.FullScreen = fullScreen;
    host.ShowHelp = [this](const QString& topic) { helpTopics << topic; };
    auto next = [this] { return chosen.isEmpty() ? QString() : chosen.takeFirst(); };
    host.ChooseMask = next;
    host.ChooseTexture = next;
    host.SetShowWizard = [this](bool on) { showWizard.push_back(on); };
    return host;
  }
};

template <class T>
T* Child(const QObject* parent, const char* name) {
  T* found = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

}  // namespace dialogtest
