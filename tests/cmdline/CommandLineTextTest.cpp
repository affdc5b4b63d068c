// The command line's own words, Japanese under a Japanese locale and English
// otherwise: its help and its usage errors.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ConvertCommand.h"
#include "cmdline/CommandLineText.h"

namespace dravik {
namespace {

// Sets the locale variables that pick the language for one scope and puts
// back what was there before.
class LocaleVariables {
 public:
  // An empty string sets a variable to empty rather than removing it. All three are always set, so
  // nothing from the tester's own environment reaches the code under test.
  LocaleVariables(const char* lcAll, const char* lcMessages, const char* lang) {
    const std::array<const char*, 3> values = {lcAll, lcMessages, lang};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      const char* old = getenv(kNames[i]);
      // The old value is copied, because the text getenv points to may not survive the setenv that
      // follows.
      saved_[i] = old ? std::optional<std::string>(old) : std::nullopt;
      setenv(kNames[i], values[i], 1);
    }
  }
  ~LocaleVariables() {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        // A variable that was not set before is removed again, since leaving it empty would not be
        // the same state.
        unsetenv(kNames[i]);
      }
    }
  }

 private:
  // The constructor pairs its arguments with these names by position, so both must keep this
  // order.
  static constexpr std::array<const char*, 3> kNames = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::array<std::optional<std::string>, 3> saved_;
};

struct Outcome {
  int exitCode;
  std::string out;
  std::string err;
};

// Runs the command in this process with its two streams captured. The callback stands in for the
// conversion and fails the test if it is reached, so the arguments given must be ones that end in
// help or a usage error.
Outcome RunCommand(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "dravik-convert");
  std::ostringstream out, err;
  const int exitCode = RunConvertCommand(
      static_cast<int>(arguments.size()), arguments.data(), out, err,
      [](const ConversionOptions&, ConversionLog&) { ADD_FAILURE() << "converted"; });
  return {exitCode, out.str(), err.str()};
}

// The language code has to end after "ja", at the end of the text, a "_" or a ".": "jam_JM" begins
// with the same letters and is still English.
TEST(CommandLineTextTest, LanguageOfLocale) {
  const struct {
    const char* locale;
    TextLanguage language;
  } cases[] = {
      {"ja", TextLanguage::kJapanese},
      {"ja_JP.UTF-8", TextLanguage::kJapanese},
      {"ja_JP.eucJP", TextLanguage::kJapanese},
      {"ja.UTF-8", TextLanguage::kJapanese},
      {"jam_JM", TextLanguage::kEnglish},
      {"en_US.UTF-8", TextLanguage::kEnglish},
      {"C", TextLanguage::kEnglish},
      {"", TextLanguage::kEnglish},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageOfLocale(c.locale), c.language) << c.locale;
}

