// The attribute table's rows read ahead in chunks. shapelib's DBFReadTuple
// seeks and reads through the file hooks for every row: a run that reads
// each row in turn pays more for those calls than for its field. Whole rows
// are read here a chunk at a time through the handle's own file and hooks,
// and a row is a view of the chunk.
#pragma once

#include <shapefil.h>

#include <cstdint>
#include <vector>

namespace dravik {

class TableRowsAhead {
 public:
  TableRowsAhead() = default;
  // For `table`, which must outlive it.
  explicit TableRowsAhead(DBFInfo* table) : table_(table) {}

  // The bytes of row `row` as DBFReadTuple gives them, or null where it
  // gives none. Valid until the next call.
  const char* Row(std::int32_t row) {
    if (row >= first_ && row < end_) {
      return chunk_.data() + static_cast<std::size_t>(row - first_) * rowBytes_;
    }
    return ReadAhead(row);
  }

 private:
  const char* ReadAhead(std::int32_t row);

  DBFInfo* table_ = nullptr;
  std::size_t rowBytes_ = 0;
  std::int32_t first_ = 0;  // rows [first_, end_) are in the chunk
  std::int32_t end_ = 0;
  std::vector<char> chunk_;
};

}  // namespace dravik
