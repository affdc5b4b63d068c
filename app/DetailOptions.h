// The window's detail settings: every option of a run beyond the four boxes.
// They persist between program starts in a settings file, apart from those
// that describe one shapefile (its source system and encoding), which start
// anew with each shapefile chosen, and the label field, which starts empty
// like the layer field's box (a name the next table lacks would stop its
// runs).
#pragma once

#include <QString>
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

// Reads the settings file; defaults for what it lacks or when it is none.
DetailOptions LoadDetailOptions(const QString& settingsFile);

// Writes the settings that persist; raises EInOutError when the file cannot
// be written.
void SaveDetailOptions(const DetailOptions& options, const QString& settingsFile);

}  // namespace dravik
