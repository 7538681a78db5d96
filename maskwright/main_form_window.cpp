// The main window's own life: settings written as they change, resize, close.
#include <QCloseEvent>
#include <QSpinBox>
#include <QSplitter>

#include "maskwright/core/main_window_rules.h"
#include "maskwright/core/rasterizer.h"
#include "maskwright/main_form.h"
#include "maskwright/model_view.h"

void TMainForm::SaveSettings() {
  if (!started_ || !settings_) return;
  props_.WindowState = isMaximized()   ? kStateMaximized
                       : isMinimized() ? kStateMinimized
                                       : kStateNormal;
  const QRect normal = normalGeometry();
  // A window never shown has no placement worth keeping.
  if (isVisible() && props_.WindowState != kStateMaximized && normal.isValid()) {
    props_.left = normal.left();
    props_.top = normal.top();
    props_.width = normal.width();
    props_.height = normal.height();
  }
  props_.PicWidth = widthEdit_->value();
  props_.PicHeight = heightEdit_->value();
  if (isVisible()) props_.Splitter = previewPanel_->width();
  if (!SaveProps(*settings_, props_)) ReportSettingsError(settings_->LastError());
}

// Once per run, so the status bar is not taken over by the same complaint again and again.
void TMainForm::ReportSettingsError(const std::string& problem) {
  if (settingsErrorReported_ || problem.empty()) return;
  settingsErrorReported_ = true;
  SetStatusText(2, Localize("Settings cannot be saved: ") + problem);
}

std::string TMainForm::CodecStatePath() const {
  return settingsFolder_ + "/" + kCodecStateFileName;
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) SaveSettings();
}

// Also run when the splitter moves.
void TMainForm::FormResize() {
  if (closing_) return;
  const int client = centralWidget()->width();
  const int panel = PreviewPanelWidth(client, previewPanel_->width());
  if (panel != previewPanel_->width() && isVisible())
    splitter_->setSizes({client - panel - splitter_->handleWidth(), panel});
  RenderView();
  if (!busy_) UpdatePreview(core_, *this);  // a render in progress shows its mask when done
  SaveSettings();
}

// A close while a load or render runs stops that work first; the window closes when it has.
void TMainForm::closeEvent(QCloseEvent* event) {
  if (busy_) {
    stopWork_ = closeAfterWork_ = true;
    core_.CancelRequested = true;
    event->ignore();
    return;
  }
  SaveSettings();
  recent_.Save(*settings_, kRecentSection);
  closing_ = true;
  event->accept();
}
