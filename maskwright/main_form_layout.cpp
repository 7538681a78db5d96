// The main window's work area (3D view, preview, placement arrows, mask size), its status bar, and
// what it does for the mask core as its host.
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "maskwright/core/depthsmith_settings.h"
#include "maskwright/core/main_window_rules.h"
#include "maskwright/main_form.h"
#include "maskwright/model_view.h"
#include "maskwright/up_down.h"
#include "shared/ui/command_errors.h"
#include "shared/ui/preview_box.h"
#include "shared/ui/window_parts.h"

namespace {

constexpr int kPanelWidth = 150;
constexpr int kControlPanelHeight = 58;
constexpr int kSplitterWidth = 4;
constexpr qint64 kPumpInterval = 50;  // milliseconds: 20 redraws a second

// Thrown by the message pump when a close asked the running work to stop; caught by the command
// that started the work.
struct TWorkStopped {};

}  // namespace

void TMainForm::createWorkArea() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("WorkArea"));
  splitter_ = new QSplitter(Qt::Horizontal, central);
  splitter_->setObjectName(QStringLiteral("Splitter"));
  splitter_->setHandleWidth(kSplitterWidth);
  splitter_->setChildrenCollapsible(false);
  TViewCallbacks callbacks;
  callbacks.Pressed = [this](QPoint at) { ViewPressed(at); };
  callbacks.Moved = [this](QPoint at, int buttons, bool shift) { ViewMoved(at, buttons, shift); };
  callbacks.Wheel = [this](int delta) { ViewWheel(delta, true); };
  view_ = CreateModelView(core_.View, std::move(callbacks), splitter_);
  view_->Widget()->setMinimumWidth(kMinViewWidth);
  SetHint(view_->Widget(), "Imported 3D model");
  previewPanel_ = new QWidget(splitter_);
  previewPanel_->setObjectName(QStringLiteral("PreviewPanel"));
  preview_ = new TDXPaintBox(previewPanel_);
  preview_->setObjectName(QStringLiteral("OutBox"));
  SetHint(preview_, "Depth mask preview");
  auto* previewLayout = new QVBoxLayout(previewPanel_);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  previewLayout->addWidget(preview_);
  splitter_->addWidget(view_->Widget());
  splitter_->addWidget(previewPanel_);
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 0);
  SetHint(splitter_->handle(1), "Press and drag to resize model and preview panels");
  connect(splitter_, &QSplitter::splitterMoved, this, [this] { FormResize(); });
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(splitter_, 1);
  layout->addWidget(createControlPanel());
  setCentralWidget(central);
}

QWidget* TMainForm::createArrows(const char* title, const char* names[3], const char* hints[3]) {
  auto* group = new QGroupBox(L(title), controlPanel_);
  auto* grid = new QHBoxLayout(group);
  grid->setContentsMargins(6, 0, 6, 2);
  const char* axes[3] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(L(axes[i]), group));
    auto* upDown = new TUpDown(group);
    upDown->setObjectName(QString::fromLatin1(names[i]));
    SetHint(upDown, hints[i]);
    upDown->Clicked = [this, name = upDown->objectName()](bool next) { ArrowClick(name, next); };
    grid->addWidget(upDown);
  }
  return group;
}

QWidget* TMainForm::createControlPanel() {
  controlPanel_ = new QWidget(this);
  controlPanel_->setObjectName(QStringLiteral("ControlPanel"));
  controlPanel_->setFixedHeight(kControlPanelHeight);
  const char* turns[3] = {"UpDownX", "UpDownY", "UpDownZ"};
  const char* turnHints[3] = {"Rotate model around X axis", "Rotate model around Y axis",
                              "Rotate model around Z axis"};
  const char* moves[3] = {"UpDown1", "UpDown2", "UpDown3"};
  const char* moveHints[3] = {"Left-Right movement", "Down-Up movement",
                              "From observer - to observer movement"};
  auto* layout = new QHBoxLayout(controlPanel_);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(createArrows("Rotation", turns, turnHints));
  layout->addWidget(createArrows("Moving", moves, moveHints));
  const struct {
    QSpinBox** edit;
    const char* name;
    const char* label;
    const char* hint;
  } sizes[] = {{&widthEdit_, "WidthEdit", "Width", "Width of output mask"},
               {&heightEdit_, "HeightEdit", "Height", "Height of output mask"}};
  for (const auto& s : sizes) {
    auto* edit = new QSpinBox(controlPanel_);
    edit->setObjectName(QString::fromLatin1(s.name));
    edit->setRange(kMinPicSize, kMaxPicSize);
    SetHint(edit, s.hint);
    auto* label = new QLabel(L(s.label), controlPanel_);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    *s.edit = edit;
    connect(edit, &QSpinBox::valueChanged, this, [this] {
      core_.PicWidth = widthEdit_->value();
      core_.PicHeight = heightEdit_->value();
      SaveSettings();
    });
  }
  layout->addStretch(1);
  return controlPanel_;
}

