/*
 * Turns a command line into a list of jobs, runs them one after the other through the convert
 * function that the caller hands in, and gives the exit code. Parsing fills one set of options
 * shared by the whole run; the arguments left over, a project file, a folder or a ZIP are then
 * worked out into jobs. Mistakes found on the way are thrown as parser errors, so they end the run
 * before the first conversion writes anything. Each job then runs on its own copy of the options,
 * while the log, the progress bar and the error messages take turns on the terminal. A stop asked
 * for by a signal comes in through pointers held by the console, and is looked at between jobs as
 * well as handed to the conversion.
 */
#include "cli/ConvertCommand.h"

#include <langinfo.h>
#include <locale.h>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/ProgressBar.h"
#include "cli/StdoutLog.h"
#include "cli/StopSignals.h"
#include "cmdline/CommandLineText.h"
#include "convert/ConversionCancelled.h"
#include "convert/MissingIndexFile.h"
#include "convert/NumberOptions.h"
#include "convert/checks/NamedFields.h"
#include "convert/checks/SharedDrawings.h"
#include "convert/coords/CrsError.h"
#include "convert/run/ConvertShapefile.h"
#include "convert/site/SiteProject.h"
#include "convert/sources/ZipShapefiles.h"
#include "rtl/NumberParse.h"
#include "rtl/PathExt.h"
#include "rtl/StrToInt.h"
#include "rtl/TextEncoding.h"

