// A table that declares no encoding is read as code page 932; a table
// written in UTF-8 or a Western code page then shows garbled names without a
// word. This looks at the text the run reads anyway (the field names, the
// layer field's distinct values) and, when some of it is no code page 932 at
// all or is UTF-8, makes one warning naming the likely encoding.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace dravik {

class Iconv;

class EncodingDoubt {
 public:
  // `watching`: the table is read as code page 932 only because it declares
  // nothing (no encoding was given either); otherwise Look does nothing.
  explicit EncodingDoubt(bool watching);
  ~EncodingDoubt();
  EncodingDoubt(EncodingDoubt&&) noexcept;
  EncodingDoubt& operator=(EncodingDoubt&&) noexcept;

  bool Watching() const { return watching_; }

  // Takes in text read from the table, in its bytes.
  void Look(std::string_view bytes);

  // The warning, the first time it is asked for after text that is no code
  // page 932 came; empty otherwise.
  std::string TakeWarning();

 private:
  struct Checkers;
  bool watching_;
  std::unique_ptr<Checkers> checkers_;  // null until text other than ASCII comes
  bool doubted_ = false;
  bool allUtf8_ = true;  // every doubtful text was valid UTF-8
  bool warned_ = false;
};

// The warning's text for a table that is likely in `likelyEncoding`.
std::string EncodingDoubtWarning(const std::string& likelyEncoding);

}  // namespace dravik
