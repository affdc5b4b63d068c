// Writes small shapefiles whose attribute tables declare their encoding in
// the ways real files do (a .cpg file, the dBase language byte, nothing),
// through shapelib's own writing API. encoded_layers.py converts them and
// reads the drawings back with independent readers.
//
// Usage: dravik-test-encoded-tables FOLDER
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "rtl/Iconv.h"
#include "tests/support/ShapefileBuilder.h"

namespace {

struct Table {
  const char* name;  // base name in the folder
  int shapeType;
  const char* codePage;             // what the table declares; "" for nothing but byte 87
  const char* encoding;             // iconv's name for the bytes written
  const char* field;                // the layer field's name, UTF-8
  std::vector<std::string> values;  // UTF-8
};

// Each character AutoCAD refuses in a layer name, and double-byte
// characters whose second byte is "\", "|" or "`".
const std::vector<std::string> kRefused = {"a<b", "a>b", "a/b", "a\\b", "a\"b", "a:b",       "a;b",
                                           "a?b", "a*b", "a|b", "a=b",  "a`b",  "十|表\\ソ`"};

const Table kTables[] = {
    {"big5-ldid120", SHPT_ARC, "LDID/120", "CP950", "名稱", {"台北市", "許功蓋", "高雄|港"}},
    {"gbk-ldid77", SHPT_POLYGON, "LDID/77", "GBK", "名称", {"北京市", "上海/浦东", "乗億乣"}},
    {"cp1252-cpg", SHPT_POINT, "1252", "CP1252", "Name", {"Café", "Zürich", "naïve 50€"}},
    {"cp852-cpg", SHPT_ARC, "852", "CP852", "NAZEV", {"Střítež nad Ludinou", "Žluťoučký kůň"}},
    {"latin1-cpg", SHPT_POINT, "ISO 8859-1", "ISO-8859-1", "Name", {"Ærø", "São Paulo"}},
    // Lines whose layers name what code page 932 lacks by its code point,
    // and names that differ in letter case alone (one layer).
    {"utf8-japanese",
     SHPT_ARC,
     "UTF-8",
     "UTF-8",
     "名称",
     {"東京都", "十表ソ", "Straße", "€uro", "简体", "😀 smile", "ηελλο ςορλδ", "Road", "ROAD",
      "road"}},
    {"cp932-refused", SHPT_ARC, "", "CP932", "名前", kRefused},
    {"utf8-refused", SHPT_POINT, "UTF-8", "UTF-8", "名前", kRefused},
};

std::string Encoded(const std::string& utf8, const char* encoding) {
  std::string out;
  if (!dravik::Iconv(encoding, "UTF-8").ConvertExactly(utf8, out)) {
    throw std::runtime_error("cannot write \"" + utf8 + "\" in " + encoding);
  }
  return out;
}

void Write(const std::string& folder, const Table& t) {
  dravik::test::ShapefileBuilder shp(folder + "/" + t.name, t.shapeType, t.codePage);
  const int field = shp.AddField(Encoded(t.field, t.encoding), FTString, 40);
  for (std::size_t i = 0; i < t.values.size(); ++i) {
    const double x = static_cast<double>(i);
    const int row = t.shapeType == SHPT_POINT
                        ? shp.AddPoint(x, x)
                        : shp.AddShape({0}, {{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 0}});
    shp.SetString(row, field, Encoded(t.values[i], t.encoding));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  try {
    for (const Table& t : kTables) Write(argv[1], t);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
