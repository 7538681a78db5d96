// Maskwright: the depth-mask generator's window.
#include <QApplication>
#include <QTimer>
#include <string>
#include <vector>

#include "maskwright/core/depthsmith_settings.h"
#include "maskwright/core/main_window_rules.h"
#include "maskwright/main_form.h"
#include "platform/ini_file.h"
#include "platform/process_instances.h"
#include "platform/program_folders.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Depthsmith"));
  const QString programDir = QCoreApplication::applicationDirPath();
  {
    // With "SingleInstance" set, the copies started before this one end.
    const std::string folder = SettingsFolder(programDir.toStdString(), "maskwright");
    if (LoadProps(TIniFile(folder + "/" + kSettingsFileName)).SingleInstance)
      EndOtherInstances(OwnExecutable());
  }
  TMainForm form(programDir);
  form.ShowAtPlacement();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::string model = JoinArguments(arguments);
  // Loaded once the window is up, so the user sees the load's progress.
  if (!model.empty()) QTimer::singleShot(0, &form, [&form, model] { form.OpenCommandLine(model); });
  return QApplication::exec();
}
