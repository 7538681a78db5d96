// TAnimForm: loading an input, the preview, the run and the ways the dialog may be closed.
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <new>

#include "dotweave/anim.h"
#include "dotweave/core/window_rules.h"
#include "dotweave/main_form.h"
#include "engine/masks/fit_mask.h"
#include "platform/errors.h"
#include "platform/program_folders.h"
#include "platform/video_files.h"
#include "shared/ui/command_errors.h"
#include "shared/ui/compression_dialog.h"
#include "shared/ui/media_dialogs.h"
#include "shared/ui/preview_box.h"

namespace {

// Each '|' pair is a description followed by its patterns. The whole string is passed through L.
const char kOpenFilter[] =
    "Video files (*.avi;*.mp4;*.m4v;*.mkv;*.webm;*.mov;*.gif)|"
    "*.avi;*.mp4;*.m4v;*.mkv;*.webm;*.mov;*.gif|AVI files (*.avi)|*.avi|"
    "Bitmap files (*.bmp)|*.bmp|All files (*.*)|*.*";

}  // namespace

void TAnimForm::LoadButtonClick() {
  // The button is disabled while the file dialog is open and enabled again at the end whatever the
  // outcome.
  LoadButton->setEnabled(false);
  TMediaOpenDialog dialog;
  dialog.Title = L("Load input AVI file or BMP sequence");
  dialog.Filter = L(kOpenFilter);
  dialog.AviInfo = L(kAviPreviewInfo);
  dialog.InitialDir = QString::fromStdString(settings_.OpenDir);
  dialog.Options |= TMediaFileDialog::ofOldStyleDialog;
  const bool chosen = dialog.Execute(this);
  activateWindow();
  if (chosen) {
    // The name is recorded even if the load then fails, so the destructor still saves its folder
    // as OpenDir.
    openFileName_ = dialog.FileName;
    LoadInput(dialog.FileName);
  }
  LoadButton->setEnabled(true);
}

// A failed load keeps the input loaded before, except that a file of another type leaves none.
void TAnimForm::LoadInput(const QString& path) {
  const std::string name = path.toStdString();
  bool loaded = false;
  const QString error = CommandError(
      [&] {
        try {
          // When this throws, input_ is not assigned, so the previously loaded input stays unless
          // the catch below clears it.
          input_ = OpenAnimationInput(main_.Engine(), video_, name);
          loaded = true;
        } catch (const TFileError& error) {
          // Only a name of no known input type drops the old input, disables Render and blanks the
          // preview.
          if (AnimInputKindOf(name) == TAnimInputKind::None) {
            input_ = TAnimInput();
            RenderButton->setEnabled(false);
            DrawPreview();
          }
          ShowLoadError(error);
        }
      },
      kNoMemoryForPicture, Localizer());
  // Errors that are not a TFileError come back from CommandError as text and are shown here.
  if (!error.isEmpty()) QMessageBox::critical(this, windowTitle(), error);
  if (!loaded) return;
  const std::string format = InputInfoFormat(input_, Localizer());
  InfoLabel->setText(
      QString::fromStdString(InputInfoText(format, input_, main_.Engine().MaskImage)));
  DrawPreview();
  RateEditChange();
  // Render is enabled even when the main window's first stereogram fails, because the result here
  // is ignored.
  RenderFirstFrame();
  RenderButton->setEnabled(true);
}

// The naming rule and the unknown type are the dialog's own messages; other errors name the file.
void TAnimForm::ShowLoadError(const TFileError& error) {
  const QString reason = QString::fromStdString(InputErrorReason(error, Localizer()));
  const bool own = AnimInputKindOf(error.FileName()) == TAnimInputKind::None ||
                   error.Reason().rfind("First bitmap", 0) == 0;
  QMessageBox::critical(this, windowTitle(),
                        own ? reason : QString::fromStdString(error.FileName()) + ": " + reason);
}

// The main window shows the stereogram of the first frame.
bool TAnimForm::RenderFirstFrame() {
  const QString error = CommandError(
      [&] { RenderCurrentFrame(main_.Engine(), BlendingBox->isChecked() ? &blender_ : nullptr); },
      kNoMemoryForPicture, Localizer());
  // The main window's progress is reset whether the render succeeded or failed.
  main_.SetProgress(0);
  if (!error.isEmpty()) QMessageBox::critical(this, windowTitle(), error);
  return error.isEmpty();
}

void TAnimForm::DrawPreview() {
  TDIB& mask = main_.Engine().MaskImage;
  // An empty mask is resized in the engine itself to 143 x 111 at 8 bits, so the fit below always
  // has a nonzero source.
  if (mask.Width() == 0 || mask.Height() == 0) mask.SetSize(kPreviewWidth, kPreviewHeight, 8);
  TDIB& view = PreviewBox->DIB();
  view.SetSize(PreviewBox->width(), PreviewBox->height(), 24);
  std::fill(view.Bits(), view.Bits() + view.Size(), 0);
  // Nothing loaded: the main window's last mask is no input of this dialog.
  if (input_.Kind == TAnimInputKind::None) {
    PreviewBox->DIBChanged();
    return;
  }
  const TFitRect r = PreviewPlacement(view.Width(), view.Height(), mask.Width(), mask.Height());
  // A degenerate fit rectangle leaves the preview black instead of copying.
  if (r.w > 0 && r.h > 0) StretchCopy(mask, view, r.x, r.y, r.w, r.h);
  PreviewBox->DIBChanged();
}

