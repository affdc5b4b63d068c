// The words that a command line says itself, in the user's language: its
// help and its usage errors are Japanese under a Japanese locale and English
// otherwise. What the conversion says (its messages, its log) is not among
// them. Every help text is given as a pair, the Japanese one first.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace dravik {

enum class TextLanguage { kEnglish, kJapanese };

// Japanese for a locale name of the ja language ("ja", "ja_JP.UTF-8", ...).
TextLanguage LanguageOfLocale(std::string_view localeName);

// The language of messages as the C library picks their locale: the first
// of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
TextLanguage UserMessageLanguage();

class CommandLineText {
 public:
  explicit CommandLineText(TextLanguage language) : language_(language) {}

  TextLanguage Language() const { return language_; }

  // `japanese` or `english`, whichever is this text's language.
  std::string operator()(const char* japanese, const char* english) const;

  // Gives the help's own words (usage, group titles, the help and version
  // flags) this language. Call before adding options: they join the group
  // titled here. `usages`, when given, are the forms of the usage line after
  // the program's name and options ("SHAPEFILE DXF"), one line each, instead
  // of the line the parser makes from the arguments.
  void Localize(CLI::App& app, const std::string& versionText,
                std::vector<std::string> usages = {}) const;

  // Ends a parse that threw: the help or the version goes to `out` (exit code
  // 0); a usage error goes to `err` as "<program>: <what is wrong>" with a
  // pointer to --help (exit code 2).
  int Exit(const CLI::App& app, const CLI::ParseError& error, std::ostream& out,
           std::ostream& err) const;

 private:
  std::string UsageErrorMessage(const CLI::App& app, const CLI::ParseError& error) const;

  TextLanguage language_;
};

}  // namespace dravik
