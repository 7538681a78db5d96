#pragma once
// TWizardForm: leads a new user through the settings of a stereogram one page at a time (mask,
// direction, pattern, texture or dots, size and period, advanced values). "&Finish" writes the
// settings; the caller takes the colour list back on OK and renders.
#include <QDialog>
#include <functional>
#include <vector>

#include "dotweave/core/stereo_form_rules.h"
#include "dotweave/dialog_host.h"
#include "dotweave/stereo_form_controls.h"
#include "platform/color.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class TWizardForm : public QDialog {
  Q_OBJECT

 public:
  TWizardForm(TStereoParams& params, const TDialogHost& host, QWidget* parent = nullptr);

  const std::vector<TColor>& ColorList() const { return colors_; }
  void SetColorList(const std::vector<TColor>& colors) { colors_ = colors; }
  int Step() const { return step_; }
  QString HelpTopic() const { return helpTopic_; }

  // Handlers (public so that callers and tests can run them).
  void NextButtonClick();
  void BackButtonClick();
  void FinishButtonClick();
  void m_btnMaskPathClick();
  void m_btnTexPathClick();
  void RndDlgBtnClick();
  void AutoButtonClick();

 private:
  QVBoxLayout* NewPage(int page, const char* text);
  void BuildButtons();
  void BuildWelcomePage();
  void BuildMaskPage();
  void BuildDirectionPage();
  void BuildPatternPage();
  void BuildTexturePage();
  void BuildDotsPage();
  void BuildSizePage();
  void BuildAdvancedPage();
  void LayOut();
  void SetHints();
  void FormActivate();
  void LoadPictures();
  void PageRule();
  void m_edTexPathChange();
  void ChooseInto(const std::function<QString()>& choose, QLineEdit* edit);
  void Run(void (*rule)(TFormValues&));
  void PreviewChange();
  TStereoParams ShownParams() const;
  bool Texture() const;

  TStereoParams& params_;
  TDialogHost host_;
  TFormValues values_;
  TStereoFormControls c_;
  std::vector<TColor> colors_;
  int step_ = 0;
  QString helpTopic_;
  QStackedWidget* Notebook = nullptr;
  std::vector<QLabel*> pictures_;
  QCheckBox* m_cbShowWizard = nullptr;
  QLineEdit* m_edMaskPath = nullptr;
  QLineEdit* m_edTexPath = nullptr;
  QPushButton* m_btnMaskPath = nullptr;
  QPushButton* m_btnTexPath = nullptr;
  class TRadioGroup* m_rgTextured = nullptr;
  QPushButton* RndDlgBtn = nullptr;
  QPushButton* AutoButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* BackButton = nullptr;
  QPushButton* NextButton = nullptr;
  QPushButton* FinishButton = nullptr;
  QPushButton* HelpButton = nullptr;
};
