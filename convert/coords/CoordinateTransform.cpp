#include "convert/coords/CoordinateTransform.h"

#include <cmath>
#include <cstddef>
#include <string_view>

#include "convert/coords/CrsError.h"
#include "convert/coords/ProjHandles.h"
#include "convert/coords/ProjLibrary.h"

namespace dravik {
namespace {

// Points followed along each edge of a box between its corners, as PROJ
// recommends for its bounds.
constexpr int kDensifyPoints = 21;

constexpr const char* kSourceRole = "変換元";
constexpr const char* kTargetRole = "変換先";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// PROJ's own rule for the command-line tools: a PROJ string that does not say
// what it describes is taken as a CRS.
std::string WithCrsTypeIfNeeded(const std::string& text) {
  const bool projString = StartsWith(text, "proj=") || StartsWith(text, "+proj=") ||
                          StartsWith(text, "+init=") || StartsWith(text, "+title=");
  if (projString && text.find("type=crs") == std::string::npos) return text + " +type=crs";
  return text;
}

std::string WithReason(std::string message, const std::string& reason) {
  if (!reason.empty()) message += "（" + reason + "）";
  return message;
}

}  // namespace

// PROJ, the context and everything made in it; the objects go before the
// context, the context before PROJ.
struct CoordinateTransform::Session {
  Session()
      : proj(library.Functions()), context(proj.contextCreate(), ProjContextDestroyer{&proj}) {
    if (!context) throw EConversionError("PROJ を初期化できません", "");
    proj.logFunc(context.get(), &lastError, &KeepMessage);
    proj.setEnableNetwork(context.get(), 0);
    // Without its database PROJ knows no EPSG code, and every text would
    // look like no CRS at all.
    if (proj.getDatabasePath(context.get()) == nullptr) {
      throw EConversionError(
          WithReason("PROJ の座標系データベース (proj.db) が見つかりません", lastError), "");
    }
  }

  // PROJ reports through its log; the last message becomes the reason shown.
  static void KeepMessage(void* lastError, int /*level*/, const char* message) {
    *static_cast<std::string*>(lastError) = message != nullptr ? message : "";
  }

  ProjObjectPtr Object(PJ* object) const {
    return ProjObjectPtr(object, ProjObjectDestroyer{&proj});
  }

  std::string CrsName(const PJ* crs) const {
    const char* name = proj.getName(crs);
    return name != nullptr ? name : "";
  }

  ProjObjectPtr Crs(const CrsText& crs, const char* role) {
    lastError.clear();
    ProjObjectPtr object =
        Object(proj.create(context.get(), WithCrsTypeIfNeeded(crs.text).c_str()));
    if (object && proj.isCrs(object.get())) return object;
    if (!crs.prjPath.empty()) {
      throw EConversionError(WithReason(std::string(role) + "の座標系を読めません", lastError),
                             crs.prjPath);
    }
    throw ENotACrs(WithReason(std::string(role) + "の座標系が分かりません: " + crs.text,
                              object ? "CRS ではありません" : lastError));
  }

  ProjLibrary library;
  const ProjFunctions& proj;
  std::string lastError;
  ProjContextPtr context;
  ProjObjectPtr source;
  ProjObjectPtr target;
  ProjObjectPtr operation;
};

CoordinateTransform::CoordinateTransform(const CrsText& source, const CrsText& target)
    : session_(std::make_unique<Session>()) {
  Session& s = *session_;
  // The target first: a mistake in it is the user's alone, whatever the
  // shapefile holds.
  s.target = s.Crs(target, kTargetRole);
  s.source = s.Crs(source, kSourceRole);
  sourceName_ = s.CrsName(s.source.get());
  targetName_ = s.CrsName(s.target.get());

  s.lastError.clear();
  ProjObjectPtr operation = s.Object(s.proj.createCrsToCrsFromPj(s.context.get(), s.source.get(),
                                                                 s.target.get(), nullptr, nullptr));
  if (operation) {
    s.operation = s.Object(s.proj.normalizeForVisualization(s.context.get(), operation.get()));
  }
  if (!s.operation) {
    throw EConversionError(
        WithReason("座標変換が見つかりません: " + sourceName_ + " → " + targetName_, s.lastError),
        "");
  }
}

CoordinateTransform::~CoordinateTransform() = default;

void CoordinateTransform::CheckTarget(const CrsText& target) {
  Session session;
  session.Crs(target, kTargetRole);
}

bool CoordinateTransform::Transform(double* x, double* y, int count) {
  if (count <= 0) return true;
  const auto n = static_cast<std::size_t>(count);
  session_->proj.transGeneric(session_->operation.get(), PJ_FWD, x, sizeof(double), n, y,
                              sizeof(double), n, nullptr, 0, 0, nullptr, 0, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return false;
  }
  return true;
}

std::optional<Box> CoordinateTransform::TransformBox(const Box& box) {
  Session& s = *session_;
  Box out{};
  const int ok =
      s.proj.transBounds(s.context.get(), s.operation.get(), PJ_FWD, box.minX, box.minY, box.maxX,
                         box.maxY, &out.minX, &out.minY, &out.maxX, &out.maxY, kDensifyPoints);
  if (ok == 0 || !std::isfinite(out.minX) || !std::isfinite(out.minY) || !std::isfinite(out.maxX) ||
      !std::isfinite(out.maxY)) {
    return std::nullopt;
  }
  return out;
}

}  // namespace dravik
