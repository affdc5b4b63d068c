/*
 * Builds a modal settings dialog from a DetailOptions and hands the edited settings back as a new
 * one. The constructor fills the controls, adding what the shapefile summary knows when there is
 * one; from then on the controls hold the state, and Options() reads them. Pressing OK goes
 * through done(), which asks NumberProblem() first and closes the dialog only when the typed
 * numbers pass. kNumberBoxes pairs each number option with its box, so filling, checking and
 * reading run over the same list.
 */
#include "app/OptionsU.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "app/ErrorBox.h"
#include "app/HandlerGuard.h"
#include "convert/NumberOptions.h"
#include "convert/coords/PlaneZones.h"
#include "rtl/NumberParse.h"

namespace dravik {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

std::string S(const QString& text) {
  return text.toStdString();
}

// A number typed into a box: blank is `blank`; nothing when it is no number.
std::optional<double> TypedNumber(const QLineEdit& edit, double blank) {
  // Trimmed first, so a box holding only spaces counts as blank and " 12 " is parsed as "12".
  const std::string text = S(edit.text().trimmed());
  if (text.empty()) return blank;
  return ParseDecimal(text);
}

// Fifteen significant digits hide the rounding noise of binary fractions: a stored
// 0.30000000000000004 shows as "0.3", and 1000 as "1000". QString::number writes a "." whatever
// the user's locale.
QString NumberText(double value) {
  return QString::number(value, 'g', 15);
}

// The first choice carries an empty value instead of a code. Its label tells three cases apart: no
// summary at all (unknown), a summary without a CRS name (no .prj), and one with a name, which
// takes the place of %1.
void AddSourceSystems(ChoiceBox& box, const std::optional<ShapefileSummary>& summary) {
  QString prj = QStringLiteral("（.prj: 不明）");
  if (summary) {
    prj = !summary->prjCrsName ? QStringLiteral("（.prj なし）")
                               : QStringLiteral("（.prj: %1）").arg(Q(*summary->prjCrsName));
  }
  box.AddChoice(QStringLiteral("シェープファイルの .prj のとおり") + prj, QString());
  box.AddChoice(QStringLiteral("JGD2011 緯度経度 (EPSG:6668)"), QStringLiteral("EPSG:6668"));
  box.AddChoice(QStringLiteral("JGD2000 緯度経度 (EPSG:4612)"), QStringLiteral("EPSG:4612"));
  box.AddChoice(QStringLiteral("日本測地系 (Tokyo) 緯度経度 (EPSG:4301)"),
                QStringLiteral("EPSG:4301"));
  box.AddChoice(QStringLiteral("WGS 84 緯度経度 (EPSG:4326)"), QStringLiteral("EPSG:4326"));
}

void AddEncodings(ChoiceBox& box, const std::optional<ShapefileSummary>& summary) {
  QString detected = QStringLiteral("不明");
  if (summary) {
    detected =
        (summary->declaredEncoding ? QStringLiteral("宣言 %1").arg(Q(*summary->declaredEncoding))
                                   : QStringLiteral("宣言なし")) +
        QStringLiteral("：") + Q(summary->encodingName);
  }
  box.AddChoice(QStringLiteral("テーブルの宣言のとおり（%1）").arg(detected), QString());
  const char* const named[][2] = {
      {"Shift_JIS (932)", "932"},
      {"UTF-8", "UTF-8"},
      {"EUC-JP", "EUC-JP"},
      {"Windows 西欧 (1252)", "1252"},
      {"ISO 8859-1", "ISO-8859-1"},
      {"Big5 (950)", "950"},
      {"GBK (936)", "936"},
      {"EUC-KR (949)", "949"},
      {"Windows キリル (1251)", "1251"},
  };
  for (const auto& [text, value] : named) {
    box.AddChoice(QString::fromUtf8(text), QString::fromUtf8(value));
  }
}

// Each number option with its box, in the dialog's order.
constexpr std::array<std::pair<const NumberOption*, QLineEdit TOptionsF::*>, kNumberOptions.size()>
    kNumberBoxes{{{&kScaleOption, &TOptionsF::ScaleEdit},
                  {&kPointCircleRadiusOption, &TOptionsF::PointCircleEdit},
                  {&kLabelHeightOption, &TOptionsF::LabelHeightEdit}}};

}  // namespace

