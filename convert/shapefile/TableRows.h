// The attribute table's rows read ahead in chunks. shapelib seeks and reads
// for every row it is asked for: a run that reads each row in turn pays more
// for those calls than for its field. Whole rows are read here a chunk at a
// time from a descriptor of this reader's own, where the table's header puts
// them, and a row is a view of the chunk.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rtl/UniqueFd.h"

namespace dravik {

class TableRows {
 public:
  TableRows() = default;
  // The table `baseName` + ".dbf" (or ".DBF", as shapelib looks for it),
  // whose first `rowCount` rows may be asked for. Opened when a row is
  // first asked for: a run that reads no row through it keeps its file
  // descriptors free.
  TableRows(std::string baseName, std::int32_t rowCount)
      : baseName_(std::move(baseName)), rowCount_(std::max(rowCount, 0)) {}

  // The bytes in each row, the deletion flag included; 0 when the header
  // cannot be read.
  std::size_t RowBytes() {
    Open();
    return rowBytes_;
  }

  // How many rows from `row` on are read ahead (after a call of Row(row)).
  std::int32_t RowsAheadFrom(std::int32_t row) const {
    return row >= first_ && row < end_ ? end_ - row : 0;
  }

  // The RowBytes() bytes of row `row`, or null where the file does not hold
  // them whole; the rows after it that RowsAheadFrom counts follow it.
  // Valid until the next call.
  const char* Row(std::int32_t row) {
    if (row >= first_ && row < end_) {
      return chunk_.data() + static_cast<std::size_t>(row - first_) * rowBytes_;
    }
    return ReadAhead(row);
  }

 private:
  const char* ReadAhead(std::int32_t row);
  void Open();

  std::string baseName_;
  bool opened_ = false;
  UniqueFd file_;
  std::int32_t rowCount_ = 0;
  std::int64_t headerBytes_ = 0;
  std::size_t rowBytes_ = 0;
  std::int32_t first_ = 0;  // rows [first_, end_) are in the chunk
  std::int32_t end_ = 0;
  std::vector<char> chunk_;
};

}  // namespace dravik
