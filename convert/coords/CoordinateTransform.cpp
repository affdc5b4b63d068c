#include "convert/coords/CoordinateTransform.h"

#include <algorithm>
#include <cctype>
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

// Text that PROJ reads by its form: an authority code, URN or URL
// ("EPSG:6677"), a PROJ string, PROJJSON. WKT is told apart by PROJ. Any
// other text is taken for a CRS's name.
bool HasCrsForm(std::string_view text) {
  const bool code = text.find(':') != std::string_view::npos &&
                    text.find_first_of(" \t\r\n") == std::string_view::npos;
  return code || StartsWith(text, "+") || StartsWith(text, "proj=") || StartsWith(text, "{");
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// How many close candidates a message names at most.
constexpr int kCandidates = 5;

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

  // "EPSG:6677 JGD2011 / Japan Plane Rectangular CS IX"
  std::string CrsLabel(const PJ* crs) const {
    const char* authority = proj.getIdAuthName(crs, 0);
    const char* code = proj.getIdCode(crs, 0);
    std::string label = authority != nullptr && code != nullptr
                            ? std::string(authority) + ":" + code + " "
                            : std::string();
    return label + CrsName(crs);
  }

  // The CRSs of PROJ's database whose names are close to `name`, for a
  // message.
  std::string Candidates(const std::string& name) {
    const PJ_TYPE types[] = {PJ_TYPE_CRS};
    const ProjListPtr list(proj.createFromName(context.get(), nullptr, name.c_str(), types, 1, 1,
                                               kCandidates, nullptr),
                           ProjListDestroyer{&proj});
    std::string candidates;
    const int count = list ? proj.listGetCount(list.get()) : 0;
    for (int i = 0; i < count; ++i) {
      const ProjObjectPtr crs = Object(proj.listGet(context.get(), list.get(), i));
      if (crs) candidates += (candidates.empty() ? "" : ", ") + CrsLabel(crs.get());
    }
    return candidates;
  }

  // A CRS given by its name, which must be the name of the CRS that PROJ
  // takes for it (letter case aside): PROJ's search also takes a CRS whose
  // name merely holds the text ("foo" finds "Amersfoort"). Where several
  // share the name ("JGD2011": geocentric, 3D and 2D), PROJ's choice stands.
  ProjObjectPtr CrsNamed(const std::string& name, const char* role) {
    ProjObjectPtr object = Object(proj.create(context.get(), name.c_str()));
    if (object && proj.isCrs(object.get()) && EqualIgnoringCase(CrsName(object.get()), name)) {
      return object;
    }
    const std::string candidates = Candidates(name);
    throw ENotACrs(WithReason(
        std::string(role) + "の座標系が分かりません: " + name,
        candidates.empty() ? "この名前の座標系はありません" : "近い名前: " + candidates));
  }

  ProjObjectPtr Crs(const CrsText& crs, const char* role) {
    lastError.clear();
    if (crs.prjPath.empty() && !HasCrsForm(crs.text) &&
        proj.guessWktDialect(context.get(), crs.text.c_str()) == PJ_GUESSED_NOT_WKT) {
      return CrsNamed(crs.text, role);
    }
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
