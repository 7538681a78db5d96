#pragma once
// TRandomColorsForm: edits the list of random-dot colours, with a live preview strip of such a
// pattern. The caller fills it before showing it and reads it back on OK; it writes no setting.
#include <QDialog>
#include <QListWidget>
#include <vector>

#include "dotweave/dialog_host.h"
#include "engine/core/engine.h"
#include "platform/color.h"

class QCheckBox;
class QPushButton;
class TDXPaintBox;

// The owner-drawn colour list: a swatch per item inside a 3-pixel frame, reordered by dragging.
class TColorListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit TColorListBox(QWidget* parent = nullptr);

 signals:
  void DropOn(int target);  // a drop over item `target`

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

class TRandomColorsForm : public QDialog {
  Q_OBJECT

 public:
  explicit TRandomColorsForm(const TDialogHost& host, QWidget* parent = nullptr);

  // The list shown (white alone for an empty list); the last colour starts selected.
  void SetColors(const std::vector<TColor>& colors);
  const std::vector<TColor>& Colors() const { return colors_; }
  // "Use selected colors only": the inverse of "UseGradient".
  void SetSelectedOnly(bool on);
  bool SelectedOnly() const;
  // The preview strip as last drawn.
  const TDIB& Preview() const;

  // Handlers (public so that callers and tests can run them).
  void InsertBtnClick();
  void DelBtnClick();
  void ColorBoxDblClick();  // "&Edit" too
  void UpBtnClick();
  void DownBtnClick();
  bool ColorBoxDragOver(int target) const;
  void ColorBoxDragDrop(int target);

 private:
  void BuildControls();
  void LayOut();
  void SetHints();
  int Selected() const;
  void Select(int index);
  void FillList();
  void ShowList(int selected);
  void Refresh();
  void UpdateButtons();
  bool ChooseColor(TColor& color);

  TDialogHost host_;
  std::vector<TColor> colors_{16777215};
  TRandom random_;  // the dialog's own, so a preview never changes the next render's dots
  TColorListBox* ColorBox = nullptr;
  TDXPaintBox* PaintBox = nullptr;
  QCheckBox* SelectedOnlyBox = nullptr;
  QPushButton* InsertBtn = nullptr;
  QPushButton* DelBtn = nullptr;
  QPushButton* EditBtn = nullptr;
  QPushButton* UpBtn = nullptr;
  QPushButton* DownBtn = nullptr;
  QPushButton* HelpBtn = nullptr;
  QPushButton* ApplyBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
};

// Runs the dialog on `colors` (white alone when empty) with "Use selected colors only" as the
// inverse of `useGradient`; on OK both take the dialog's state. False when cancelled.
bool EditDotColors(const TDialogHost& host, QWidget* parent, std::vector<TColor>& colors,
                   bool& useGradient);
