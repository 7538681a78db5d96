#pragma once
// TTextMaskForm: makes a depth mask that hides a text. Beside its controls it shows the mask and
// the stereogram that the current settings make of it, both rendered on a worker while the user
// types (the mask at a reduced size, same layout). What the engine refuses shows in a line of
// the dialog, with the numbers of the full-size mask. OK makes the full-size mask on a worker,
// with progress, and writes it as a PNG file of its own, named after the text, into the user's
// masks folder; Cancel, Esc or closing the window stop that work and write nothing.
#include <QDialog>
#include <QString>
#include <exception>
#include <memory>
#include <string>

#include "dotweave/dialog_host.h"
#include "engine/core/engine.h"
#include "engine/masks/text_mask.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TDXPaintBox;
class TLivePreview;
class TRadioGroup;

class TTextMaskForm : public QDialog {
  Q_OBJECT

 public:
  // `params` and `random`: what the next render would use, for the stereogram beside the mask
  // (the mask's size starts at its size). `masksFolder`: the folder the user keeps masks in,
  // used when it may be written to (else the one under the data home).
  TTextMaskForm(const TStereoParams& params, const TRandom& random, const std::string& masksFolder,
                const TDialogHost& host, QWidget* parent = nullptr);
  ~TTextMaskForm() override;

  // The mask the controls describe, at full size.
  TTextMaskSpec Spec() const;
  // The file OK wrote (empty before).
  const QString& FileName() const { return fileName_; }

  // Handlers (public so that tests can run them).
  void OkButtonClick();
  void HelpBtnClick();
  // Stops the mask that OK is making, then closes.
  void reject() override;

 private:
  void BuildControls();
  void BuildSpins();
  void LayOut();
  void SetHints();
  void LoadControls(const TStereoParams& params);
  void Connect();
  void Changed();
  void ShowMask(TDIB& mask, const std::string& note);
  void ShowFailure(const std::exception_ptr& error);
  QString ErrorText(const std::exception_ptr& error) const;
  void ClearPreviews();
  void SetWorking(bool working);
  void MaskWritten(const std::string& path, const std::exception_ptr& error);
  void ShowMessage(const QString& text);
  // Remarks on a mask that was made all the same (another font, missing glyphs), translated.
  struct TNoteTexts {
    QString Substituted;
    QString MissingGlyphs;
  };
  TNoteTexts NoteTexts() const;
  static std::string Note(const TTextMask& mask, const std::string& asked, const TNoteTexts& texts);
  static std::string WriteMask(const TTextMaskSpec& spec, const std::string& folder,
                               const TTextMaskWatch& watch);

  // The work of OK, on a thread of its own.
  struct TMaskWork;
  std::unique_ptr<TMaskWork> work_;

  TDialogHost host_;
  TStereoParams params_;
  TRandom random_;
  std::string masksFolder_;
  QString fileName_;
  std::unique_ptr<TLivePreview> preview_;

  QPlainTextEdit* TextEdit = nullptr;
  QComboBox* FontBox = nullptr;
  QSpinBox* FontSizeEdit = nullptr;
  QCheckBox* BoldBox = nullptr;
  QCheckBox* ItalicBox = nullptr;
  TRadioGroup* AlignGroup = nullptr;
  QSpinBox* WidthEdit = nullptr;
  QSpinBox* HeightEdit = nullptr;
  QSpinBox* TextDepthEdit = nullptr;
  QSpinBox* BackDepthEdit = nullptr;
  TRadioGroup* ProfileGroup = nullptr;
  QSpinBox* EdgeEdit = nullptr;
  TDXPaintBox* MaskPreview = nullptr;
  TDXPaintBox* StereoPreview = nullptr;
  QLabel* MessageLabel = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpBtn = nullptr;
};
