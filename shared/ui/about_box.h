#pragma once
// About: TAboutBox, the about box of both programs. A borderless 360 x 270 picture ("about_bgr")
// placed 12 pixels below the centre of the main window, with the credits scrolling in a window of
// the picture (the text's black is transparent over it), links to the web site and the mail
// address, and the picture's OK button. A click on OK, Esc, space or Enter closes it.
#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>
#include <string>

#include "shared/core/about_scroll.h"

class QLabel;
class QTimer;

struct TAboutInfo {
  QString Credits;                 // lines separated by line breaks
  bool TranslateLinkHint = false;  // Dotweave translates the web-site link's hint too
  std::function<std::string(const std::string&)> Localize;  // the program's
};

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  TAboutBox(QWidget* mainWindow, TAboutInfo info);

  const TCreditsScroll& Scroll() const { return scroll_; }
  // The scrolling text window's picture as last composed.
  const QImage& TextWindow() const { return composed_; }
  void Timer1Timer();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate(QWidget* mainWindow);
  void FormActivate();
  QLabel* NewLabel(const char* name, const QString& text, QRect place, bool link);
  void DrawText();
  void ComposeAndPaint();
  QString L(const char* text) const;

  TAboutInfo info_;
  TCreditsScroll scroll_;
  bool standing_ = true;  // before the first step of the scroll
  QImage background_;  // the whole picture
  QImage snapshot_;    // the part under the text window
  QImage layer_;       // the text on black
  QImage composed_;
  QFont font_;
  QLabel* DXPaintBox1 = nullptr;
  QLabel* ImageBgr = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* OKImage = nullptr;
  QTimer* Timer1 = nullptr;
};
