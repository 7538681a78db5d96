// The export of TSeqForm: one turned depth mask per frame into a BMP sequence or an AVI file.
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include "maskwright/core/animation.h"
#include "maskwright/core/main_window_rules.h"
#include "maskwright/core/mask_core.h"
#include "maskwright/core/mask_host.h"
#include "maskwright/core/placement.h"
#include "maskwright/file_dialogs.h"
#include "maskwright/seqns.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/program_folders.h"
#include "platform/video_files.h"
#include "shared/ui/command_errors.h"
#include "shared/ui/media_dialogs.h"
#include "shared/video/avi_video.h"
#include "shared/video/video_codecs.h"

QString TSeqForm::DefaultChooseOutput(bool avi) {
  TFileChoice choice;
  choice.DefaultExt = avi ? QStringLiteral("avi") : QStringLiteral("bmp");
  if (avi) {
    choice.Title = L("Save AVI file");
    choice.Filter = L(kVideoSaveFilter);
    choice.InitialDir = QString::fromStdString(SaveStartFolder(saveAviDir_.toStdString()));
    choice.FileName = QFileInfo(aviFileName_).fileName();
    choice.OverwritePrompt = true;
  } else {
    // The main window's save dialog, with its file name cleared.
    choice.Title = L("Save depth mask");
    choice.Filter = L("BitMap Files|*.bmp");
    choice.InitialDir = QString::fromStdString(SaveStartFolder(context_.SaveDir.toStdString()));
  }
  return ChooseSaveFile(this, choice);
}

void TSeqForm::SetExporting(bool on) {
  exporting_ = on;
  controls_->setEnabled(!on);
  NextButton->setEnabled(!on);
  ExitButton->setEnabled(!on);
  CancelButton->setEnabled(on);
}

void TSeqForm::Finish(const std::string& status) {
  context_.Core->CancelRequested = false;
  ProgressBar->setValue(0);
  StatusLabel->setText(QString::fromStdString(status));
  SetExporting(false);
}

void TSeqForm::CancelButtonClick() { context_.Core->CancelRequested = true; }

// Prepares the turn: the fixed depth range, the status, the rotation step per frame.
bool TSeqForm::StartExport(const std::string& status) {
  TMaskCore& core = *context_.Core;
  GetMaxBox(core, ByX->isChecked(), ByY->isChecked(), ByZ->isChecked());
  StatusLabel->setText(QString::fromStdString(status));
  ProgressBar->setRange(0, LengthUpDown->value());
  ProgressBar->setValue(0);
  PrepareRotation(core, XUpDown->value(), YUpDown->value(), ZUpDown->value(),
                  LengthUpDown->value());
  return true;
}

void TSeqForm::NextButtonClick() {
  SetExporting(true);
  const bool avi = ExportRadioGroup->checkedId() == kExportAvi;
  const QString file = ChooseOutput ? ChooseOutput(avi) : QString();
  if (file.isEmpty()) {
    SetExporting(false);
    return;
  }
  if (avi) {
    aviFileName_ = file;  // the AVI dialog's file name, whose folder is kept
    ExportAvi(file);
  } else {
    ExportBmp(file);
  }
}

// Runs an export; whatever it throws (a file error, a failed allocation, the error of the
// writer's thread) ends it with one message and the dialog usable again.
bool TSeqForm::RunExport(const std::function<void()>& exportFrames) {
  const QString error = CommandError(exportFrames, kNoMemoryForMask, [this](const std::string& text) {
    return context_.Host->Localize(text);
  });
  if (error.isEmpty()) return true;
  Finish("");
  QMessageBox::critical(this, windowTitle(), error);
  return false;
}

