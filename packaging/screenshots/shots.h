#pragma once
// Helpers of the screenshot programs of the help: grabbing a window, and a modal dialog that a
// command opens, into PNG files.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>

namespace shots {

// Lets the window settle (layout, paint, a render in hand) until `ready` holds, at most ~10 s.
inline bool Settle(const std::function<bool()>& ready) {
  QElapsedTimer clock;
  clock.start();
  while (!ready() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  return ready();
}

inline bool Save(QWidget& widget, const QString& path) {
  const bool ok = widget.grab().save(path, "PNG");
  std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
  return ok;
}

// Runs `open`, which shows a modal dialog; grabs the dialog into `path` and closes it. `prepare`,
// when given, fills the dialog in first and returns when it shows what it should.
inline bool SaveModal(const std::function<void()>& open, const QString& path,
                      const std::function<void(QWidget*)>& prepare = {}) {
  bool saved = false;
  auto* timer = new QTimer;
  timer->setInterval(50);
  int waited = 0;
  QObject::connect(timer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal && ++waited < 200) return;
    timer->stop();
    if (!modal) return;
    if (prepare) prepare(modal);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    saved = Save(*modal, path);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
  });
  timer->start();
  open();
  delete timer;
  if (!saved) std::fprintf(stderr, "no dialog came up for %s\n", qPrintable(path));
  return saved;
}

}  // namespace shots
