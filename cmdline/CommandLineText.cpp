/*
 * Gives a CLI11 command line its help and its usage errors in Japanese or English. The environment
 * picks the language, Localize installs a formatter and labels in it, and after a parse that
 * threw, Exit either lets CLI11 print the help or version or writes a usage error. The error's
 * wording depends on the exception's type and on what the app recorded during the parse, so Exit
 * needs the same app that threw.
 */
#include "cmdline/CommandLineText.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <utility>
#include <vector>

#include "cmdline/TerminalWidth.h"

namespace dravik {
namespace {

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return joined;
}

// The names of the required options and arguments that were not given.
std::vector<std::string> MissingRequired(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option :
       app.get_options([](const CLI::Option* o) { return o->get_required() && o->count() == 0; })) {
    names.push_back(option->get_name());
  }
  return names;
}

// The option named at the start of an error's message ("--name: ..."), if any.
const CLI::Option* OptionNamedIn(const CLI::App& app, const std::string& message) {
  for (const CLI::Option* option : app.get_options()) {
    // The colon belongs to the prefix, so "--in" does not claim a message that starts with
    // "--input:".
    const std::string prefix = option->get_name() + ":";
    if (message.compare(0, prefix.size(), prefix) == 0) return option;
  }
  return nullptr;
}

// CLI11's layout with the descriptions' column found by display width, so
// that Japanese words on the left keep the descriptions in line, and always
// apart from the option by two blanks.
class AlignedFormatter : public CLI::Formatter {
 public:
  explicit AlignedFormatter(std::vector<std::string> usages) : usages_(std::move(usages)) {}

  std::string make_usage(const CLI::App* app, std::string name) const override {
    if (usages_.empty()) return CLI::Formatter::make_usage(app, name);
    std::string lines;
    const std::string label = get_label("Usage") + ":";
    for (const std::string& usage : usages_) {
      // The first line carries the label and later ones as many blanks as it is wide: "使い方:" takes
      // 3 * 2 + 1 = 7 columns, so the forms stay aligned.
      lines += (lines.empty() ? label : std::string(DisplayWidth(label), ' ')) + " " + name + " [" +
               get_label("OPTIONS") + "] " + usage + "\n";
    }
    return lines;
  }

  std::string make_option(const CLI::Option* option, bool isPositional) const override {
    std::string line = "  " + make_option_name(option, isPositional) + make_option_opts(option);
    const std::size_t column = get_column_width();
    // With a column of 32, an option 30 wide gets two blanks, while one 31 wide puts its
    // description on the next line after 32 blanks. A byte count would be too large for Japanese
    // text, whose characters take more bytes than columns.
    const std::size_t width = DisplayWidth(line);
    const std::string indent(column, ' ');
    // At least two blanks before the description, or it starts a line of its own.
    line += width + 2 <= column ? std::string(column - width, ' ') : "\n" + indent;
    for (const char c : make_option_desc(option)) {
      line += c;
      if (c == '\n') line += indent;
    }
    return line + "\n";
  }

 private:
  std::vector<std::string> usages_;
};

bool EndsWith(const std::string& text, std::string_view end) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TextLanguage LanguageOfLocale(std::string_view localeName) {
  // The third character is read after the first two matched and the length proved not to be 2, so
  // it exists. It must end the language code: "ja_JP.UTF-8" is Japanese, "jav" is not.
  const bool japanese =
      localeName.substr(0, 2) == "ja" && (localeName.size() == 2 || localeName[2] == '_' ||
                                          localeName[2] == '.' || localeName[2] == '@');
  return japanese ? TextLanguage::kJapanese : TextLanguage::kEnglish;
}

TextLanguage UserMessageLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first variable with a value decides, even for English: LC_ALL=C wins over
    // LANG=ja_JP.UTF-8. An empty one counts as unset.
    if (value != nullptr && *value != '\0') return LanguageOfLocale(value);
  }
  return TextLanguage::kEnglish;
}

std::string CommandLineText::operator()(const char* japanese, const char* english) const {
  return language_ == TextLanguage::kJapanese ? japanese : english;
}

void CommandLineText::Localize(CLI::App& app, const std::string& versionText,
                               std::vector<std::string> usages) const {
  auto formatter = std::make_shared<AlignedFormatter>(std::move(usages));
  formatter->column_width(32);
  formatter->label("Usage", (*this)("使い方", "Usage"));
  formatter->label("OPTIONS", (*this)("オプション", "OPTIONS"));
  formatter->label("Positionals", (*this)("引数", "Arguments"));
  formatter->label("REQUIRED", (*this)("必須", "REQUIRED"));
  app.formatter(formatter);
  // Options copy these defaults when they are added, so the group is set before the help and
  // version flags below, which then join it.
  app.option_defaults()->group((*this)("オプション", "Options"));
  app.set_help_flag("-h,--help",
                    (*this)("このヘルプを表示して終了する", "Print this help message and exit"));
  app.set_version_flag("--version", versionText,
                       (*this)("バージョンを表示して終了する", "Print the version and exit"));
}

int CommandLineText::Exit(const CLI::App& app, const CLI::ParseError& error, std::ostream& out,
                          std::ostream& err) const {
  // CLI11 also throws for --help and --version, with the success code.
  if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
    return app.exit(error, out, err);  // the help or the version
  }
  err << app.get_name() << ": " << UsageErrorMessage(app, error) << '\n'
      << (*this)("使い方は ", "Run ") << app.get_name()
      << (*this)(" --help で表示されます。", " --help for its usage.") << '\n'
      << std::flush;
  return 2;
}

std::string CommandLineText::UsageErrorMessage(const CLI::App& app,
                                               const CLI::ParseError& error) const {
  const std::string what = error.what();
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    const std::vector<std::string> missing = MissingRequired(app);
    // With no option missing, the error falls through to the general wording at the end.
    if (!missing.empty()) {
      // The two languages put the fixed words on opposite sides of the names, hence the empty
      // halves: "missing A, B" against "A, B が指定されていません".
      return (*this)("", "missing ") + Joined(missing, ", ") + (*this)(" が指定されていません", "");
    }
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
      return (*this)("使えない引数です: ",
                     extras.size() == 1 ? "unexpected argument: " : "unexpected arguments: ") +
             Joined(extras, " ");
    }
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && EndsWith(what, " missing")) {
    if (const CLI::Option* option = OptionNamedIn(app, what)) {
      return option->get_name() + (*this)(" に値がありません", " needs a value");
    }
  }
  // A validator's text is already in the user's language; other errors keep
  // the parser's own words.
  if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) return what;
  return (*this)("コマンドラインが正しくありません: ", "") + what;
}

}  // namespace dravik
