/*
 * Decides whether a shapefile's coordinates are in degrees and words the warning for it. A .prj
 * settles the question alone; the box's range counts only without one. The evidence found then
 * picks the warning's wording.
 */
#include "convert/coords/DegreesCheck.h"

#include "convert/coords/PlaneZones.h"
#include "convert/coords/PrjFile.h"

namespace dravik {

DegreesEvidence FindDegrees(const std::optional<CrsText>& prj, const Box& box) {
  if (prj)
    return IsGeographicWkt(prj->text) ? DegreesEvidence::kGeographicPrj : DegreesEvidence::kNone;
  // The order tests turn away an inverted box: minX 1 with maxX -1 is within ±180 but fails. A NaN
  // fails too.
  const bool inRange = box.minX >= -180 && box.maxX <= 180 && box.minY >= -90 && box.maxY <= 90 &&
                       box.minX <= box.maxX && box.minY <= box.maxY;
  return inRange ? DegreesEvidence::kBoxWithoutPrj : DegreesEvidence::kNone;
}

DegreesEvidence FindDegrees(const std::string& baseName, const Box& box) noexcept {
  try {
    return FindDegrees(ReadPrjFile(baseName), box);
  } catch (...) {
    // An exception leaving a noexcept function would end the program.
    return DegreesEvidence::kNone;
  }
}

std::string DegreesWarning(DegreesEvidence evidence, const Box& box) {
  // Longitude goes first: a box of 139..140 by 35..36 asks for (139.5, 35.5) and gets zone IX.
  const ProposedCrs proposed = ProposeCrs((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
  // kNone would get the box wording too, so callers must rule it out first.
  const std::string why = evidence == DegreesEvidence::kGeographicPrj
                              ? "シェープファイルの座標系は緯度経度です"
                              : "座標は緯度経度のようです（.prj がなく、範囲が ±180°・±90° の内）";
  std::string advice =
      "メートルで描くには変換先の座標系を指定してください（データの位置からの提案: " +
      proposed.name +
      (proposed.planeZone ? "" : "。データは平面直角座標系の地域から約 280 km 以上離れています") +
      "）";
  if (evidence == DegreesEvidence::kBoxWithoutPrj) {
    advice += "。.prj がないので変換元も指定します（JGD2011 なら " +
              std::string(kJgd2011Geographic) + "）";
  }
  return "警告：" + why + "。図面は度の単位になります。" + advice;
}

}  // namespace dravik
