// A record's attributes as the extended data of its entities: the
// application's name (group 1001, registered in the APPID table), then one
// string (group 1000) per field. A string holds at most 255 bytes (the DXF
// reference's limit); a longer one is cut at the last whole character.
#pragma once

#include <string>
#include <string_view>

namespace dravik {

// The application name the extended data is registered under.
inline constexpr std::string_view kDxfApplicationName = "DRAVIK";

class DxfExtendedData {
 public:
  static constexpr std::size_t kMaxStringBytes = 255;

  // Strings in the drawing's `codePage`, whose double-byte characters are
  // never cut in two.
  explicit DxfExtendedData(int codePage) : codePage_(codePage) {}

  // Starts a record's data: the application's name alone.
  void Start();
  // Adds `name`=`value`, both already the drawing's text.
  void AddField(std::string_view name, std::string_view value);

  // The lines so far.
  std::string_view Lines() const { return lines_; }

 private:
  int codePage_;
  std::string lines_;
};

}  // namespace dravik
