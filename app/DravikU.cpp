#include "app/DravikU.h"

#include <QFont>
#include <QPalette>
#include <QScrollBar>
#include <initializer_list>

#include "app/Application.h"
#include "app/BusyScope.h"
#include "app/HandlerGuard.h"
#include "convert/ConvertShapefile.h"
#include "rtl/PathExt.h"

namespace dravik {
namespace {

// Labels size themselves to their text.
void PlaceLabel(QLabel& label, const QString& text, int left, int top) {
  label.setText(text);
  label.move(left, top);
  label.adjustSize();
}

// No button is a default button: Enter presses nothing.
void PlaceButton(QPushButton& button, const QString& text, int left, int top, int width,
                 int height) {
  button.setText(text);
  button.setAutoDefault(false);
  button.setDefault(false);
  button.setGeometry(left, top, width, height);
}

}  // namespace

// The window's definition. The boxes' texts are replaced by FormCreate
// before the window shows.
TDravikF::TDravikF()
    : Label1(this),
      Edit1(this),
      Button1(this),
      Label2(this),
      Edit2(this),
      Button2(this),
      Button3(this),
      Button4(this),
      OpenDialog1(this, QFileDialog::AcceptOpen),
      SaveDialog1(this, QFileDialog::AcceptSave),
      Label3(this),
      Edit3(this),
      Label4(this),
      Edit4(this),
      Memo1(this),
      dropTarget_([this](const QString& path) {
        RunHandler(this, [this, &path] { ChooseShapefile(path); });
      }) {
  setWindowTitle(QStringLiteral("ShapeデータからDXFファイルを作成する"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  QFont font(QString::fromUtf8(kWindowFontFamily));
  font.setPixelSize(12);
  setFont(font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  setFixedSize(526, 280);
  move(192, 119);

  PlaceLabel(Label1, QStringLiteral("シェープファイル名(SHP)"), 8, 8);
  Edit1.setGeometry(16, 24, 385, 20);
  Edit1.setText(QStringLiteral("Edit1"));
  PlaceButton(Button1, QStringLiteral("参　照"), 328, 0, 73, 25);
  PlaceLabel(Label2, QStringLiteral("ＤＸＦファイル名(DXF)"), 8, 56);
  Edit2.setGeometry(16, 72, 385, 20);
  Edit2.setText(QStringLiteral("Edit2"));
  PlaceButton(Button2, QStringLiteral("参　照"), 328, 48, 75, 25);
  PlaceButton(Button3, QStringLiteral("変　換"), 424, 24, 75, 25);
  PlaceButton(Button4, QStringLiteral("閉じる"), 424, 104, 75, 25);
  PlaceLabel(Label3, QStringLiteral("最大Elm数"), 168, 112);
  Edit3.setGeometry(176, 128, 49, 20);
  Edit3.setText(QStringLiteral("Edit3"));
  PlaceLabel(Label4, QStringLiteral("画層用フィールド名"), 8, 104);
  Edit4.setGeometry(16, 128, 121, 20);
  Edit4.setText(QStringLiteral("Edit4"));
  Memo1.setGeometry(16, 160, 489, 113);
  Memo1.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1.setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1.setTabChangesFocus(true);
  Memo1.setPlainText(QStringLiteral("Memo1"));

  setTabOrder(&Edit1, &Button1);
  setTabOrder(&Button1, &Edit2);
  setTabOrder(&Edit2, &Button2);
  setTabOrder(&Button2, &Button3);
  setTabOrder(&Button3, &Button4);
  setTabOrder(&Button4, &Edit3);
  setTabOrder(&Edit3, &Edit4);
  setTabOrder(&Edit4, &Memo1);

  ConnectClick(Button4, *this, &TDravikF::Button4Click);
  ConnectClick(Button1, *this, &TDravikF::Button1Click);
  ConnectClick(Button2, *this, &TDravikF::Button2Click);
  ConnectClick(Button3, *this, &TDravikF::Button3Click);
  for (QWidget* target :
       std::initializer_list<QWidget*>{this, &Edit1, &Edit2, &Edit3, &Edit4, Memo1.viewport()}) {
    dropTarget_.Watch(*target);
  }
  RunHandler(this, [this] { FormCreate(); });
}

void TDravikF::Button4Click() {
  close();
}

void TDravikF::Button1Click() {
  // "Alls files" is the window's own spelling, kept on purpose in both dialogs.
  OpenDialog1.SetFilter(QStringLiteral("Shape files (*.shp)|*.SHP|Alls files (*.*)|*.*"));
  if (!OpenDialog1.Execute()) return;
  ChooseShapefile(OpenDialog1.FileName());
}

void TDravikF::Button2Click() {
  SaveDialog1.SetFilter(QStringLiteral("DXF files (*.dxf)|*.DXF|Alls files (*.*)|*.*"));
  if (!SaveDialog1.Execute()) return;
  Edit2.setText(SaveDialog1.FileName());
}

void TDravikF::Button3Click() {
  const BusyScope busy;
  ConversionOptions options;
  options.shapefilePath = Edit1.text().toStdString();
  options.dxfPath = Edit2.text().toStdString();
  options.maxElementCountText = Edit3.text().toStdString();
  options.layerFieldText = Edit4.text().toStdString();
  ConvertShapefile(options, Memo1);
  Memo1.AppendLine(QStringLiteral("終了"));
}

void TDravikF::ChooseShapefile(const QString& path) {
  const QString proposed = QString::fromStdString(ChangeFileExt(path.toStdString(), ".dxf"));
  Edit1.setText(path);
  Edit2.setText(proposed);
  OpenDialog1.SetFileName(path);
  SaveDialog1.SetFileName(proposed);
}

void TDravikF::FormCreate() {
  Edit1.setText(QString());
  Edit2.setText(QString());
  Edit3.setText(QString());
  Edit4.setText(QString());
  Memo1.ReplaceLine(0, QStringLiteral("開始"));
}

}  // namespace dravik