void AddTargetSystems(ChoiceBox& box) {
  box.AddChoice(QStringLiteral("変換しない（座標をそのまま書く）"), QString());
  for (const PlaneZone& zone : PlaneZones()) {
    box.AddChoice(Q(PlaneZoneName(zone) + " " + zone.areas), Q(PlaneZoneCode(zone)));
  }
  for (const UtmZone& utm : UtmZonesOfJapan()) {
    // Each arg() fills the lowest numbered marker left, so the zone must come before the EPSG
    // number: 54 and then 6691 give "UTM 54 帯 北 (JGD2011, EPSG:6691)".
    box.AddChoice(QStringLiteral("UTM %1 帯 北 (JGD2011, EPSG:%2)").arg(utm.zone).arg(utm.epsg),
                  QStringLiteral("EPSG:%1").arg(utm.epsg));
  }
}

// The controls are members that also have the dialog as parent. They are destroyed before the
// QDialog base and leave its child list as they go, so Qt does not delete them a second time. Only
// the layouts come from new.
TOptionsF::TOptionsF(QWidget* owner, const DetailOptions& options,
                     const std::optional<ShapefileSummary>& summary)
    : QDialog(owner),
      ToCrsBox(this),
      FromCrsBox(this),
      EncodingBox(this),
      ElevationBox(this),
      ZFromGeometryCheck(QStringLiteral("Z 付きの形状は頂点ごとの Z を書く"), this),
      LayerPrefixEdit(this),
      LayerColorsCheck(QStringLiteral("画層ごとに色を変える"), this),
      ScaleEdit(this),
      PointCircleEdit(this),
      LabelFieldBox(this),
      LabelHeightEdit(this),
      LabelLayerEdit(this),
      AttributesCheck(QStringLiteral("各レコードの属性を拡張データとして書く"), this),
      Buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this) {
  // A dialog is a window of its own and takes no font from its owner.
  if (owner != nullptr) setFont(owner->font());
  setWindowTitle(QStringLiteral("詳細設定"));
  setModal(true);

  AddTargetSystems(ToCrsBox);
  ToCrsBox.setToolTip(QStringLiteral("一覧から選ぶか、EPSG コード・WKT・PROJ 文字列を入力"));
  ToCrsBox.SetValue(Q(options.toCrs));
  AddSourceSystems(FromCrsBox, summary);
  FromCrsBox.setToolTip(QStringLiteral(".prj がないとき、または .prj と違うときに指定"));
  FromCrsBox.SetValue(Q(options.fromCrs));
  AddEncodings(EncodingBox, summary);
  EncodingBox.setToolTip(QStringLiteral("一覧から選ぶか、iconv の名前を入力（KOI8-R など）"));
  EncodingBox.SetValue(Q(options.encoding));
  if (summary) ElevationBox.SetFields(summary->fields);
  ElevationBox.setText(Q(options.elevationField));
  ZFromGeometryCheck.setChecked(options.zFromGeometry);
  LayerPrefixEdit.setText(Q(options.layerPrefix));
  LayerColorsCheck.setChecked(options.layerColors);
  // A blank box stands for 0: none, or one the run chooses.
  for (const auto& [option, edit] : kNumberBoxes) {
    // The option holds a pointer to its DetailOptions member, so one loop serves all the boxes: a
    // scale of 1000 fills its box with "1000", a value of 0 leaves it blank.
    const double value = options.*option->member;
    (this->*edit).setText(value == 0 ? QString() : NumberText(value));
  }
  PointCircleEdit.setPlaceholderText(QStringLiteral("なし"));
  if (summary) LabelFieldBox.SetFields(summary->fields);
  LabelFieldBox.setText(Q(options.labelField));
  // A combo box has an inner line edit only while it is editable, which FieldBox's constructor
  // ensures; without that, lineEdit() would be null here.
  LabelFieldBox.lineEdit()->setPlaceholderText(QStringLiteral("なし"));
  LabelHeightEdit.setPlaceholderText(QStringLiteral("自動（図面全体で読める高さ）"));
  LabelLayerEdit.setText(Q(options.labelLayer));
  LabelLayerEdit.setPlaceholderText(QStringLiteral("ラベルのフィールド名"));
  AttributesCheck.setChecked(options.attributes);
  // Set by hand because the standard buttons otherwise take their text from Qt's translations,
  // which follow the user's locale.
  Buttons.button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  Buttons.button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));

  // Has no parent until addLayout below hands it to the dialog's own layout, which then owns it.
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("変換先の座標系"), &ToCrsBox);
  form->addRow(QStringLiteral("変換元の座標系"), &FromCrsBox);
  form->addRow(QStringLiteral("属性の文字コード"), &EncodingBox);
  form->addRow(QStringLiteral("標高フィールド"), &ElevationBox);
  form->addRow(QString(), &ZFromGeometryCheck);
  form->addRow(QStringLiteral("画層名の接頭辞"), &LayerPrefixEdit);
  form->addRow(QString(), &LayerColorsCheck);
  form->addRow(QStringLiteral("倍率（1000 でメートルをミリに）"), &ScaleEdit);
  form->addRow(QStringLiteral("点に描く円の半径"), &PointCircleEdit);
  form->addRow(QStringLiteral("ラベルのフィールド"), &LabelFieldBox);
  form->addRow(QStringLiteral("ラベルの高さ"), &LabelHeightEdit);
  form->addRow(QStringLiteral("ラベルの画層"), &LabelLayerEdit);
  form->addRow(QString(), &AttributesCheck);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(&Buttons);
  if (summary) {
    // The field names as the encoding being chosen reads them.
    QObject::connect(&EncodingBox, &QComboBox::currentTextChanged, this, [this, summary] {
      // The slot keeps its own copy of the summary, since the constructor's reference need not
      // outlive the call. The inner lambda can refer to that copy because RunHandler calls it
      // before returning.
      RunHandler(this, [this, &summary] {
        // Runs at every change of the text, also halfway through typing a name. When no fields
        // come back, both lists stay as they were; when they do, SetFields keeps the text the user
        // has in each box.
        if (const auto fields = FieldsDecodedIn(*summary, S(EncodingBox.Value()))) {
          ElevationBox.SetFields(*fields);
          LabelFieldBox.SetFields(*fields);
        }
      });
    });
  }
  QObject::connect(&Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QObject::connect(&Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Reports the first box that fails, in the order of kNumberBoxes. Text that is no number is
// refused before Accepts is asked, and the refusal quotes it as typed, untrimmed. A blank box is
// checked as Unset(), so each option must accept its own Unset() or a blank box would keep OK from
// closing the dialog.
QString TOptionsF::NumberProblem() const {
  for (const auto& [option, edit] : kNumberBoxes) {
    const std::optional<double> value = TypedNumber(this->*edit, option->Unset());
    if (!value || !option->Accepts(*value)) return Q(option->Refusal(S((this->*edit).text())));
  }
  return {};
}

// A number that is none keeps the dialog open with the error box.
void TOptionsF::done(int result) {
  // accept() arrives here with Accepted. Other results skip the check, so a bad number never stops
  // the user from cancelling.
  if (result == QDialog::Accepted) {
    if (const QString problem = NumberProblem(); !problem.isEmpty()) {
      ShowErrorBox(this, problem);
      // Leaving without QDialog::done keeps the dialog open with everything typed still in its
      // boxes.
      return;
    }
  }
  QDialog::done(result);
}

DetailOptions TOptionsF::Options() const {
  // Starts from defaults, not from the options the constructor was given, so a setting without a
  // line below would lose its earlier value.
  DetailOptions options;
  options.toCrs = S(ToCrsBox.Value());
  options.fromCrs = S(FromCrsBox.Value());
  options.encoding = S(EncodingBox.Value());
  options.elevationField = S(ElevationBox.text());
  options.zFromGeometry = ZFromGeometryCheck.isChecked();
  options.layerPrefix = S(LayerPrefixEdit.text());
  options.layerColors = LayerColorsCheck.isChecked();
  for (const auto& [option, edit] : kNumberBoxes) {
    // After an accepted close NumberProblem has passed every box, so value_or's fallback matters
    // only when this is called earlier.
    options.*option->member = TypedNumber(this->*edit, option->Unset()).value_or(option->Unset());
  }
  options.labelField = S(LabelFieldBox.text());
  options.labelLayer = S(LabelLayerEdit.text());
  options.attributes = AttributesCheck.isChecked();
  return options;
}

}  // namespace dravik
