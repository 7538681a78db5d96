/*
 * Keeps one QApplication for the whole test program and lets tests answer modal windows. TestApp
 * makes the application on its first call, and a global gtest environment deletes it in TearDown
 * after the last test. ActOnModal starts one polling QTimer per request and records it in Waits().
 * Each timer removes itself once it acts or times out. A listener calls EndModalWaits after every
 * test, so leftover timers are stopped before the next test opens its windows.
 */
#include "qt_test_app.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

namespace {

QApplication* app = nullptr;

class TAppEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    delete app;
    app = nullptr;
  }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new TAppEnvironment);

// The waits of ActOnModal still looking for their window.
std::vector<QPointer<QTimer>>& Waits() {
  static std::vector<QPointer<QTimer>> waits;
  return waits;
}

class TWaitsEnder : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { EndModalWaits(); }
};

const bool listening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TWaitsEnder);
  return true;
}();

void CloseModal(QWidget* modal) {
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    dialog->reject();
  else
    modal->close();
}

}  // namespace

QApplication& TestApp() {
  // Static because QApplication keeps references to argc and argv, which must outlive it.
  static int argc = 1;
  static char name[] = "shared_ui_tests";
  static char* argv[] = {name, nullptr};
  if (!app) app = new QApplication(argc, argv);
  return *app;
}

bool EndModalWaits() {
  bool any = false;
  for (const QPointer<QTimer>& timer : Waits()) {
    if (!timer) continue;
    any = true;
    timer->stop();
    timer->deleteLater();
  }
  Waits().clear();
  return any;
}

void ActOnModal(const QString& name, std::function<void(QWidget*)> act, int timeoutMs) {
  auto* timer = new QTimer;
  Waits().push_back(timer);
  timer->setInterval(5);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [=] {
    QWidget* modal = QApplication::activeModalWidget();
    const bool found =
        modal && (modal->objectName() == name || modal->inherits(name.toLatin1().constData()));
    // While nothing matching is up and the time is not yet spent, wait for the next 5 ms tick.
    if (!found && clock->elapsed() < timeoutMs) return;
    timer->stop();
    timer->deleteLater();
    std::erase_if(Waits(), [timer](const QPointer<QTimer>& wait) { return wait == timer; });
    if (!found) {
      ADD_FAILURE() << "no modal window " << name.toStdString() << " within " << timeoutMs << " ms"
                    << (modal ? ", but " + modal->objectName().toStdString() : "");
      if (modal) CloseModal(modal);  // another window would wait for ever
      return;
    }
    // The guard is needed because act may close and delete the window. Only a window still visible
    // after a failed assertion is closed here.
    QPointer<QWidget> guard(modal);
    act(modal);
    if (guard && guard->isVisible() && ::testing::Test::HasFailure()) CloseModal(guard);
  });
  timer->start();
}
