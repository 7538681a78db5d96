#pragma once
// The controls that the options dialog and the wizard share (size, period, advanced values,
// filling method, direction), read and shown as TFormValues. The rules themselves live in
// dotweave/core/stereo_form_rules.h; this only moves values between them and the controls.
#include <QObject>
#include <functional>

#include "dotweave/core/stereo_form_rules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QWidget;
class TRadioGroup;
struct TDialogHost;

struct TStereoFormControls {
  QComboBox* Resolution = nullptr;
  QCheckBox* CustRez = nullptr;
  QLabel* DimensionsLabel = nullptr;
  QSpinBox* Width = nullptr;
  QSpinBox* Height = nullptr;
  QLabel* WidthLabel = nullptr;
  QLabel* HeightLabel = nullptr;
  QSpinBox* Period = nullptr;
  QCheckBox* Auto = nullptr;
  QSpinBox* Oversampling = nullptr;
  QSpinBox* Depth = nullptr;
  QSpinBox* Fill = nullptr;
  QSpinBox* Blur = nullptr;
  QSpinBox* Dots = nullptr;
  TRadioGroup* Stretch = nullptr;
  TRadioGroup* Direction = nullptr;
  QComboBox* Guides = nullptr;  // "GuideDots"
  QLabel* GuidesLabel = nullptr;
  // The options dialog only.
  QSpinBox* JpegQual = nullptr;
  TRadioGroup* Algorithm = nullptr;
  TRadioGroup* BitRate = nullptr;

  // Makes the size list with its label, "Set Dimensions Manually" (the caption differs between
  // the dialogs) and the width and height spins with their labels; the caller lays them out.
  void MakeSizeControls(const TDialogHost& host, const char* customCaption);

  // Makes the list of guide marks above the picture and returns it in a row with its label.
  class QHBoxLayout* MakeGuideRow(const TDialogHost& host);

  // The values of the controls that exist; the others keep what `v` holds.
  void Read(TFormValues& v) const;
  // Sets the controls without running their handlers, limits first.
  void Show(const TFormValues& v);
  void ShowEnabling(const TSizeEnabling& e);
  // Show and ShowEnabling with the enabling of `kind`.
  void ShowAll(const TFormValues& v, TFormKind kind, bool fullScreen);
  // A control changed: read the controls, apply `rule`, show the result.
  void Run(TFormValues& v, void (*rule)(TFormValues&), TFormKind kind, bool fullScreen);
  // Runs `apply` with the rule of the control that changed: width, size list, "Set Dimensions
  // Manually" and "Auto".
  void ConnectRules(QObject* context, const std::function<void(void (*)(TFormValues&))>& apply);
  // Runs `changed` after every change the user makes to a control that exists (after the rules
  // when connected after ConnectRules); changes made by Show do not count.
  void ConnectChanges(QObject* context, const std::function<void()>& changed);
};
