#pragma once
// TPageSetupForm: the page set-up of printing. Offers the printers the system has and
// "Print to file (PDF)" (with a file the user names), the paper and its orientation, and writes
// the choice into the printer on OK. Without any printer it says so and offers the PDF file.
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

class TPageSetupForm : public QDialog {
  Q_OBJECT

 public:
  using TLocalize = std::function<QString(const char*)>;
  TPageSetupForm(QPrinter& printer, TLocalize localize, QWidget* parent = nullptr);

  // Writes the choice into the printer and closes; stays open (false) while a PDF has no file.
  bool Apply();

 private:
  void BuildControls();
  void LayOut();
  void PrinterBoxChange();
  void BrowseClick();
  bool PdfChosen() const;

  QPrinter& printer_;
  TLocalize L;

  QComboBox* PrinterBox = nullptr;
  QLabel* NoPrinterLabel = nullptr;
  QLineEdit* FileEdit = nullptr;
  QPushButton* BtnBrowse = nullptr;
  QComboBox* PaperBox = nullptr;
  QRadioButton* PortraitButton = nullptr;
  QRadioButton* LandscapeButton = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;
};

// The printers of the system by name; empty when none is installed.
QStringList SystemPrinters();

// The PDF a printer writes, or an empty string for a real printer.
QString PrintFileOf(const QPrinter& printer);