// LC_ALL goes before LC_MESSAGES and that before LANG, an empty one being passed over. So "C" in
// LC_ALL gives English even where LANG is Japanese.
TEST(CommandLineTextTest, LanguageFollowsTheMessageLocale) {
  const struct {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    bool japanese;
  } cases[] = {
      {"", "", "ja_JP.UTF-8", true},
      {"", "", "C.UTF-8", false},
      {"", "", "", false},
      {"C", "", "ja_JP.UTF-8", false},
      {"ja_JP.UTF-8", "en_US.UTF-8", "", true},
      {"", "ja_JP.UTF-8", "en_US.UTF-8", true},
      {"", "en_US.UTF-8", "ja_JP.UTF-8", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll) + "|" + c.lcMessages + "|" + c.lang);
    const LocaleVariables locale(c.lcAll, c.lcMessages, c.lang);
    const Outcome help = RunCommand({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    // rfind from position 0 can match only at the start, so this asks whether the help begins with
    // these words.
    EXPECT_EQ(help.out.rfind(c.japanese ? "ESRI シェープファイル" : "Converts an ESRI", 0), 0u)
        << help.out;
    // The position just after the first newline is where the second line starts, and the usage
    // must stand there.
    EXPECT_EQ(help.out.find(c.japanese ? "使い方: dravik-convert [オプション] SHAPEFILE DXF"
                                       : "Usage: dravik-convert [OPTIONS] SHAPEFILE DXF"),
              help.out.find('\n') + 1);
    const Outcome error = RunCommand({});
    EXPECT_EQ(error.exitCode, 2);
    EXPECT_EQ(error.err.find(c.japanese ? "が指定されていません" : "missing") != std::string::npos,
              true)
        << error.err;
  }
}

// Measures, for each option line, the columns before its description and compares them with those
// of the first option, once in each language.
TEST(CommandLineTextTest, HelpListsEveryOptionInLine) {
  for (const char* lang : {"ja_JP.UTF-8", "C"}) {
    const LocaleVariables locale("", "", lang);
    std::istringstream help(RunCommand({"--help"}).out);
    // Every option's description starts in one column, Japanese words to its
    // left taking two columns each.
    std::size_t column = 0;
    int options = 0;
    bool pastUsage = false;  // the usage's second line is indented too
    for (std::string line; std::getline(help, line);) {
      // The first empty line ends the usage; from there on a line indented by two spaces is taken
      // for an option.
      if (line.empty()) pastUsage = true;
      if (!pastUsage || line.rfind("  ", 0) != 0) continue;
      // The search starts behind the indentation, so the next double space is the one that ends
      // the option's own words.
      const std::size_t gap = line.find("  ", 2);
      ASSERT_NE(gap, std::string::npos) << line;
      std::size_t width = 0;
      const std::size_t start = line.find_first_not_of(' ', gap);
      for (std::size_t i = 0; i < start; ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        // Counts columns from UTF-8 bytes: ASCII takes one, the lead byte of a longer character
        // two, and the bytes that continue it none. "オ" is E3 82 AA and so counts 2 + 0 + 0. Each
        // character beyond ASCII is taken to be a wide one.
        width += byte < 0x80 ? 1 : byte >= 0xC0 ? 2 : 0;
      }
      if (column == 0) column = width;
      EXPECT_EQ(width, column) << lang << ": " << line;
      ++options;
    }
    // Without a least count, a help in which no line was recognised as an option would pass with
    // nothing compared.
    EXPECT_GE(options, 6) << lang;
  }
}

TEST(CommandLineTextTest, UsageErrorsInBothLanguages) {
  const struct {
    std::vector<const char*> arguments;
    const char* english;
    const char* japanese;
  } cases[] = {
      {{}, "missing SHAPEFILE, DXF", "SHAPEFILE, DXF が指定されていません"},
      {{"a.shp"}, "missing DXF", "DXF が指定されていません"},
      {{"--nope", "a", "b"}, "unexpected argument: --nope", "使えない引数です: --nope"},
      {{"a", "b", "c", "d"}, "unexpected arguments: c d", "使えない引数です: c d"},
      {{"a", "b", "--layer-field"},
       "--layer-field needs a value",
       "--layer-field に値がありません"},
      {{"--max-elements", "x", "a", "b"},
       "--max-elements: not a number: \"x\"",
       "--max-elements: 数値ではありません: \"x\""},
  };
  for (const auto& c : cases) {
    const struct {
      const char* lang;
      const char* message;
      const char* hint;
    } languages[] = {
        {"en_US.UTF-8", c.english, "Run dravik-convert --help for its usage."},
        {"ja_JP.UTF-8", c.japanese, "使い方は dravik-convert --help で表示されます。"},
    };
    for (const auto& l : languages) {
      const LocaleVariables locale("", "", l.lang);
      const Outcome r = RunCommand(c.arguments);
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_EQ(r.out, "");
      // The whole error output is compared, so a further line or a word in the other language
      // fails too.
      EXPECT_EQ(r.err, std::string("dravik-convert: ") + l.message + "\n" + l.hint + "\n");
    }
  }
}

}  // namespace
}  // namespace dravik
