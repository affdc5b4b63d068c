/*
 * Gathers text in a buffer and passes it in order to an AtomicFileOutput, which puts the finished
 * file in place. flushed_ counts the bytes already written to the file and used_ those waiting
 * behind them, so buffer position 0 stands for file offset flushed_. Create must come first. Close
 * flushes and commits, while Discard drops the output and both counts.
 */
#include "rtl/TextFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "rtl/InOutError.h"

namespace dravik {

TextFileWriter::TextFileWriter(const FdCalls& calls)
    : calls_(calls), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

void TextFileWriter::Create(const std::string& path, const std::atomic<bool>* stop) {
  Discard();
  path_ = path;
  output_.emplace(
      AtomicFileOutput::ForPath(path, AtomicFileOutput::Durability::kSynced, calls_, stop));
}

void TextFileWriter::Create(AtomicFileOutput output) {
  Discard();
  path_ = output.Path();
  output_.emplace(std::move(output));
}

void TextFileWriter::ThrowNotOpen() const {
  throw EInOutError(kIoFileNotOpen, IoOperation::kWrite, path_);
}

void TextFileWriter::Flush() {
  const int err = WriteAll(output_->Calls(), output_->Fd(), buffer_.get(), used_);
  if (err != 0) throw EInOutError::FromErrno(err, IoOperation::kWrite, output_->WritePath());
  flushed_ += used_;
  used_ = 0;
}

void TextFileWriter::WriteLineSlow(std::string_view text) {
  if (!output_) ThrowNotOpen();
  // A line longer than the buffer is passed through in pieces.
  while (!text.empty()) {
    if (used_ == kBufferSize) Flush();
    // With 10 bytes free and 25 left to write, the first pass copies 10, the next flushes and
    // copies 15.
    std::size_t n = std::min(text.size(), kBufferSize - used_);
    std::char_traits<char>::copy(buffer_.get() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
  // Room is tested for each byte, since CR may take the last place in the buffer and leave LF to
  // start the next one.
  for (char c : {'\r', '\n'}) {
    if (used_ == kBufferSize) Flush();
    buffer_[used_++] = c;
  }
}

void TextFileWriter::WriteBlockSlow(std::string_view bytes) {
  if (!output_) ThrowNotOpen();
  // What is buffered goes first to keep the order of the calls. It also empties the buffer, so a
  // block below kDirectBlockSize fits.
  Flush();
  if (bytes.size() < kDirectBlockSize) {
    std::char_traits<char>::copy(buffer_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
    return;
  }
  const int err = WriteAll(output_->Calls(), output_->Fd(), bytes.data(), bytes.size());
  if (err != 0) throw EInOutError::FromErrno(err, IoOperation::kWrite, output_->WritePath());
  flushed_ += bytes.size();
}

void TextFileWriter::Overwrite(std::uint64_t offset, std::string_view bytes) {
  if (!output_) ThrowNotOpen();
  if (offset + bytes.size() > BytesWritten()) {
    throw std::out_of_range("overwrite past the end of " + path_);
  }
  // What is still in the buffer is replaced there, the rest in the file.
  const std::uint64_t inFile =
      offset < flushed_ ? std::min<std::uint64_t>(flushed_ - offset, bytes.size()) : 0;
  if (inFile > 0) {
    const int err = PwriteAll(output_->Calls(), output_->Fd(), bytes.data(), inFile,
                              static_cast<off_t>(offset));
    if (err != 0) throw EInOutError::FromErrno(err, IoOperation::kWrite, output_->WritePath());
  }
  if (inFile < bytes.size()) {
    // With flushed_ 100, 30 bytes at offset 90 put 10 in the file and 20 at buffer position 0.
    std::char_traits<char>::copy(buffer_.get() + (offset + inFile - flushed_),
                                 bytes.data() + inFile, bytes.size() - inFile);
  }
}

int TextFileWriter::Close() {
  if (!output_) ThrowNotOpen();
  int folderErr = 0;
  try {
    Flush();
    folderErr = output_->Commit();
  } catch (...) {
    Discard();
    throw;
  }
  // The counts stay, so BytesWritten still gives the file's length until the next Create or
  // Discard.
  output_.reset();
  return folderErr;
}

void TextFileWriter::Discard() noexcept {
  output_.reset();
  used_ = 0;
  flushed_ = 0;
}

}  // namespace dravik