void TAnimForm::RateEditChange() {
  const std::string format = main_.Localize(kLengthFormat);
  LengthLabel->setText(
      QString::fromStdString(LengthText(format, input_.FrameCount, RateEdit->value())));
}

void TAnimForm::CompressionButtonClick() {
  // The returned codec name replaces the label text, cleaned of '\r' as in FormCreate.
  const std::string codec =
      CompressionButtonSteps(writer_, &main_.Engine().OutputImage, Localizer());
  CodecLabel->setText(QString::fromStdString(codec).remove(QLatin1Char('\r')));
}

void TAnimForm::RenderButtonClick() {
  TMediaSaveDialog dialog;
  dialog.Title = L("Save output AVI file");
  dialog.Filter = L(kVideoSaveFilter);
  dialog.DefaultExt = QStringLiteral("avi");
  dialog.InitialDir = QString::fromStdString(SaveStartFolder(settings_.SaveDir));
  dialog.Options |= TMediaFileDialog::ofOverwritePrompt | TMediaFileDialog::ofOldStyleDialog;
  const bool chosen = dialog.Execute(this);
  activateWindow();
  if (!chosen) return;
  saveFileName_ = dialog.FileName;
  RenderTo(dialog.FileName);
}

void TAnimForm::RenderTo(const QString& path) {
  // Before the blocking run, this disables Render and the whole panel (Load, rate, compression,
  // blending), enables Cancel and zeroes the bar.
  SetRunning(true);
  StatusLabel->setText(QString::fromStdString(
      VideoTypeText(path.toStdString(), "Rendering AVI file, press Cancel to stop...",
                    "Rendering %s file, press Cancel to stop...", Localizer())));
  TAnimRun run;
  run.OutputFile = path.toStdString();
  run.FrameRate = RateEdit->value();
  run.Blender = BlendingBox->isChecked() ? &blender_ : nullptr;
  // With the dialog as host, RenderAnimation calls back SetRunProgress and FrameLoaded to move the
  // bar and redraw the preview.
  run.Host = this;
  bool finished = false;
  const QString error = CommandError(
      [&] {
        const TAnimOutcome outcome = RenderAnimation(main_.Engine(), video_, input_, run);
        // Only TAnimResult::Done counts as finished. A stop or a failure still gets its status
        // text.
        finished = outcome.Result == TAnimResult::Done;
        QString text = QString::fromStdString(
            AnimResultText(outcome.Result, input_.FileName, run.OutputFile, Localizer()));
        // The earlier file of the chosen name stayed: say where the frames went instead.
        if (!outcome.SavedAs.empty() && outcome.SavedAs != run.OutputFile)
          text += QLatin1Char(' ') +
                  L("The frames made so far were saved as %s.")
                      .replace(QStringLiteral("%s"), QString::fromStdString(outcome.SavedAs));
        StatusLabel->setText(text);
      },
      kNoMemoryForPicture, Localizer());
  // SetRunning(false) zeroes the bar, so the full bar for a finished file must be set after it.
  SetRunning(false);
  // A finished file stays shown as done; a stop or a failure leaves the bar empty.
  if (finished && error.isEmpty()) ProgressBar->setValue(ProgressBar->maximum());
  if (!error.isEmpty()) {
    StatusLabel->clear();
    QMessageBox::critical(this, windowTitle(), error);
  }
  // An Exit pressed during the run only set closePending_. The dialog closes here, after the run
  // ended and its status was set.
  if (closePending_) done(QDialog::Rejected);
}

void TAnimForm::SetRunning(bool running) {
  running_ = running;
  CancelButton->setEnabled(running);
  RenderButton->setEnabled(!running);
  Panel->setEnabled(!running);
  ProgressBar->setValue(0);
}

void TAnimForm::SetRunProgress(int position, int maximum) {
  // The maximum is at least 1, because a QProgressBar with minimum and maximum both 0 shows a busy
  // indicator instead of a value.
  ProgressBar->setMaximum(std::max(1, maximum));
  ProgressBar->setValue(position);
}

void TAnimForm::FrameLoaded() { DrawPreview(); }

// This only sets the engine's flag. The run ends when RenderAnimation sees it.
void TAnimForm::CancelButtonClick() { main_.Engine().CancelRequested = true; }

// During a run Exit stops it and the dialog closes when the run has ended.
void TAnimForm::ExitButtonClick() {
  if (!running_) {
    done(QDialog::Rejected);
    return;
  }
  closePending_ = true;
  CancelButtonClick();
}

void TAnimForm::closeEvent(QCloseEvent* event) {
  // Closing the window during a run is ignored and, unlike Exit, does not cancel the run.
  if (running_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TAnimForm::keyPressEvent(QKeyEvent* event) {
  // During a run, Escape cancels the run instead of reaching QDialog, where it would call reject.
  if (event->key() == Qt::Key_Escape && running_) {
    CancelButtonClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TAnimForm::reject() {
  // During a run, reject does nothing. The close at the end of RenderTo calls done directly, so it
  // is not blocked.
  if (!running_) QDialog::reject();
}
