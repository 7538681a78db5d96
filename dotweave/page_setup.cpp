/*
 * Lets the user pick where and how a page prints, and writes that choice into a QPrinter owned by
 * the caller. BuildControls reads the printer's current state into the widgets, and LayOut
 * arranges them and wires the signals. PrinterBoxChange enables the file controls only while the
 * last printer entry, the PDF one, is selected. Apply, run by OK, is the only method here that
 * changes the printer; Cancel leaves it as it was.
 */
#include "dotweave/page_setup.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dotweave/dialog_parts.h"
#include "shared/ui/key_rules.h"

namespace {

// Papers always offered, in this order. Each PaperBox entry carries its id cast to int as item
// data, and Apply casts it back.
const QPageSize::PageSizeId kPapers[] = {QPageSize::A4, QPageSize::Letter, QPageSize::Legal,
                                         QPageSize::A3, QPageSize::A5,     QPageSize::B5};

}  // namespace

QStringList SystemPrinters() { return QPrinterInfo::availablePrinterNames(); }

// Only a printer in PDF format reports its output file name; a native printer gives an empty
// string even when it still holds a file name.
QString PrintFileOf(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

TPageSetupForm::TPageSetupForm(QPrinter& printer, TLocalize localize, QWidget* parent)
    : QDialog(parent), printer_(printer), L(std::move(localize)) {
  SetUpDialog(this, "PageSetupForm", L("Page Setup"));
  BuildControls();
  LayOut();
  SetEnterButton(this, BtnOk);
  // Run here by hand so the file edit and Browse start in the right enabled state. The signal is
  // connected only after BuildControls has set the first index, so it did not fire then.
  PrinterBoxChange();
}

void TPageSetupForm::BuildControls() {
  const QStringList printers = SystemPrinters();
  PrinterBox = Named(new QComboBox, "PrinterBox");
  // The PDF entry is always appended after the system printers, and PdfChosen depends on it being
  // the last index.
  PrinterBox->addItems(printers);
  PrinterBox->addItem(L("Print to file (PDF)"));
  // PDF is preselected when the printer already writes PDF or when no printer exists.
  const bool pdf = printer_.outputFormat() == QPrinter::PdfFormat || printers.isEmpty();
  // indexOf gives -1 for an unknown name, and max turns that into 0. With printers {A, B} and
  // printer name C, the first printer, A, is shown.
  const int current = std::max(0, static_cast<int>(printers.indexOf(printer_.printerName())));
  PrinterBox->setCurrentIndex(pdf ? PrinterBox->count() - 1 : current);
  NoPrinterLabel = Named(new QLabel(L("No printer is installed: the stereogram can be printed to a "
                                      "PDF file.")),
                         "NoPrinterLabel");
  NoPrinterLabel->setWordWrap(true);
  NoPrinterLabel->setVisible(printers.isEmpty());
  FileEdit = Named(new QLineEdit(PrintFileOf(printer_)), "FileEdit");
  FileEdit->setMinimumWidth(220);
  BtnBrowse = Named(new QPushButton(L("&Browse...")), "BtnBrowse");
  PaperBox = Named(new QComboBox, "PaperBox");
  const QPageSize::PageSizeId paper = printer_.pageLayout().pageSize().id();
  for (QPageSize::PageSizeId id : kPapers) PaperBox->addItem(QPageSize::name(id), int(id));
  // A paper outside kPapers, such as an unusual current size of the printer, is appended so the
  // current choice is selected and Apply keeps it unchanged.
  if (PaperBox->findData(int(paper)) < 0) PaperBox->addItem(QPageSize::name(paper), int(paper));
  PaperBox->setCurrentIndex(PaperBox->findData(int(paper)));
  PortraitButton = Named(new QRadioButton(L("P&ortrait")), "PortraitButton");
  LandscapeButton = Named(new QRadioButton(L("&Landscape")), "LandscapeButton");
  const bool landscape = printer_.pageLayout().orientation() == QPageLayout::Landscape;
  (landscape ? LandscapeButton : PortraitButton)->setChecked(true);
  BtnOk = Named(new QPushButton(L("OK")), "BtnOk");
  BtnCancel = Named(new QPushButton(L("&Cancel")), "BtnCancel");
}

void TPageSetupForm::LayOut() {
  auto* file = new QHBoxLayout;
  file->addWidget(FileEdit, 1);
  file->addWidget(BtnBrowse);
  auto* form = new QFormLayout;
  form->addRow(NewLabel(L("&Printer:"), PrinterBox), PrinterBox);
  form->addRow(NewLabel(L("&File:"), FileEdit), file);
  form->addRow(NewLabel(L("Paper &size:"), PaperBox), PaperBox);
  auto* orientation = Named(new QGroupBox(L("Orientation")), "BoxOrientation");
  auto* turn = new QHBoxLayout(orientation);
  turn->addWidget(PortraitButton);
  turn->addWidget(LandscapeButton);
  turn->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  auto* all = new QVBoxLayout(this);
  all->addWidget(NoPrinterLabel);
  all->addLayout(form);
  all->addWidget(orientation);
  all->addLayout(buttons);
  all->setSizeConstraint(QLayout::SetFixedSize);
  connect(PrinterBox, &QComboBox::currentIndexChanged, this, &TPageSetupForm::PrinterBoxChange);
  connect(BtnBrowse, &QPushButton::clicked, this, &TPageSetupForm::BrowseClick);
  // OK runs Apply, and the signal discards its result. A false result only means the dialog stays
  // open.
  connect(BtnOk, &QPushButton::clicked, this, &TPageSetupForm::Apply);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TPageSetupForm::PdfChosen() const { return PrinterBox->currentIndex() == PrinterBox->count() - 1; }

void TPageSetupForm::PrinterBoxChange() {
  FileEdit->setEnabled(PdfChosen());
  BtnBrowse->setEnabled(PdfChosen());
}

void TPageSetupForm::BrowseClick() {
  QFileDialog dialog(this, L("Print to file (PDF)"), FileEdit->text(),
                     L("PDF files (*.pdf)") + QStringLiteral(";;") + L("All files") +
                         QStringLiteral(" (*)"));
  dialog.setObjectName(QStringLiteral("PrintFileDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // A save dialog: a name typed without an extension gets ".pdf" added.
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  // "&Print" asks before it replaces the file, so the question comes once, when it counts.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // Only an accepted dialog that returns a file changes the edit, so cancelling keeps the earlier
  // name.
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    FileEdit->setText(dialog.selectedFiles().constFirst());
}

bool TPageSetupForm::Apply() {
  if (PdfChosen()) {
    // An empty name opens the file chooser once before Apply gives up.
    if (FileEdit->text().trimmed().isEmpty()) BrowseClick();
    const QString file = FileEdit->text().trimmed();
    if (file.isEmpty()) return false;  // no file named: the choice is not done yet
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(file);
  } else {
    printer_.setOutputFormat(QPrinter::NativeFormat);
    // The printer is picked by the combo text, which for every index but the last is a system
    // printer's name.
    printer_.setPrinterName(PrinterBox->currentText());
  }
  // Paper and orientation are written for either destination.
  printer_.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(PaperBox->currentData().toInt())));
  printer_.setPageOrientation(LandscapeButton->isChecked() ? QPageLayout::Landscape
                                                           : QPageLayout::Portrait);
  accept();
  return true;
}
