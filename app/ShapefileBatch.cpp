#include "app/ShapefileBatch.h"

#include <QString>
#include <utility>

#include "app/ErrorBox.h"
#include "convert/ConversionCancelled.h"

namespace dravik {

EBatchFailures::EBatchFailures(int failed, int total)
    : std::runtime_error(QStringLiteral("%1 個のうち %2 個のシェープファイルを変換できませんでした")
                             .arg(total)
                             .arg(failed)
                             .toStdString()) {}

ConvertFunction ShapefileBatch::Function(ConvertFunction convert) {
  return [this, convert = std::move(convert)](const ConversionOptions& run, ConversionLog& log) {
    int failed = 0;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      // A stop between two shapefiles leaves the rest unstarted.
      if (run.cancelRequested != nullptr && run.cancelRequested->load()) {
        throw EConversionCancelled();
      }
      ConversionOptions options = files_[i].options;
      options.cancelRequested = run.cancelRequested;
      // The file's number changes with its first report, so that the
      // progress line never pairs it with the records of the one before.
      options.progress = [this, i, &run](const RunProgress& progress) {
        current_.store(static_cast<int>(i) + 1, std::memory_order_relaxed);
        if (run.progress) run.progress(progress);
      };
      log.AppendLine("シェープファイル：" + options.shapefilePath);
      for (const std::string& note : files_[i].notes) log.AppendLine(note);
      try {
        convert(options, log);
      } catch (const EConversionCancelled&) {
        throw;
      } catch (const std::exception& e) {
        log.AppendLine(
            (QStringLiteral("エラー：") + ErrorBoxText(QString::fromUtf8(e.what()))).toStdString());
        ++failed;
      }
    }
    if (failed > 0) throw EBatchFailures(failed, static_cast<int>(files_.size()));
  };
}

}  // namespace dravik
