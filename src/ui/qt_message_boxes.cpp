/*
 * Shows the model's message boxes with Qt and hands back the model's answer codes. Show maps the
 * icon, title and text on the way in, waits for the user, then passes the pressed button through
 * AnswerOf. Nothing is kept between calls.
 */
#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "core/form/app_title.h"
#include "ui/qt_text.h"

namespace zuno::ui {
namespace {

QMessageBox::Icon IconOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

int AnswerOf(QMessageBox::StandardButton b) {
  switch (b) {
    case QMessageBox::Yes: return kAnswerYes;
    case QMessageBox::No: return kAnswerNo;
    case QMessageBox::Cancel: return kAnswerCancel;
    // Ok lands here with any button not listed, so a button newly offered by Show needs its own
    // case.
    default: return kAnswerOk;
  }
}

}  // namespace

QString BoxText(const std::string& text) {
  QString s = ToQt(text);
  // Pairs go first: "a\r\nb" becomes one break, where replacing lone "\r" first would leave two.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

int QtMessageBoxes::Show(const MessageBox& box) {
  QWidget* parent = QApplication::activeWindow();
  QMessageBox m(IconOf(box.icon), ToQt(box.title.empty() ? std::string(kAppTitle) : box.title),
                BoxText(box.text), QMessageBox::NoButton, parent);
  // Otherwise Qt would guess the format and could render text that looks like HTML as markup.
  m.setTextFormat(Qt::PlainText);
  if (box.buttons == BoxButtons::YesNoCancel) {
    m.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Any default other than No or Cancel falls to Yes.
    const QMessageBox::StandardButton def = box.defaultAnswer == kAnswerNo       ? QMessageBox::No
                                            : box.defaultAnswer == kAnswerCancel ? QMessageBox::Cancel
                                                                                 : QMessageBox::Yes;
    m.setDefaultButton(def);
    m.setEscapeButton(QMessageBox::Cancel);
  } else {
    m.setStandardButtons(QMessageBox::Ok);
    m.setDefaultButton(QMessageBox::Ok);
    m.setEscapeButton(QMessageBox::Ok);
  }
  // Runs a nested event loop, so timers and other events are still handled while Show waits.
  m.exec();
  // The close button and Escape both press the escape button.
  if (!m.clickedButton()) return box.buttons == BoxButtons::YesNoCancel ? kAnswerCancel : kAnswerOk;
  return AnswerOf(m.standardButton(m.clickedButton()));
}

}  // namespace zuno::ui
