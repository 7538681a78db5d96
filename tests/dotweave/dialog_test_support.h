#pragma once
// Helpers of the dialog tests: a host that records what the dialogs ask of the main window, a
// bounded wait for the next modal window, and finding named widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "../shared/qt_test_app.h"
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

// Runs `act` on the next modal window whose class or object name is `name`, once it is up. Gives
// up after about ten seconds, so a test that never sees it fails instead of hanging.
inline void WhenModal(const char* name, std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act, name, tries] {
    QWidget* modal = QApplication::activeModalWidget();
    const bool found = modal && (modal->inherits(name) || modal->objectName() == name);
    if (!found && ++*tries < 2000) return;
    timer->stop();
    timer->deleteLater();
    if (found)
      act(modal);
    else
      ADD_FAILURE() << "no modal window " << name;
  });
  timer->start();
}

template <class T>
T* Child(const QObject* parent, const char* name) {
  T* found = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

}  // namespace dialogtest
