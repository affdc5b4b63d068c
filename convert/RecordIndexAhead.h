// The record index (.shx) read ahead in chunks. A handle opened with "rbl"
// reads each record's index entry from the .shx when the record is read: a
// seek and two reads for every record. Entries put into the handle's index
// arrays beforehand are taken as read, so a run fills them a chunk at a time
// through the handle's own file and hooks.
#pragma once

#include <shapefil.h>

#include <cstdint>
#include <vector>

namespace dravik {

class RecordIndexAhead {
 public:
  // For the first `records` records of `handle`, which must outlive it.
  RecordIndexAhead(SHPInfo& handle, std::int32_t records);

  // Before record `recordIndex` is read, in order from the first.
  void Before(std::int32_t recordIndex) {
    if (recordIndex >= filledEnd_) Fill(recordIndex);
  }

 private:
  void Fill(std::int32_t first);

  SHPInfo& handle_;
  std::int32_t records_;
  std::int32_t filledEnd_ = 0;  // entries before it are filled or left to shapelib
  std::vector<unsigned char> chunk_;
};

}  // namespace dravik
