#pragma once
// Helpers of the dialog tests: a host that records what the dialogs ask of the main window, and
// finding named widgets, and the fixture of a dialog made without a main window. Modal windows are
// answered with ActOnModal (qt_test_app.h).
#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <functional>
#include <memory>

#include "../shared/ui/qt_test_app.h"
#include "../support/temp_dir.h"
#include "dotweave/dialog_host.h"
#include "engine/core/engine.h"
#include "engine/core/host.h"
#include "platform/ini_file.h"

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

// What the dialogs take from the main window: the settings, the rendered picture and a quiet
// engine host, in a folder of the test's own.
class TDialogFixture : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
    settings_ = std::make_unique<TIniFile>(Path("Dotweave.cfg"));
    output_.SetSize(64, 48, 24);
  }
  TStereoParams params_;
  TDIB output_;
  std::unique_ptr<TIniFile> settings_;
  TQuietHost window_;
};

template <class T>
T* Child(const QObject* parent, const char* name) {
  T* found = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

}  // namespace dialogtest
