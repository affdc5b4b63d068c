#include "app/DetailOptions.h"

#include <QSettings>
#include <QStandardPaths>
#include <cmath>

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
double ReadNumber(const QSettings& settings, const char* key, double fallback, bool zeroAllowed) {
  bool ok = false;
  const double value = settings.value(QLatin1String(key)).toDouble(&ok);
  if (!ok || !std::isfinite(value) || value < 0 || (!zeroAllowed && value == 0)) return fallback;
  return value;
}

}  // namespace

void DetailOptions::ApplyTo(ConversionOptions& options) const {
  options.toCrs = toCrs;
  options.fromCrs = fromCrs;
  options.encoding = encoding;
  options.elevationField = elevationField;
  options.zFromGeometry = zFromGeometry;
  options.layerPrefix = layerPrefix;
  options.layerColors = layerColors;
  options.scale = scale;
  options.pointCircleRadius = pointCircleRadius;
  options.labelField = labelField;
  options.labelHeight = labelHeight;
  options.labelLayer = labelLayer;
  options.attributes = attributes;
}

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
  options.scale = ReadNumber(settings, "drawing/scale", defaults.scale, false);
  options.pointCircleRadius =
      ReadNumber(settings, "drawing/pointCircleRadius", defaults.pointCircleRadius, true);
  options.labelHeight = ReadNumber(settings, "drawing/labelHeight", defaults.labelHeight, true);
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
  settings.setValue(QStringLiteral("drawing/scale"), options.scale);
  settings.setValue(QStringLiteral("drawing/pointCircleRadius"), options.pointCircleRadius);
  settings.setValue(QStringLiteral("drawing/labelHeight"), options.labelHeight);
  settings.setValue(QStringLiteral("drawing/labelLayer"),
                    QString::fromStdString(options.labelLayer));
  settings.setValue(QStringLiteral("drawing/attributes"), options.attributes);
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    throw EInOutError(kIoAccessDenied, IoOperation::kWrite, settingsFile.toStdString());
  }
}

}  // namespace dravik
