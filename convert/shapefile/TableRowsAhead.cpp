#include "convert/shapefile/TableRowsAhead.h"

#include <algorithm>

#include "convert/shapefile/BufferedReadHooks.h"

namespace dravik {
namespace {

// Rows per chunk: about 128 KiB of the table, at least one row. More than
// the read hooks buffer, which then read the chunk straight into place.
constexpr std::size_t kChunkBytes = 128 * 1024;

}  // namespace

// Rows that shapelib would not read (out of range, or beyond what the file
// holds) are left to DBFReadTuple, which judges them itself.
const char* TableRowsAhead::ReadAhead(std::int32_t row) {
  first_ = end_ = 0;
  if (table_ == nullptr) return nullptr;
  DBFInfo& table = *table_;
  if (row < 0 || row >= table.nRecords || table.nRecordLength <= 0 || table.fp == nullptr) {
    return DBFReadTuple(table_, row);
  }
  rowBytes_ = static_cast<std::size_t>(table.nRecordLength);
  const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(
      std::max<std::size_t>(kChunkBytes / rowBytes_, 1), std::int64_t{table.nRecords} - row));
  chunk_.resize(static_cast<std::size_t>(count) * rowBytes_);
  // Where DBFReadTuple reads the row.
  const auto at = static_cast<SAOffset>(table.nHeaderLength) +
                  static_cast<SAOffset>(row) * static_cast<SAOffset>(rowBytes_);
  const auto read = static_cast<std::int32_t>(ReadItemsAt(table.sHooks, table.fp, at, chunk_.data(),
                                                          rowBytes_, static_cast<SAOffset>(count)));
  if (read <= 0) return DBFReadTuple(table_, row);
  first_ = row;
  end_ = row + read;
  return chunk_.data();
}

}  // namespace dravik