void TSeqForm::ExportBmp(const QString& file) {
  TMaskCore& core = *context_.Core;
  StartExport(context_.Host->Localize("Rendering BMP sequence..."));
  // turn.bmp gives turn0000.bmp, turn0001.bmp, ..., the sequence Dotweave reads, as the command
  // line writes it.
  const QFileInfo chosen(file);
  const std::string path = QDir(chosen.absolutePath()).filePath(chosen.fileName()).toStdString();
  std::string prefix, extension;
  if (!SequenceOutput(path, prefix, extension)) {
    prefix = path;
    extension = ".bmp";
  }
  TExportRun run;
  run.Frames = LengthUpDown->value();
  run.Rendered = [this](const TDIB&, int i) { ProgressBar->setValue(i); };
  run.Write = [&prefix, &extension](const TDIB& mask, int i) {
    WriteBmp(mask, SequenceFileName(prefix, i, extension));
    return true;
  };
  TExportOutcome outcome;
  if (!RunExport([&] { outcome = ExportFrames(core, *context_.Host, run); })) return;
  Finish(context_.Host->Localize(outcome.Cancelled ? "Rendering of BMP sequence canceled."
                                                   : "Rendering of BMP sequence finished."));
}

void TSeqForm::ExportAvi(const QString& file) {
  TMaskCore& core = *context_.Core;
  TMaskHost& host = *context_.Host;
  // The texts name the type written where they always said AVI.
  const std::string name = file.toStdString();
  const std::function<std::string(const std::string&)> localize = [&host](const std::string& text) { return host.Localize(text); };
  // A size the type cannot take is said before anything is rendered.
  if (const std::string problem =
          core.Mask.Empty()
              ? ""
              : OutputSizeProblem(name, core.Mask.Width(), core.Mask.Height(), localize);
      !problem.empty()) {
    QMessageBox::critical(this, windowTitle(), QString::fromStdString(problem));
    return;
  }
  StartExport(VideoTypeText(name, "Rendering AVI file, press Cancel to stop...",
                            "Rendering %s file, press Cancel to stop...", localize));
  writer_->SetFrameRate(static_cast<std::uint16_t>(FPSUpDown->value()));
  // A file that cannot be made shows as a failed first write.
  writer_->OpenOutput(&core.Mask, file.toStdString());
  TExportRun run;
  run.Frames = LengthUpDown->value();
  run.Rendered = [this](const TDIB&, int i) { ProgressBar->setValue(i); };
  // Every frame must have the size the file was opened with, or the writer would read past it.
  run.Write = [this](const TDIB& mask, int i) {
    return mask.Width() == writer_->OutputWidth() && mask.Height() == writer_->OutputHeight() &&
           writer_->WriteFrame(mask.Bits(), i);
  };
  TExportOutcome outcome;
  if (!RunExport([&] { outcome = ExportFrames(core, host, run); })) {
    writer_->DiscardOutput();  // the earlier file stays
    return;
  }
  if (outcome.Cancelled || outcome.Failed) {
    std::string reason = writer_->OutputOpen() ? "Bad format" : "Error opening file";
    writer_->ErrorText(reason);
    Finish(outcome.Cancelled ? VideoTypeText(name, "Rendering of AVI file was canceled.",
                                             "Rendering of %s file was canceled.", localize)
                             : host.Localize("Error writing rendered frame:") + " " + reason);
    // A cancelled file keeps the frames rendered; a failed one goes, and the earlier file stays.
    if (outcome.Cancelled)
      writer_->CloseOutput();
    else
      writer_->DiscardOutput();
    return;
  }
  const bool closed = writer_->CloseOutput();
  Finish(closed ? VideoTypeText(name, "AVI file was rendered successfully.",
                                "%s file was rendered successfully.", localize)
                : host.Localize("Error writing rendered frame:") + " " + "Error writing file");
}

void TSeqForm::closeEvent(QCloseEvent* event) {
  if (exporting_)
    event->ignore();  // the close box works only while "&Cancel" is disabled
  else
    QDialog::closeEvent(event);
}

void TSeqForm::reject() {
  if (!exporting_) QDialog::reject();
}
