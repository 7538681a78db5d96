// Dotweave: the stereogram generator's window; "Dotweave MASK" opens and renders a depth mask, in
// the Dotweave the user already runs when there is one.
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>

#include "dotweave/main_form.h"
#include "dotweave/mask_handover.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Dotweave"));
  const QStringList args = QApplication::arguments();
  const QString socketPath = HandoverSocketPath();
  if (args.size() > 1 && HandStartupMaskOver(socketPath, args[1])) return 0;
  TMainForm form(QCoreApplication::applicationDirPath());
  form.ShowAtPlacement();
  // The first Dotweave of the user takes the masks later ones hand over.
  TMaskListener listener;
  listener.Received = [&form](const QString& path) { form.OpenHandedMask(path); };
  listener.Listen(socketPath);
  form.HandedMaskOpened = [&form](const QString& path) {
    const bool opened = form.Engine().Params.MaskFileName == path.toStdString();
    std::fprintf(stderr, "Dotweave: %s %s\n", opened ? "opened" : "could not open",
                 qPrintable(path));
  };
  // "Dotweave MASK": the user came for this mask, not for the wizard; it opens once the window
  // is up, so the preview has its size.
  if (args.size() > 1) {
    form.WizardOnFirstActivation = false;
    QTimer::singleShot(0, &form, [&form, mask = args[1]] { form.OpenStartupMask(mask); });
  }
  return QApplication::exec();
}
