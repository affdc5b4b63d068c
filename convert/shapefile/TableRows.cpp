/*
 * Serves rows as views into one chunk buffer, refilled when a wanted row lies outside it. The
 * first request opens the table and takes the header and row lengths from its header; a row length
 * of 0 afterwards means that no rows can be had.
 */
#include "convert/shapefile/TableRows.h"

#include <algorithm>
#include <utility>

#include "convert/shapefile/ShapefileParts.h"
#include "convert/shapefile/TableHeader.h"
#include "rtl/FdIo.h"
#include "rtl/InputFile.h"

namespace dravik {
namespace {

// Rows per chunk: about 128 KiB of the table, at least one row.
constexpr std::size_t kChunkBytes = 128 * 1024;

UniqueFd OpenTable(const std::string& baseName) {
  for (const std::string& path : PartPaths(baseName, ".dbf")) {
    OpenedInput input = OpenRegularInput(path);
    if (input.fd.IsOpen()) return std::move(input.fd);
  }
  return UniqueFd();
}

}  // namespace

void TableRows::Open() {
  if (opened_) return;
  // Set before the attempt, so a failed open is not tried again and rowBytes_ stays 0.
  opened_ = true;
  file_ = OpenTable(baseName_);
  unsigned char header[TableHeader::kFactBytes];
  if (!file_.IsOpen() || PreadAll(InputCalls(), file_.Get(), reinterpret_cast<char*>(header),
                                  sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
    return;
  }
  const TableHeader facts = TableHeader::Parse(header);
  headerBytes_ = facts.headerBytes;
  rowBytes_ = static_cast<std::size_t>(facts.rowBytes);
}

const char* TableRows::ReadAhead(std::int32_t row) {
  // Emptied first: whichever way the call fails, no stale row counts as held.
  first_ = end_ = 0;
  if (row < 0 || row >= rowCount_) return nullptr;
  Open();
  if (rowBytes_ == 0) return nullptr;
  // With 100-byte rows this asks for 1310 rows, or fewer when rowCount_ ends sooner.
  const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(
      std::max<std::size_t>(kChunkBytes / rowBytes_, 1), std::int64_t{rowCount_} - row));
  chunk_.resize(static_cast<std::size_t>(count) * rowBytes_);
  const auto at = static_cast<off_t>(headerBytes_ + std::int64_t{row} * std::int64_t(rowBytes_));
  const ssize_t read = PreadAll(InputCalls(), file_.Get(), chunk_.data(), chunk_.size(), at);
  // A short read counts its whole rows only: 250 bytes of 100-byte rows give 2.
  const auto rows =
      read > 0 ? static_cast<std::int32_t>(static_cast<std::size_t>(read) / rowBytes_) : 0;
  if (rows == 0) return nullptr;
  first_ = row;
  end_ = row + rows;
  return chunk_.data();
}

}  // namespace dravik
