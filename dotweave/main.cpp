// Dotweave: the stereogram generator's window; "Dotweave MASK" opens and renders a depth mask, in
// the Dotweave the user already runs when there is one.
#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "dotweave/main_form.h"
#include "dotweave/mask_handover.h"

namespace {

constexpr char kUsage[] =
    "Usage: Dotweave [MASK]\n"
    "Opens the stereogram window; with MASK, opens that depth mask and renders its stereogram,\n"
    "in the Dotweave window already open when there is one.\n"
    "  -h, --help  show this help and end\n"
    "  --          what follows is MASK, even when it starts with \"-\"\n";

bool AsksForHelp(int argc, char* argv[]) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) return true;
  return false;
}

// The arguments Qt left (it takes its own, such as -platform): an option is answered on the
// console and is never taken for a mask name. -1 when the program goes on, with `mask` set to
// the mask argument (or left empty).
int MaskArgument(int argc, char* argv[], std::string& mask) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--") == 0) {
      if (i + 1 < argc && mask.empty()) mask = argv[i + 1];
      return -1;
    }
    if (arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "Dotweave: unknown option %s\n%s", arg, kUsage);
      return 2;
    }
    if (mask.empty()) mask = arg;
  }
  return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Before any window, so that it needs no display either.
  if (AsksForHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  QApplication app(argc, argv);
  std::string maskArgument;
  if (const int status = MaskArgument(argc, argv, maskArgument); status >= 0) return status;
  QApplication::setApplicationName(QStringLiteral("Dotweave"));
  const QString mask = QFile::decodeName(QByteArray::fromStdString(maskArgument));
  const QString socketPath = HandoverSocketPath();
  if (!mask.isEmpty() && HandStartupMaskOver(socketPath, mask)) return 0;
  TMainForm form(QCoreApplication::applicationDirPath());
  form.ShowAtPlacement();
  // The first Dotweave of the user takes the masks later ones hand over.
  TMaskListener listener;
  listener.Received = [&form](const QString& path) { return form.OpenHandedMask(path); };
  listener.Listen(socketPath);
  // "Dotweave MASK": the user came for this mask, not for the wizard; it opens once the window
  // is up, so the preview has its size.
  if (!mask.isEmpty()) {
    form.WizardOnFirstActivation = false;
    QTimer::singleShot(0, &form, [&form, mask] { form.OpenStartupMask(mask); });
  }
  return QApplication::exec();
}
