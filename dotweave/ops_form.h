#pragma once
// TOpsForm: the options dialog, where every stereogram setting is edited at once. It works on a
// copy of the colour list and writes the settings itself on "&Apply"; the caller takes the
// colour list back on OK.
#include <QDialog>
#include <vector>

#include "dotweave/core/stereo_form_rules.h"
#include "dotweave/dialog_host.h"
#include "dotweave/stereo_form_controls.h"
#include "platform/color.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TOpsForm : public QDialog {
  Q_OBJECT

 public:
  TOpsForm(TStereoParams& params, const TDialogHost& host, QWidget* parent = nullptr);

  const std::vector<TColor>& ColorList() const { return colors_; }
  void SetColorList(const std::vector<TColor>& colors) { colors_ = colors; }

  // The handlers of the buttons (public so that callers and tests can run them).
  void AutoButtonClick();
  void CloseButtonClick();
  void RndDlgBtnClick();
  void HelpBtnClick();

 private:
  void BuildControls();
  QWidget* BuildSpins();
  QWidget* BuildPatternGroups();
  QWidget* BuildRightColumn();
  class QGridLayout* BuildOutputRows();
  void ShowOutputState();
  void ReadOutput(TStereoParams& p) const;
  void LayOut();
  void SetHints();
  void FormCreate();
  void Run(void (*rule)(TFormValues&));
  void RandClick();
  void ShowState();
  void PreviewChange();
  TStereoParams ShownParams() const;

  TStereoParams& params_;
  TDialogHost host_;
  TFormValues values_;
  TStereoFormControls c_;
  std::vector<TColor> colors_;
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* FromFile = nullptr;
  QRadioButton* Rand = nullptr;
  QGroupBox* DotGroup = nullptr;
  QLabel* NumDotLabel = nullptr;
  QPushButton* RndDlgBtn = nullptr;
  QPushButton* AutoButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QPushButton* HelpBtn = nullptr;
  QComboBox* OutputBox = nullptr;        // "OutputKind" and "PairLayout" (output_rules.h)
  QSpinBox* PairStrengthEdit = nullptr;  // "PairStrength"; 0 shows "Auto"
  QLabel* PairStrengthLabel = nullptr;
};
