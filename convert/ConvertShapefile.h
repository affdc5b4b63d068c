// One conversion run: a shapefile and its attribute table in, one DXF file
// out, with a summary in the conversion log and one trace line per record.
#pragma once

#include <cstdint>
#include <string>

#include "convert/ConversionLog.h"

namespace dravik {

// The run as the window and the command line start it, with the trace file
// in the user's cache folder. Either runs to its end or raises: EInOutError
// for file output, EConversionError for input that cannot be read. On failure
// every file and handle is released and the incomplete DXF file is removed.
void ConvertShapefile(const std::string& shapefilePath, const std::string& dxfPath,
                      const std::string& maxElementCountText, const std::string& layerFieldText,
                      ConversionLog& log);

// The same, with the trace file at `traceFilePath` (empty: the cache folder's).
void ConvertShapefile(const std::string& shapefilePath, const std::string& dxfPath,
                      const std::string& maxElementCountText, const std::string& layerFieldText,
                      ConversionLog& log, const std::string& traceFilePath);

// The record limit that the maximum element count text gives: no limit
// (2147483647) when it is blank, -1 when it is no number.
std::int32_t MaxElementCount(const std::string& maxElementCountText);

}  // namespace dravik
