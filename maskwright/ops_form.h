#pragma once
// TOpsForm, the options dialog: the ".3ds" association, single instance, and the colours of the
// model and of the ambient light, tried live in the 3D view while the dialog is open. "&Apply"
// makes the association change; the caller takes the other values from it.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/file_association.h"

class QCheckBox;
class QLayout;
class TColorShape;

struct TOpsContext {
  bool SingleInstance = false;
  std::uint32_t ObjColor = 0;  // colour values
  std::uint32_t LightColor = 0;
  bool Hints = true;
  std::string ProgramPath;
  TAssociation Association;
  std::function<void(std::uint32_t objColor, std::uint32_t lightColor)> TryColors;
  std::function<std::string(const std::string&)> Localize;
  std::function<void(const std::string& topic)> ShowHelp;  // F1
};

class TOpsForm : public QDialog {
  Q_OBJECT

 public:
  TOpsForm(TOpsContext context, QWidget* parent = nullptr);

  bool SingleInstance() const;
  std::uint32_t ObjColor() const;
  std::uint32_t LightColor() const;
  // What the colour dialog's OK does for the object (or light) shape.
  void ShapeColorChosen(bool object, const QColor& color);

 private:
  void BuildControls();
  QLayout* BuildColorGroups();
  QWidget* BuildButtons();
  void ChooseColor(bool object);
  void ApplyClick();
  QString L(const char* text) const;

  TOpsContext context_;
  bool associated_ = false;  // at the start
  QCheckBox* Associate = nullptr;
  QCheckBox* SingleBox = nullptr;
  TColorShape* ObjectShape = nullptr;
  TColorShape* LightShape = nullptr;
};

// The colour value (red in the low byte) of a colour and back.
std::uint32_t ColorValueOf(const QColor& color);
QColor ColorOfValue(std::uint32_t value);
