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
  // The options dialog only.
  QSpinBox* JpegQual = nullptr;
  TRadioGroup* Algorithm = nullptr;
  TRadioGroup* BitRate = nullptr;

  // The values of the controls that exist; the others keep what `v` holds.
  void Read(TFormValues& v) const;
  // Sets the controls without running their handlers, limits first.
  void Show(const TFormValues& v);
  void ShowEnabling(const TSizeEnabling& e);
  // Runs `apply` with the rule of the control that changed: width, size list, "Set Dimensions
  // Manually" and "Auto".
  void ConnectRules(QObject* context, const std::function<void(void (*)(TFormValues&))>& apply);
};

// The size list's items.
void AddPresetItems(QComboBox* list);
