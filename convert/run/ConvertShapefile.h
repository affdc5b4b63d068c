// One conversion run: a shapefile and its attribute table in, one DXF file
// out, with a summary in the conversion log and one trace line per record.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "convert/ConversionLog.h"
#include "convert/ConversionOptions.h"

namespace dravik {

// Either runs to its end or raises: EInOutError for a failed file operation,
// EConversionError for input that cannot be converted or an output path that
// is refused; both name their file. EConversionCancelled when the options'
// cancel flag stopped it. The drawing is written as a new file and takes the
// place of the one at its path only when it is whole, so on failure and
// cancel alike the path keeps what it held before; every file and handle is
// released.
void ConvertShapefile(const ConversionOptions& options, ConversionLog& log);

// ConvertShapefile, or a stand-in for it where a test drives a caller.
using ConvertFunction = std::function<void(const ConversionOptions&, ConversionLog&)>;

// The options a source of a drawing of several is read with: the drawing's,
// with each setting the source gives instead, for its shapefile `shapefile`.
ConversionOptions SourceOptions(const ConversionOptions& drawing, const SiteSource& source,
                                const std::string& shapefile);

// The drawing's file for the path given: the path with the extension
// ".dxf", or the path as it is named where it names a FIFO or a device, or
// lies in /dev. Empty for a path that names a folder ("", "dir/", ".", "..")
// or leaves nothing once its extension is cut (".profile").
std::string DxfFileName(const std::string& dxfPath);

// The record limit that the maximum element count text gives: no limit
// (2147483647) when it is blank, std::nullopt when it is no number. Full-width
// digits, "＄" and "０ｘ" count as their ASCII forms (HalfWidthNumberText).
std::optional<std::int32_t> ParseMaxElementCount(const std::string& maxElementCountText);

// The record limit as the run takes it: -1 when the text is no number.
std::int32_t MaxElementCount(const std::string& maxElementCountText);

}  // namespace dravik
