// The record index (.shx) read ahead in chunks. A handle opened with "rbl"
// reads each record's index entry from the .shx when the record is read: a
// seek and two reads for every record. Entries put into the handle's index
// arrays beforehand are taken as read, so a run fills them a chunk at a time
// through the handle's own file and hooks.
//
// The arrays take 8 bytes a record, each written once. On a virtual machine
// the first write to each 4 KiB page is a costly fault of its own, so a large
// index gets arrays in large pages in place of the handle's (which shapelib
// frees as its own), and a middling one has its pages mapped at once.
#pragma once

#include <shapefil.h>

#include <cstdint>
#include <vector>

namespace dravik {

class RecordIndexAhead {
 public:
  // Indexes of this many records and more get arrays in large pages (2 MiB
  // each at least).
  static constexpr std::int32_t kLargePagesFrom = 524288;

  // For the first `records` records of `handle`, which must outlive it, and
  // which has read no record yet. `largePagesFrom` is for tests.
  RecordIndexAhead(SHPInfo& handle, std::int32_t records,
                   std::int32_t largePagesFrom = kLargePagesFrom);

  // Before record `recordIndex` is read, in order from the first.
  void Before(std::int32_t recordIndex) {
    if (recordIndex >= filledEnd_) Fill(recordIndex);
  }

 private:
  void PrepareArrays(std::int32_t largePagesFrom);
  void Fill(std::int32_t first);

  SHPInfo& handle_;
  std::int32_t records_;
  std::int32_t filledEnd_ = 0;  // entries before it are filled or left to shapelib
  std::vector<unsigned char> chunk_;
};

}  // namespace dravik
