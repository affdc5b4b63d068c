#include "app/DetailOptions.h"

#include <QSettings>
#include <QStandardPaths>
#include <array>
#include <utility>

#include "convert/NumberOptions.h"
#include "rtl/InOutError.h"

namespace dravik {
namespace {

std::string ReadText(const QSettings& settings, const char* key, const std::string& fallback) {
  return settings.value(QLatin1String(key), QString::fromStdString(fallback))
      .toString()
      .toStdString();
}

// A number the run accepts, or the default: a hand-edited file must not make
// every run fail.
double ReadNumber(const QSettings& settings, const char* key, const NumberOption& option) {
  bool ok = false;
  const double value = settings.value(QLatin1String(key)).toDouble(&ok);
  return ok && option.Accepts(value) ? value : option.Unset();
}

// Each number option with its key in the settings file.
constexpr std::array<std::pair<const NumberOption*, const char*>, kNumberOptions.size()>
    kNumberKeys{{{&kScaleOption, "drawing/scale"},
                 {&kPointCircleRadiusOption, "drawing/pointCircleRadius"},
                 {&kLabelHeightOption, "drawing/labelHeight"}}};

}  // namespace

QString DefaultSettingsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/dravik/dravik.conf");
}

DetailOptions LoadDetailOptions(const QString& settingsFile) {
  const QSettings settings(settingsFile, QSettings::IniFormat);
  const DetailOptions defaults;
  DetailOptions options;
  options.toCrs = ReadText(settings, "drawing/toCrs", defaults.toCrs);
  options.elevationField = ReadText(settings, "drawing/elevationField", defaults.elevationField);
  options.zFromGeometry =
      settings.value(QStringLiteral("drawing/zFromGeometry"), defaults.zFromGeometry).toBool();
  options.layerPrefix = ReadText(settings, "drawing/layerPrefix", defaults.layerPrefix);
  options.layerColors =
      settings.value(QStringLiteral("drawing/layerColors"), defaults.layerColors).toBool();
  for (const auto& [option, key] : kNumberKeys) {
    options.*option->member = ReadNumber(settings, key, *option);
  }
  options.labelLayer = ReadText(settings, "drawing/labelLayer", defaults.labelLayer);
  options.attributes =
      settings.value(QStringLiteral("drawing/attributes"), defaults.attributes).toBool();
  return options;
}

void SaveDetailOptions(const DetailOptions& options, const QString& settingsFile) {
  QSettings settings(settingsFile, QSettings::IniFormat);
  settings.setValue(QStringLiteral("drawing/toCrs"), QString::fromStdString(options.toCrs));
  settings.setValue(QStringLiteral("drawing/elevationField"),
                    QString::fromStdString(options.elevationField));
  settings.setValue(QStringLiteral("drawing/zFromGeometry"), options.zFromGeometry);
  settings.setValue(QStringLiteral("drawing/layerPrefix"),
                    QString::fromStdString(options.layerPrefix));
  settings.setValue(QStringLiteral("drawing/layerColors"), options.layerColors);
  for (const auto& [option, key] : kNumberKeys) {
    settings.setValue(QLatin1String(key), options.*option->member);
  }
  settings.setValue(QStringLiteral("drawing/labelLayer"),
                    QString::fromStdString(options.labelLayer));
  settings.setValue(QStringLiteral("drawing/attributes"), options.attributes);
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    throw EInOutError(kIoAccessDenied, IoOperation::kWrite, settingsFile.toStdString());
  }
}

}  // namespace dravik
