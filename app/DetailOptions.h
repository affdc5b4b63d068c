// The window's detail settings: every option of a run beyond the four boxes.
// They persist between program starts in a settings file, apart from those
// that describe one shapefile (its source system and encoding), which start
// anew with each shapefile chosen, and the label field, which starts empty
// like the layer field's box (a name the next table lacks would stop its
// runs).
#pragma once

#include <QString>
#include <cstddef>
#include <string>

#include "convert/ConversionOptions.h"

namespace dravik {

struct DetailOptions : DrawingOptions {
  // Puts these options into `options`, which already holds the boxes'.
  void ApplyTo(ConversionOptions& options) const { static_cast<DrawingOptions&>(options) = *this; }

  // Those that belong to one shapefile go back to the table's own.
  void ForgetShapefile() {
    fromCrs.clear();
    encoding.clear();
  }

  bool operator==(const DetailOptions&) const = default;
};

// The settings file the window keeps them in when no other is given:
// dravik/dravik.conf in the user's configuration folder.
QString DefaultSettingsFile();

// The settings read, and why none were read from a settings file that is
// there (empty when they were, or when there is none).
struct LoadedDetailOptions {
  DetailOptions options;
  QString warning;
};

// Reads the settings file as every input is read: a regular file (links
// followed) of at most kSettingsFileLimit bytes, opened without waiting.
// Defaults for what it lacks, and when there is none; when it cannot be read
// or is no such file (a FIFO, a device, a folder), the defaults and a
// warning naming it.
LoadedDetailOptions LoadDetailOptions(const QString& settingsFile);
inline constexpr std::size_t kSettingsFileLimit = 1024 * 1024;

// Writes the settings that persist; raises EInOutError when the file cannot
// be written. A settings path that names a file of another kind than a
// regular file (a FIFO, a device) is left alone: LoadDetailOptions has
// warned that nothing is kept there.
void SaveDetailOptions(const DetailOptions& options, const QString& settingsFile);

}  // namespace dravik
