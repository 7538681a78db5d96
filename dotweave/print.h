#pragma once
// TPrintForm: the dialog "Print". Places the current stereogram on the printer's page in inches,
// millimetres or centimetres (or fits and centres it), previews the page and prints with every
// dot kept: scaling repeats or drops whole pixels and the picture is handed over losslessly.
// The four edits are the master copy of the geometry; the rules live in core/print_rules.
#include <QDialog>

#include "dotweave/core/print_rules.h"
#include "platform/dib.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class TDXPaintBox;
class TMainForm;

class TPrintForm : public QDialog {
  Q_OBJECT

 public:
  // `printer` outlives the dialog: it keeps a page set-up for the rest of the run.
  TPrintForm(TMainForm& main, QPrinter& printer);
  ~TPrintForm() override;  // FormDestroy: saves the settings unless cancelled

  // The geometry the four edits stand for, in printer dots.
  TPrintRect Geometry() const;
  double DotsPerMmX() const { return dpmmX_; }
  double DotsPerMmY() const { return dpmmY_; }
  // Prints and closes with the OK result; false when the printer could not begin a page.
  bool BtnPrintClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void BuildControls();
  void LayOut();
  void ReadPage();
  void ShowDots(QLineEdit* edit, QComboBox* units, int dots, double dpmm);
  int ReadDots(const QLineEdit* edit, const QComboBox* units, double dpmm) const;
  void EditWidthChange();
  void EditHeightChange();
  void UnitBoxChange(QLineEdit* edit, QComboBox* units, double dpmm);
  void BoxCenterClick();
  bool BtnPageSetupClick();
  void BtnPrintPressed();
  void ShowDestination();
  void ApplyChecks();
  void RedrawPreview();
  QString L(const char* text) const;

  TMainForm& main_;
  QPrinter& printer_;
  const TDIB& picture_;
  double dpmmX_ = 1, dpmmY_ = 1;
  int pageWidth_ = 1, pageHeight_ = 1;
  // The last dots shown or read of each edit, so a unit change keeps the value exactly.
  TPrintRect dots_;
  bool widthChanging_ = false, heightChanging_ = false;
  bool creating_ = true;

  QPushButton* BtnPrint = nullptr;
  QPushButton* BtnPageSetup = nullptr;
  QPushButton* BtnCancel = nullptr;
  QLabel* DestinationLabel = nullptr;
  QWidget* PanelPreview = nullptr;
  TDXPaintBox* PaintBox = nullptr;
  QLineEdit* EditTop = nullptr;
  QLineEdit* EditLeft = nullptr;
  QLineEdit* EditHeight = nullptr;
  QLineEdit* EditWidth = nullptr;
  QComboBox* TopUnitBox = nullptr;
  QComboBox* LeftUnitBox = nullptr;
  QComboBox* HeightUnitBox = nullptr;
  QComboBox* WidthUnitBox = nullptr;
  QCheckBox* BoxCenter = nullptr;
  QCheckBox* PrintScaleBox = nullptr;
};
