/*
 * Loads and saves the window's lasting options as an INI file through QSettings. Loading opens the
 * file, checks its kind, reads a bounded amount and gives QSettings a temporary copy of those
 * bytes; a file that fails one of these steps yields defaults and a warning. Saving works on the
 * settings file itself and throws when the write fails. Both directions share kNumberKeys for the
 * numbers, but the other keys are spelled out in each and must stay the same.
 */
#include "app/DetailOptions.h"

#include <sys/stat.h>

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "convert/NumberOptions.h"
#include "rtl/InOutError.h"
#include "rtl/InputFile.h"

namespace dravik {
namespace {

// The fallback serves only for an absent key: an entry with nothing after its equals sign reads as
// an empty string.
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
  // `ok` is tested first, so text such as "abc" is not taken for the number 0. An absent key also
  // leaves `ok` false and ends at the default.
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

namespace {

DetailOptions ReadDetailOptions(const QSettings& settings) {
  const DetailOptions defaults;
  DetailOptions options;
  options.toCrs = ReadText(settings, "drawing/toCrs", defaults.toCrs);
  options.elevationField = ReadText(settings, "drawing/elevationField", defaults.elevationField);
  options.zFromGeometry =
      settings.value(QStringLiteral("drawing/zFromGeometry"), defaults.zFromGeometry).toBool();
  options.layerPrefix = ReadText(settings, "drawing/layerPrefix", defaults.layerPrefix);
  options.layerColors =
      settings.value(QStringLiteral("drawing/layerColors"), defaults.layerColors).toBool();
  // Each row pairs an option with its key, and the option's `member` selects the field to fill.
  // The table takes its size from kNumberOptions, so an option added there needs a row too, or
  // this loop would meet a null pointer.
  for (const auto& [option, key] : kNumberKeys) {
    options.*option->member = ReadNumber(settings, key, *option);
  }
  options.labelLayer = ReadText(settings, "drawing/labelLayer", defaults.labelLayer);
  options.attributes =
      settings.value(QStringLiteral("drawing/attributes"), defaults.attributes).toBool();
  return options;
}

// `why` continues the sentence, so it starts with a particle and has no full stop: "が大きすぎます" gives
// "警告：設定ファイルが大きすぎます。…".
QString NotRead(const QString& why, const QString& settingsFile) {
  return QStringLiteral("警告：設定ファイル") + why + QStringLiteral("。既定の設定で始めます: ") +
         settingsFile;
}

// Whether `path` names something that is no regular file, links followed.
bool IsOtherThanRegularFile(const QString& path) {
  struct stat st {};
  // A failed stat gives false, so a file that does not exist yet can still be created by the save.
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

LoadedDetailOptions LoadDetailOptions(const QString& settingsFile) {
  const std::string path = QFile::encodeName(settingsFile).toStdString();
  const OpenedInput input = OpenRegularInput(path);
  // No file, or a path that runs through something other than a folder, counts as having no
  // settings yet: defaults without a warning.
  if (input.error == ENOENT || input.error == ENOTDIR) return {};
  if (input.error != 0) {
    return {{},
            NotRead(QStringLiteral("を読めません（%1）")
                        .arg(QString::fromStdString(InOutErrorMessage(
                            InOutCodeFromErrno(input.error, IoOperation::kOpen), input.error))),
                    settingsFile)};
  }
  // Tested before the read, which could wait or never end on a FIFO or a device.
  if (!input.regular) {
    return {{},
            NotRead(QStringLiteral("が通常のファイルではないので、詳細設定は読みも保存もしません"),
                    settingsFile)};
  }
  std::optional<std::string> text;
  try {
    text = ReadSmallFile(input.fd, kSettingsFileLimit, path);
  } catch (const EInOutError& e) {
    return {{},
            NotRead(QStringLiteral("を読めません（%1）").arg(QString::fromStdString(e.Message())),
                    settingsFile)};
  }
  // No text means the limit was exceeded, since a failed read throws. An empty file does have a
  // text, and gives the defaults.
  if (!text) return {{}, NotRead(QStringLiteral("が大きすぎます"), settingsFile)};
  // QSettings reads only a file of its own opening: the bytes read here go
  // to a private copy that it reads.
  QTemporaryFile copy;
  // A short write counts as a failure. The flush is needed because QSettings opens the copy by
  // name and would miss bytes still in the buffer.
  if (!copy.open() ||
      copy.write(text->data(), static_cast<qint64>(text->size())) !=
          static_cast<qint64>(text->size()) ||
      !copy.flush()) {
    return {{}, NotRead(QStringLiteral("を読めません（一時ファイルに写せません）"), settingsFile)};
  }
  // Declared after `copy`, whose destructor removes the file, so the file is there for as long as
  // the settings object.
  const QSettings settings(copy.fileName(), QSettings::IniFormat);
  return {ReadDetailOptions(settings), QString()};
}

void SaveDetailOptions(const DetailOptions& options, const QString& settingsFile) {
  // QSettings would open it to read it first, and wait for a FIFO's writer.
  if (IsOtherThanRegularFile(settingsFile)) return;
  // QSettings merges with what the file holds, so keys not set below survive a save.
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
  // QSettings would otherwise write at a later time of its own; sync makes the result known now.
  // Whatever the cause, the caller gets kIoAccessDenied.
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    throw EInOutError(kIoAccessDenied, IoOperation::kWrite, settingsFile.toStdString());
  }
}

}  // namespace dravik