namespace dravik {
namespace {

// The user's decimal separator (LC_NUMERIC), without changing the process locale.
std::string UserDecimalSeparator() {
  // The empty name makes newlocale read the environment (LC_ALL, LC_NUMERIC, LANG). It gives null
  // when that names a locale the machine does not have, and the separator is then a point.
  locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return ".";
  // Copied into a string before freelocale, because the text that nl_langinfo_l points to belongs
  // to the locale object.
  std::string separator = nl_langinfo_l(RADIXCHAR, locale);
  freelocale(locale);
  return separator.empty() ? "." : separator;
}

// The wording passed in ends with an opening quote, so the value and the closing quote are added
// once for both languages.
std::string NotFromZeroUp(const CommandLineText& text, const std::string& value) {
  return text("0 以上の数ではありません: \"", "not a number from 0 up: \"") + value + "\"";
}

// The run would take text that is no number, or a negative limit, for no
// record at all; on the command line that is a mistake worth a usage error.
std::string CheckMaxElements(const CommandLineText& text, const std::string& value) {
  const std::optional<std::int32_t> count = ParseMaxElementCount(value);
  if (!count) return text("数値ではありません: \"", "not a number: \"") + value + "\"";
  // CLI11 takes an empty string from a check as approval and any other text as the error to show.
  // A count of 0 passes here; Run warns about it after parsing.
  return *count < 0 ? NotFromZeroUp(text, value) : std::string();
}

// More formatting threads than this gain nothing: one thread reads them all.
constexpr int kMaxFormatThreads = 64;

// Gives nothing for text that is no integer and for numbers outside 0 to 64: "64" gives 64, "65"
// and "-1" give nothing. CheckThreads and Run both go through here, so what the check lets pass
// can be dereferenced later without another test.
std::optional<int> ParseThreads(const std::string& value) {
  const std::optional<std::int32_t> threads = TryStrToInt(value);
  if (!threads || *threads < 0 || *threads > kMaxFormatThreads) return std::nullopt;
  return *threads;
}

// The limit is written out in both messages, so a change of kMaxFormatThreads has to be made in
// them too.
std::string CheckThreads(const CommandLineText& text, const std::string& value) {
  return ParseThreads(value)
             ? std::string()
             : text("0 から 64 までの数ではありません: \"", "not a number from 0 to 64: \"") +
                   value + "\"";
}

// A number option of the drawing, read straight into its member. Given on
// the command line it must be above 0: leaving it out is how to say 0.
void AddNumberOption(CLI::App& app, const std::string& flag, const NumberOption& option,
                     DrawingOptions& options, const std::string& description,
                     const CommandLineText& text, const std::string& typeName) {
  // Both lambdas keep references to `option` and `text`, and the first one to `options`, and they
  // run inside parse(). The objects passed in must therefore live until parsing is over; a
  // temporary NumberOption would dangle.
  app.add_option_function<std::string>(
         flag,
         [&options, &option](const std::string& value) {
           // `option.member` is a pointer to a member of DrawingOptions, so one function serves
           // each number option. The result of ParseDecimal is dereferenced untested because CLI11
           // runs the check below before this callback, and a value that is no number never gets
           // here.
           options.*option.member = *ParseDecimal(value);
         },
         description)
      ->check(
          [&text, &option](const std::string& value) {
            // Parsed here only to judge the text; the callback parses it once more to store it.
            const std::optional<double> number = ParseDecimal(value);
            return number && option.Accepts(*number) && *number > 0
                       ? std::string()
                       : text("正の数ではありません: \"", "not a number above 0: \"") + value +
                             "\"";
          },
          typeName);
}

std::string CheckFieldName(const CommandLineText& text, const std::string& value) {
  return value.empty() ? text("名前が空です", "a name is needed") : std::string();
}

std::string CheckNotEmpty(const CommandLineText& text, const std::string& value) {
  return value.empty() ? text("座標参照系が空です", "a coordinate reference system is needed")
                       : std::string();
}

// Only judges the name. The text itself stays in the options as typed, and the reader of the table
// resolves it again.
std::string CheckEncoding(const CommandLineText& text, const std::string& name) {
  if (RecogniseTextEncoding(name)) return std::string();
  return text("不明な文字コード \"", "unknown encoding \"") + name +
         text("\"。使える名前の例: ", "\"; accepted are for instance ") +
         std::string(AcceptedEncodingExamples());
}

// One shapefile to convert and the drawing it gives.
struct Job {
  // Empty for a job with sources, whose paths stand in `sources` instead. Whether `sources` is
  // empty is what tells the two kinds of job apart.
  std::string shapefile;
  std::string dxf;
  // The sources of one drawing of several (--into, --project); the
  // shapefile is then not read.
  std::vector<SiteSource> sources;
};

// XMIN,YMIN,XMAX,YMAX: four numbers, each minimum below its maximum.
std::optional<Box> ParseClipBox(const std::string& value) {
  // Reads the text piece by piece between commas. For "0,0,10,5" `start` goes 0, 2, 4, 7; no comma
  // follows position 7, so the rest, "5", is the last number and the loop ends with {0, 0, 10, 5}.
  std::vector<double> numbers;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    const std::optional<double> number = ParseDecimal(
        value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    // The finite test is needed for the order test further down: a comparison with NaN is false,
    // so a NaN corner would pass as being in order, and an infinite one could too.
    if (!number || !std::isfinite(*number)) return std::nullopt;
    numbers.push_back(*number);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The order is minimum x, minimum y, maximum x, maximum y, so 0 is compared with 2 and 1 with 3.
  // Equal values are refused as well: "0,0,0,5" has no width. A fifth number is noticed here,
  // since the loop reads as many as there are.
  if (numbers.size() != 4 || numbers[0] >= numbers[2] || numbers[1] >= numbers[3]) {
    return std::nullopt;
  }
  return Box{numbers[0], numbers[1], numbers[2], numbers[3]};
}

// stat follows symbolic links, so a link to a folder counts as one. A path that cannot be looked
// up gives false, and BatchJobs then treats it as a shapefile, which leaves the error message to
// the run.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HasShpExtension(const std::string& name) {
  // A file called just ".shp" has no name before its extension and does not count. The test also
  // keeps size() - 4 from wrapping round for shorter names.
  if (name.size() <= 4) return false;
  std::string ext = name.substr(name.size() - 4);
  // The cast to unsigned char matters for names beyond ASCII: tolower is undefined for the
  // negative values that their bytes have where char is signed.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".shp";
}

// The main files directly inside `folder`, in the order of their names;
// none is a usage error, as a path that names no file is.
std::vector<std::string> ShapefilesIn(const std::string& folder, const CommandLineText& text) {
  std::vector<std::string> names;
  std::error_code error;
  // With an error code the iterator does not throw when the folder cannot be opened: it equals the
  // end, the loop body never runs, and the error is reported after the loop, ahead of the
  // complaint about an empty folder.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    std::error_code notAFile;
    // A folder named like a shapefile is passed over, and so is an entry whose kind cannot be
    // found out, such as a broken link: the overload with an error code gives false instead of
    // throwing.
    if (HasShpExtension(name) && entry.is_regular_file(notAFile)) names.push_back(name);
  }
  if (error) {
    throw CLI::ValidationError("SHAPEFILE", text("フォルダを読めません: ", "cannot read folder: ") +
                                                folder + " (" + error.message() + ")");
  }
  if (names.empty()) {
    throw CLI::ValidationError(
        "SHAPEFILE",
        text("シェープファイル (.shp) がありません: ", "holds no .shp file: ") + folder);
  }
  // The file system returns entries in no particular order. Sorting compares bytes, so "B.shp"
  // comes before "a.shp", and it fixes the order in which the jobs run and are reported.
  std::sort(names.begin(), names.end());
  // back() needs a folder name that is not empty, which holds here: an empty path cannot be opened
  // and was refused above.
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  for (std::string& name : names) name = prefix + name;
  return names;
}

// The shapefiles of --output-dir with their drawings in `folder`: each
// argument a shapefile or a folder of them. Two shapefiles that would give
// the same drawing, by name or, in the folder itself, as one file, and a
// drawing that is one of the files that any of them is read from
// (FindBatchClash), are refused before anything is converted, like a path
// that names no file.
// A ZIP's shapefiles each get a drawing named after its member; they are
// unpacked into `zips`, which keeps them for the run.
std::vector<Job> BatchJobs(const std::vector<std::string>& shapefiles, const std::string& folder,
                           std::vector<std::unique_ptr<ZipShapefiles>>& zips,
                           const CommandLineText& text) {
  // The two parts differ only for a ZIP: there the path is that of the unpacked files, while the
  // drawing takes the name of the member. For other arguments both are the same path.
  std::vector<std::pair<std::string, std::string>> expanded;  // shapefile, drawing's name
  for (const std::string& argument : shapefiles) {
    // A folder whose name looks like that of a ZIP is searched as a folder.
    if (IsZipPath(argument) && !IsFolder(argument)) {
      try {
        // Kept in the caller's vector rather than in a local, because the jobs made below hold
        // paths into what was unpacked and are converted long after this function has returned.
        zips.push_back(std::make_unique<ZipShapefiles>(argument));
      } catch (const std::exception& e) {
        // Rethrown as a parser error so that an unreadable ZIP ends the run as a usage error does,
        // instead of failing half-way through the batch.
        throw CLI::ValidationError("SHAPEFILE", e.what());
      }
      for (const ZipShapefile& member : zips.back()->Shapefiles()) {
        expanded.emplace_back(member.basePath, member.memberName);
      }
      continue;
    }
    if (!IsFolder(argument)) {
      expanded.emplace_back(argument, argument);
      continue;
    }
    for (const std::string& inside : ShapefilesIn(argument, text)) {
      expanded.emplace_back(inside, inside);
    }
  }
  std::vector<Job> jobs;
  std::map<std::string, std::string> shapefileOfDrawing;
  for (const auto& [shapefile, name] : expanded) {
    if (DrawingName(name).empty()) {
      throw CLI::ValidationError("SHAPEFILE",
                                 text("ファイル名がありません: ", "names no file: ") + shapefile);
    }
    const std::string dxf = DrawingInFolder(name, folder);
    // emplace leaves an entry that is already there untouched, so on a duplicate `earlier` points
    // to the first shapefile and the message can name both. With --output-dir out, a/road.shp and
    // b/road.shp would both give out/road.dxf.
    const auto [earlier, added] = shapefileOfDrawing.emplace(dxf, shapefile);
    if (!added) {
      throw CLI::ValidationError("--output-dir",
                                 text("同じ図面になります: ", "would write the same drawing: ") +
                                     earlier->second + ", " + shapefile + " -> " + dxf);
    }
    jobs.push_back({shapefile, dxf, {}});
  }
  // The map above compares paths as text only. This second pass looks for clashes between the
  // files themselves, which different names can hide. The drawings are listed in the order of
  // `jobs`, as the indexes in the clash are used to look up the jobs again.
  std::vector<BatchDrawing> drawings;
  for (const Job& job : jobs) drawings.push_back({job.shapefile, job.dxf});
  if (const std::optional<BatchClash> clash = FindBatchClash(drawings)) {
    const Job& job = jobs[clash->job];
    const Job& other = jobs[clash->otherJob];
    // Two kinds of clash come back: with `input` set the drawing would land on a file that one of
    // the shapefiles is read from, and `other` names that file; otherwise two drawings are one
    // file.
    if (clash->input) {
      throw CLI::ValidationError(
          "--output-dir", text("読み込むファイルに図面を書くことになります: ",
                               "would write a drawing over a file it reads: ") +
                              job.shapefile + " -> " + job.dxf + " = " + clash->other + " (" +
                              other.shapefile + text(" のファイル)", ")"));
    }
    throw CLI::ValidationError(
        "--output-dir", text("同じ図面になります: ", "would write the same drawing: ") +
                            job.shapefile + ", " + other.shapefile + " -> " + job.dxf + " = " +
                            other.dxf);
  }
  return jobs;
}

std::string CheckFolder(const CommandLineText& text, const std::string& value) {
  return IsFolder(value) ? std::string()
                         : text("フォルダがありません: ", "no such folder: ") + value;
}

// The shapefiles and drawings that the arguments name: SHAPEFILE and DXF, or
// with --output-dir every argument a shapefile. Raises the parser's errors
// for what is missing or left over.
std::vector<Job> Jobs(const CLI::App& app, CLI::Option& shapefile, CLI::Option& dxf,
                      const std::string& outputDir, const std::string& into,
                      std::vector<std::unique_ptr<ZipShapefiles>>& zips,
                      const CommandLineText& text) {
  // Run allows extra arguments, so the parser refuses neither a third path nor an unknown option;
  // both end up in this list and have to be sorted out here.
  std::vector<std::string> rest = app.remaining();
  // A lone "-" is let through as a path, since one character is not enough to be an option.
  for (const std::string& argument : rest) {
    // What the parser did not know and looks like an option is one.
    if (argument.size() > 1 && argument[0] == '-') throw CLI::ExtrasError(rest);
  }
  if (!into.empty()) {
    // The parser fills SHAPEFILE and DXF by position whatever they mean. For `--into all.dxf a.shp
    // b.shp c.shp` it puts a.shp in SHAPEFILE, b.shp in DXF and c.shp in the rest, so the three
    // are put together again in that order.
    if (shapefile.count() == 0) {
      // Marked as required only now that it is known to be missing. Declared so from the start, it
      // would make the parser refuse --project, which does without it.
      shapefile.required();
      throw CLI::RequiredError("SHAPEFILE");
    }
    std::vector<std::string> paths = {shapefile.as<std::string>()};
    if (dxf.count() > 0) paths.push_back(dxf.as<std::string>());
    paths.insert(paths.end(), rest.begin(), rest.end());
    Job job{"", into, {}};
    // Only the path of each source is set here; its remaining settings stay empty, unlike those
    // read from a project file.
    for (const std::string& path : paths) job.sources.push_back({path, "", {}});
    return {job};
  }
  if (outputDir.empty()) {
    if (shapefile.count() == 0 || dxf.count() == 0) {
      shapefile.required();
      dxf.required();
      throw CLI::RequiredError("SHAPEFILE DXF");
    }
    // In the plain form two arguments are the whole of it, so a third one is an error and not
    // another shapefile.
    if (!rest.empty()) throw CLI::ExtrasError(rest);
    return {{shapefile.as<std::string>(), dxf.as<std::string>(), {}}};
  }
  if (shapefile.count() == 0) {
    shapefile.required();
    throw CLI::RequiredError("SHAPEFILE");
  }
  std::vector<std::string> shapefiles = {shapefile.as<std::string>()};
  // With --output-dir the argument in the DXF position is the second shapefile, as with --into.
  if (dxf.count() > 0) shapefiles.push_back(dxf.as<std::string>());
  shapefiles.insert(shapefiles.end(), rest.begin(), rest.end());
  return BatchJobs(shapefiles, outputDir, zips, text);
}

// The one drawing of a project file: its sources, and its system, area and
// drawing where the command line names none.
Job ProjectJob(const std::string& path, const std::string& into, ConversionOptions& options,
               const CLI::App& app, const CommandLineText& text) {
  // A project lists its own sources, so leftover arguments are refused before the file is read.
  if (!app.remaining().empty()) throw CLI::ExtrasError(app.remaining());
  SiteProject site;
  try {
    site = ReadSiteProject(path);
  } catch (const std::exception& e) {
    throw CLI::ValidationError("--project", e.what());
  }
  // Written into the caller's options, not into the job: the field check and the conversion, which
  // come later, must see the project's values. A value from the command line wins.
  if (options.toCrs.empty()) options.toCrs = site.toCrs;
  // The two kinds of area are taken over together or not at all. Filling in each on its own could
  // join a --clip box from the command line with a polygon area from the project.
  if (!options.clip && options.clipTo.empty()) {
    options.clip = site.clip;
    options.clipTo = site.clipTo;
  }
  const std::string dxf = into.empty() ? site.output : into;
  if (dxf.empty()) {
    throw CLI::ValidationError("--project", text("図面の名前がありません (--into か output で指定)",
                                                 "names no drawing (give --into or output)"));
  }
  if (site.sources.empty()) {
    throw CLI::ValidationError("--project", text("ソースがありません: ", "has no source: ") + path);
  }
  return {"", dxf, site.sources};
}

std::string Listed(const std::vector<std::string>& names, const CommandLineText& text) {
  if (names.empty()) return text("フィールドなし", "none");
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// A field named on the command line that a table lacks would give every
// record a layer of its own (or every vertex Z 0) without a word: refused
// before anything is converted, with the table's fields. A table that cannot
// be read is left to the run, which says why.
void CheckNamedFieldsOfJobs(const std::vector<Job>& jobs, ConversionOptions options,
                            bool elevationFieldNamed, const CommandLineText& text) {
  // Each entry carries a full copy of the options, because `options.shapefilePath` is overwritten
  // for the next job and each source of a project may bring settings of its own.
  std::vector<std::pair<std::string, ConversionOptions>> checked;  // shapefile, its options
  for (const Job& job : jobs) {
    if (job.sources.empty()) {
      options.shapefilePath = job.shapefile;
      checked.emplace_back(job.shapefile, options);
      continue;
    }
    for (const SiteSource& source : job.sources) {
      if (IsZipPath(source.path)) continue;  // its shapefiles are read by the run
      checked.emplace_back(source.path, SourceOptions(options, source, source.path));
    }
  }
  for (auto& [shapefile, ownOptions] : checked) {
    NamedFieldCheck check;
    try {
      // `elevationFieldNamed` says whether --elevation-field was typed. The option has a default,
      // so its value alone cannot tell what the user asked for.
      check = CheckNamedFields(ownOptions, elevationFieldNamed);
    } catch (const std::exception&) {
      continue;
    }
    if (check.missing.empty()) continue;
    // The first missing field of the first table that lacks one ends the check; further mistakes
    // show up on the next try.
    const MissingField& missing = check.missing.front();
    const std::string table = RemoveFileExt(shapefile) + ".dbf";
    // The error is filed under the option that named the field, so the role has to be turned back
    // into its flag.
    const char* option = missing.role == NamedFieldRole::kLayer       ? "--layer-field"
                         : missing.role == NamedFieldRole::kElevation ? "--elevation-field"
                                                                      : "--label-field";
    // The Japanese wording opens a parenthesis before the table's name, which the last text of the
    // throw below closes; the English one has none. In English this reads: no attribute field
    // "KIND" in roads.dbf; its fields: NAME, TYPE.
    const std::string what =
        missing.unusable
            ? text("属性フィールド \"", "attribute field \"") + missing.name +
                  text("\" は日付・論理・メモのフィールドで、標高になりません (",
                       "\" is a date, logical or memo field, which gives no elevation, in ")
            : text("属性フィールド \"", "no attribute field \"") + missing.name +
                  text("\" がありません (", "\" in ");
    throw CLI::ValidationError(option, what + table + text(" のフィールド: ", "; its fields: ") +
                                           Listed(check.tableFields, text) + text(")", ""));
  }
}

// A null pointer stands for a console that cannot ask for a stop, and the run then goes on to its
// end.
bool StopRequested(const CommandConsole& console) {
  return console.stopRequested != nullptr && console.stopRequested->load();
}

// The exit code of a run that a signal stopped: 128 + its number, as a shell
// reports a command that the signal ended.
int StopExitCode(const CommandConsole& console) {
  // SIGINT (2) gives 130 and SIGTERM (15) gives 143. Without a recorded number, or without a place
  // to read it from, the stop counts as SIGINT.
  const int signal = console.stopSignal != nullptr ? console.stopSignal->load() : 0;
  return 128 + (signal != 0 ? signal : SIGINT);
}

// How the shapefiles are converted, as the command line says.
struct JobSettings {
  bool batch = false;  // --output-dir
  bool progress = false;
  bool quiet = false;
};

// Converts the shapefiles one after the other; gives the exit code.
int ConvertJobs(const std::vector<Job>& jobs, ConversionOptions options,
                const JobSettings& settings, const CommandLineText& text, std::ostream& out,
                std::ostream& err, const ConvertFunction& convert, const CommandConsole& console) {
  // --quiet keeps the bar back too, unless --progress asks for it.
  const bool terminal = console.errIsTerminal && !settings.quiet;
  // Must be declared before the log, whose callback holds a reference to it: locals are destroyed
  // in reverse order, so the bar outlives the log.
  ProgressBar bar(err, text, {settings.progress, terminal, console.errColumns, [] {
                                return std::chrono::steady_clock::now();
                              }});
  // With --quiet the log gets no stream for its lines but still gets the one for errors.
  StdoutLog log(settings.quiet ? nullptr : &out, err, UserDecimalSeparator(),
                [&bar] { bar.Clear(); });
  // Set on the shared options before the loop, so that each job's copy carries the same stop flag
  // and the same progress callback.
  options.cancelRequested = console.stopRequested;
  options.progress = [&bar](const RunProgress& report) { bar.Update(report); };
  // What goes to standard error takes the bar off the terminal first.
  const auto report = [&](const std::string& message) {
    // The order matters when both streams go to one terminal or file: the bar goes first, then the
    // log lines still buffered are pushed out, and only then comes the message that belongs after
    // them.
    bar.Clear();
    out.flush();
    err << "dravik-convert: " << message << '\n' << std::flush;
  };
  int failures = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // Catches a stop that arrives while no conversion is running to notice it, before the first
    // job or between two of them.
    if (StopRequested(console)) {
      report(EConversionCancelled().what());
      return StopExitCode(console);
    }
    // A fresh copy for each job, so that nothing a job sets is left over for the next one.
    ConversionOptions fileOptions = options;
    fileOptions.shapefilePath = jobs[i].shapefile;
    fileOptions.dxfPath = jobs[i].dxf;
    fileOptions.sources = jobs[i].sources;
    bar.StartFile(static_cast<int>(i) + 1, static_cast<int>(jobs.size()));
    // The bar writes to standard error and the heading below to standard output, so the bar has to
    // be gone before the heading is printed.
    bar.Clear();
    if (settings.batch && !settings.quiet) {
      out << (i > 0 ? "\n==> " : "==> ") << jobs[i].shapefile << " <==\n" << std::flush;
    }
    // In a batch each failure names its shapefile, and the next one goes on.
    const std::string which = settings.batch ? jobs[i].shapefile + ": " : "";
    try {
      // The result comes back only as an exception or its absence. The handler for std::exception
      // has to stay behind the specific ones: C++ takes the first that fits, and a base class
      // placed earlier would swallow their hints and exit codes.
      convert(fileOptions, log);
    } catch (const EConversionCancelled& e) {
      // A stop ends the whole batch, not just this job, and failures counted so far no longer
      // affect the exit code.
      report(e.what());
      return StopExitCode(console);
    } catch (const ENotACrs& e) {
      report(e.what());
      // Ends the run at once with a code of its own, even with jobs left, whereas the failures
      // below are counted and the loop goes on.
      return 2;
    } catch (const ENoSourceCrs& e) {
      report(which + e.what());
      report(
          text("--from-crs で変換元の座標系を指定してください（緯度経度の JGD2011 なら "
               "--from-crs EPSG:6668）",
               "name the source system with --from-crs (EPSG:6668 for JGD2011 latitude/"
               "longitude)"));
      ++failures;
    } catch (const EMissingIndexFile& e) {
      report(which + e.what() +
             text("（--restore-index を付ければ .shp から作り直して変換します）",
                  " (--restore-index converts it with an index rebuilt from the .shp)"));
      ++failures;
    } catch (const std::exception& e) {
      report(which + e.what());
      ++failures;
    } catch (...) {
      report(which + "不明な例外が発生しました");
      ++failures;
    }
  }
  bar.Clear();
  // One failure among many is enough for 1: of three shapefiles with one failing, two drawings are
  // written and the exit code is still 1.
  return failures > 0 ? 1 : 0;
}

int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
        const ConvertFunction& convert, const CommandConsole& console) {
  // The option checks below capture this object by reference, and the same object words the errors
  // and the messages of the conversion, so it lives as long as Run does.
  const CommandLineText text(UserMessageLanguage());
  CLI::App app{text("ESRI シェープファイル (.shp, .shx, .dbf) を ASCII DXF 図面に変換します。",
                    "Converts an ESRI shapefile (.shp, .shx, .dbf) into an ASCII DXF drawing."),
               "dravik-convert"};
  text.Localize(app, std::string("dravik-convert ") + DRAVIK_VERSION,
                {"SHAPEFILE DXF", "--output-dir DIR SHAPEFILE...", "--into DXF SHAPEFILE...",
                 "--project SITE.toml [--into DXF]"});
  // The options are bound straight to members of this object, and parse() writes into them. Values
  // that need converting go into local strings first and are moved over once parsing has
  // succeeded.
  ConversionOptions options;
  app.add_option("--max-elements", options.maxElementCountText,
                 text("変換するレコード数の上限 (10 進数、または $ か 0x に続く 16 進数)",
                      "Convert at most this many records (decimal, or hexadecimal after $ or 0x)"))
      ->check([&text](const std::string& value) { return CheckMaxElements(text, value); },
              "NUMBER");
  app.add_option("--layer-field", options.layerFieldText,
                 text("値を画層名にする属性フィールドの名前 (大文字小文字も空白もそのまま比べる)",
                      "Attribute field whose values name the layers (exact name, case matters)"));
  CLI::Option* elevationFieldOption =
      app.add_option(
             "--elevation-field", options.elevationField,
             text("値を各レコードの Z にする属性フィールドの名前 "
                  "(大文字小文字も空白もそのまま比べる)",
                  "Attribute field whose values give each record's Z (exact name, case matters)"))
          ->capture_default_str();
  app.add_flag("--restore-index", options.restoreIndex,
               text("インデックス (.shx) を .shp から作り直して変換する (一時フォルダに作り、"
                    "シェープファイルのフォルダには何も書かない)",
                    "Read the records through an index rebuilt from the .shp, for a missing or "
                    "damaged .shx (made in the temporary folder, never beside the shapefile)"));
  app.add_flag("--z-from-geometry", options.zFromGeometry,
               text("Z 付きの型とマルチパッチでは頂点ごとの Z を、ほかの型ではレコードの標高を書く",
                    "Write each vertex's own Z for the Z types and multipatches, the record's "
                    "elevation for the others"));
  const auto notEmpty = [&text](const std::string& value) { return CheckNotEmpty(text, value); };
  app.add_option("--to-crs", options.toCrs,
                 text("全頂点をこの座標参照系に投影変換する: EPSG:6677、WKT、PROJ 文字列、"
                      "座標系の名前",
                      "Reproject every vertex into this coordinate reference system: "
                      "EPSG:6677, WKT, a PROJ string or a CRS name"))
      ->check(notEmpty, "CRS");
  CLI::Option* fromCrs =
      app.add_option("--from-crs", options.fromCrs,
                     text("シェープファイルの座標参照系 (.prj の代わりに使う)",
                          "The coordinate reference system of the shapefile, instead of its .prj"))
          ->check(notEmpty, "CRS");
  app.add_option("--encoding", options.encoding,
                 text("属性テーブルの文字コード (UTF-8、1252、ISO 8859-1、BIG5、LDID/122 など)。"
                      ".cpg ファイルや言語バイトの宣言より優先する",
                      "Encoding of the attribute table's text (UTF-8, 1252, ISO 8859-1, BIG5, "
                      "LDID/122, ...), instead of what its .cpg file or language byte declares"))
      ->check([&text](const std::string& value) { return CheckEncoding(text, value); }, "NAME");
  app.add_option("--layer-prefix", options.layerPrefix,
                 text("文字の値とレコード番号から作る画層名の前に付ける文字列 (空でもよい)",
                      "Text before each layer name made of a text value or a record number "
                      "(may be empty)"))
      ->capture_default_str();
  std::string layerColors = "palette";
  app.add_option("--layer-colors", layerColors,
                 text("画層の色: palette (既定。画層ごとに色を変える) か none (すべて 7 番の"
                      "白/黒)",
                      "Layer colours: palette (the default: a colour of its own for each layer) "
                      "or none (colour 7, white/black, for all)"))
      ->check(
          [&text](const std::string& value) {
            return value == "palette" || value == "none"
                       ? std::string()
                       : text("palette か none です: \"", "palette or none, not \"") + value + "\"";
          },
          "MODE");
  AddNumberOption(app, "--scale", kScaleOption, options,
                  text("書き出す座標と図面範囲に掛ける倍率 (投影変換の後。メートルのデータを"
                       "ミリメートルの図面にするなら 1000)",
                       "Multiply every coordinate written and the extents by F, after any "
                       "reprojection (1000: a drawing in millimetres of data in metres)"),
                  text, "F");
  AddNumberOption(app, "--point-circles", kPointCircleRadiusOption, options,
                  text("点ごとに半径 R (図面の単位) の円も書く (点を表示しない CAD のため)",
                       "Also write a circle of radius R (drawing units) at each point, for "
                       "readers that show no point"),
                  text, "R");
  app.add_option("--label-field", options.labelField,
                 text("値を各レコードのラベル (文字) として図面に書く属性フィールドの名前",
                      "Attribute field whose value labels each record as text in the drawing"))
      ->check([&text](const std::string& value) { return CheckFieldName(text, value); }, "FIELD");
  AddNumberOption(app, "--label-height", kLabelHeightOption, options,
                  text("ラベルの文字の高さ (図面の単位。既定は全体を表示して読める高さ)",
                       "Height of the labels in drawing units (default: one that reads when the "
                       "whole drawing is shown)"),
                  text, "H");
  app.add_option("--label-layer", options.labelLayer,
                 text("ラベルを置く画層の名前 (既定はラベルのフィールド名)",
                      "Layer of the labels (default: the label field's name)"))
      ->check([&text](const std::string& value) { return CheckFieldName(text, value); }, "NAME");
  app.add_flag("--attributes", options.attributes,
               text("各レコードの全フィールドを図形の拡張データ (NAME=値) として書く",
                    "Attach every field of each record to its entities as extended data "
                    "(NAME=value)"));
  std::string outputDir;
  CLI::Option* outputDirOption =
      app.add_option(
             "--output-dir", outputDir,
             text("各 SHAPEFILE を DIR/<名前>.dxf に変換する (失敗したものがあっても続ける)",
                  "Convert each SHAPEFILE into DIR/<its name>.dxf, going on past failures"))
          ->check([&text](const std::string& value) { return CheckFolder(text, value); }, "DIR");
  std::string into;
  app.add_option("--into", into,
                 text("すべての SHAPEFILE (ZIP も) を一つの図面 DXF にまとめる。各ファイルの画層は"
                      "そのファイル名で始まる",
                      "Draw every SHAPEFILE (or ZIP of them) into the one drawing DXF, each "
                      "file's layers starting with its name"));
  std::string project;
  CLI::Option* projectOption =
      app.add_option("--project", project,
                     text("プロジェクトファイル (TOML) のソースと設定で一つの図面を作る",
                          "Make one drawing of the sources and settings of a project file "
                          "(TOML)"));
  std::string clip;
  CLI::Option* clipOption =
      app.add_option("--clip", clip,
                     text("図面を XMIN,YMIN,XMAX,YMAX の範囲で切り取る (図面の座標系で、"
                          "--scale の前の値)",
                          "Cut the drawing to the box XMIN,YMIN,XMAX,YMAX (in the drawing's "
                          "system, before --scale)"))
          ->check(
              [&text](const std::string& value) {
                return ParseClipBox(value) ? std::string()
                                           : text("XMIN,YMIN,XMAX,YMAX の 4 つの数ではありません: ",
                                                  "not four numbers XMIN,YMIN,XMAX,YMAX: ") +
                                                 value;
              },
              "BOX");
  app.add_option("--clip-to", options.clipTo,
                 text("図面を AREA.shp のポリゴンの範囲で切り取る",
                      "Cut the drawing to the polygons of AREA.shp"));
  // Kept as text so that "not given" stays apart from "0": formatThreads keeps its own default
  // unless the option was used.
  std::string threads;
  CLI::Option* threadsOption =
      app.add_option("--threads", threads,
                     text("読み込みのほかに図面の文字列を作って書き出すスレッドの数 (0 なら作らず"
                          "すべて一つのスレッドで行う。既定は 1、コアが一つの機械では 0)",
                          "Threads that format and write the drawing's text while another reads "
                          "(0: all on one thread; default 1, or 0 on a one-core machine)"))
          ->check([&text](const std::string& value) { return CheckThreads(text, value); }, "N");
  bool progress = false;
  app.add_flag("--progress", progress,
               text("進み具合を標準エラー出力が端末でなくても、短い変換でも表示する",
                    "Show the progress bar even when standard error is no terminal or the run "
                    "is short"));
  bool quiet = false;
  app.add_flag("--quiet", quiet,
               text("変換のログを表示しない (エラーは表示する)", "Print no log, only errors"));
  // Both arguments are checked after parsing: with --output-dir every
  // argument is a shapefile, and those after the second are left over by
  // the parser.
  CLI::Option* shapefileArgument =
      app.add_option("SHAPEFILE", options.shapefilePath,
                     text("シェープファイル (拡張子はあってもなくてもよい)",
                          "The shapefile, with or without its extension"));
  CLI::Option* dxfArgument =
      app.add_option("DXF", options.dxfPath,
                     text("書き出す DXF ファイル (拡張子は .dxf になる。FIFO、デバイス、"
                          "/dev/stdout などは名前のまま)",
                          "The DXF file to write; its extension becomes .dxf (a FIFO, a device "
                          "or /dev/stdout is written as named)"));
  // Needed for the lists of shapefiles after --output-dir and --into. The price is that unknown
  // options are no longer refused by the parser, so Jobs and ProjectJob look through what is left
  // over.
  app.allow_extras();
  std::vector<Job> jobs;
  // Declared outside the try block because the unpacked shapefiles are read by ConvertJobs at the
  // very end.
  std::vector<std::unique_ptr<ZipShapefiles>> zips;  // unpacked for --output-dir
  try {
    // Checks and callbacks run in here, and what they refuse is thrown as a ParseError. CLI11
    // reports a request for help the same way, so that path also ends in the handler below.
    app.parse(argc, argv);
    // Checked here rather than declared to the parser, whose help would say
    // so on a line of its own.
    if (fromCrs->count() > 0 && options.toCrs.empty()) {
      throw CLI::ValidationError(fromCrs->get_name(),
                                 text("--to-crs なしでは使えません", "needs --to-crs"));
    }
    // Dereferenced without a test because CheckThreads has already accepted the same text through
    // the same function.
    if (threadsOption->count() > 0) options.formatThreads = *ParseThreads(threads);
    options.layerColors = layerColors == "palette";
    // Checked here rather than declared to the parser, whose help would say
    // so on a line of its own.
    if (!outputDir.empty() && (!into.empty() || projectOption->count() > 0)) {
      throw CLI::ValidationError("--output-dir", text("--into や --project とは使えません",
                                                      "cannot go with --into or --project"));
    }
    if (clipOption->count() > 0 && !options.clipTo.empty()) {
      throw CLI::ValidationError("--clip",
                                 text("--clip-to とは使えません", "cannot go with --clip-to"));
    }
    // Has to come before ProjectJob, which takes over the project's area only if none is set yet.
    if (clipOption->count() > 0) options.clip = ParseClipBox(clip);
    if (projectOption->count() > 0) {
      jobs = {ProjectJob(project, into, options, app, text)};
    } else {
      jobs = Jobs(app, *shapefileArgument, *dxfArgument, outputDir, into, zips, text);
    }
    // Comes last because it needs the finished list of jobs and the settings that a project may
    // have added to the options.
    CheckNamedFieldsOfJobs(jobs, options, elevationFieldOption->count() > 0, text);
  } catch (const CLI::ParseError& e) {
    // Covers the errors of the parser and those thrown by the functions above alike; other
    // exceptions pass on to RunConvertCommand.
    return text.Exit(app, e, out, err);
  }
  // An absent limit gives an empty optional, which does not equal 0, so the warning appears only
  // for a count that really is 0, such as "0" or "0x0". The run goes on afterwards.
  if (ParseMaxElementCount(options.maxElementCountText) == 0) {
    err << "dravik-convert: "
        << text("警告: --max-elements が 0 なので、どのレコードも変換しません",
                "warning: --max-elements 0 converts no record")
        << '\n';
  }
  return ConvertJobs(jobs, options, {outputDirOption->count() > 0, progress, quiet}, text, out, err,
                     convert, console);
}

}  // namespace

int RunConvertCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                      const ConvertFunction& convert, const CommandConsole& console) {
  try {
    // Last stop for exceptions that are neither usage errors nor failures of a single job, for
    // instance running out of memory: they become a message and exit code 1 instead of ending the
    // process through std::terminate.
    return Run(argc, argv, out, err, convert, console);
  } catch (const std::exception& e) {
    // Pushes out the log lines printed so far, so that the message follows them.
    out.flush();
    err << "dravik-convert: " << e.what() << '\n';
  } catch (...) {
    out.flush();
    err << "dravik-convert: 不明な例外が発生しました\n";
  }
  return 1;
}

int ConvertCommandMain(int argc, const char* const* argv, const ConvertFunction& convert) {
  // A reader that goes away (`dravik-convert ... | head -1`) must not kill the
  // run half-way: the log then stops, the drawing is still finished, and the
  // conversion's result alone decides the exit code.
  std::signal(SIGPIPE, SIG_IGN);
  // A file-size limit (ulimit -f) fails the write with EFBIG, which the run
  // reports, instead of killing the process without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  // The console below keeps pointers to two members of this object, so it has to stay alive until
  // RunConvertCommand returns.
  const StopSignals stopSignals;
  CommandConsole console;
  console.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
  // A function rather than a number, so that the width can be asked for again after the window has
  // changed size.
  console.errColumns = []() -> std::size_t {
    struct winsize size {};
    // 80 columns are assumed when standard error is no terminal, where ioctl fails, and when a
    // terminal reports a width of 0.
    return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  };
  console.stopRequested = &stopSignals.Requested();
  console.stopSignal = &stopSignals.Signal();
  return RunConvertCommand(argc, argv, std::cout, std::cerr, convert, console);
}

}  // namespace dravik