void TMainForm::createStatusBar() {
  const int widths[3] = {kPanelWidth, kPanelWidth, kPanelWidth};
  auto* panels = new TStatusPanels(statusBar(), widths);
  for (int i = 0; i < 3; ++i) statusPanels_[i] = panels->Panel(i);
  statusPanels_[2]->setMinimumWidth(kPanelWidth);
  statusPanels_[2]->setMaximumWidth(QWIDGETSIZE_MAX);  // long messages stay readable
  progressBar_ = panels->Progress();
}

// ---- Host of the mask core ----

void TMainForm::SetStatusText(int panel, const std::string& text) {
  if (panel >= 0 && panel <= 2) SetPanelText(statusPanels_[panel], QString::fromStdString(text));
}

void TMainForm::SetProgress(int position) { progressBar_->setValue(std::clamp(position, 0, 100)); }

// The core asks for the pump after every face; a pump every few milliseconds keeps the window as
// responsive and leaves the time to the work (a pump costs far more than a face).
void TMainForm::ProcessMessages() {
  if (!pumpClock_.isValid() || pumpClock_.elapsed() >= kPumpInterval) {
    QCoreApplication::processEvents();
    pumpClock_.start();
  }
  if (stopWork_) {
    stopWork_ = false;  // one stop for the one piece of work the close interrupts
    throw TWorkStopped{};
  }
}

void TMainForm::SetCaption(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
}

void TMainForm::ShowError(const std::string& text) {
  QMessageBox::critical(this, windowTitle(), QString::fromStdString(text));
}

bool TMainForm::ViewReady() const { return view_ && view_->Ready(); }

void TMainForm::RenderView() {
  if (view_) view_->Render();
}

void TMainForm::PreviewBoxSize(int& width, int& height) const {
  width = preview_->width();
  height = preview_->height();
}

void TMainForm::ScreenSize(int& width, int& height) const {
  const QSize size = screen() ? screen()->size() : QSize(1024, 768);
  width = size.width();
  height = size.height();
}

void TMainForm::ShowPreview() {
  preview_->DIB() = core_.Preview;
  preview_->DIBChanged();
}

std::string TMainForm::Localize(const std::string& text) {
  return language_ ? language_->Localize(text) : text;
}

QString TMainForm::L(const char* text) { return QString::fromStdString(Localize(text)); }

// Runs one piece of work that pumps messages; a close that came meanwhile ends it at the next
// pump, and the window closes once the work is gone.
bool TMainForm::RunWork(const std::function<void()>& work) {
  pumpClock_.invalidate();  // the first pump of each piece of work runs at once
  // A cancel request belongs to the work that was running: an Esc while idle, or during a render
  // that ignores it, must not stop this load.
  core_.CancelRequested = false;
  const QString error = CommandError(
      [&] {
        try {
          work();
        } catch (const TWorkStopped&) {
          SetBusy(false);
        }
      },
      kNoMemoryForMask, [this](const std::string& text) { return Localize(text); });
  if (!error.isEmpty()) {
    SetBusy(false);
    SetStatusText(2, "");
    ShowError(error.toStdString());
  }
  if (closeAfterWork_) {
    closeAfterWork_ = stopWork_ = false;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
  return error.isEmpty();
}
