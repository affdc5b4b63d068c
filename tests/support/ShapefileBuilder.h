// Writes small shapefiles for tests through shapelib's own writing API.
#pragma once

#include <shapefil.h>

#include <string>
#include <vector>

namespace dravik::test {

struct Vertex {
  double x;
  double y;
  double z = 0;
};

class ShapefileBuilder {
 public:
  // Creates base + ".shp", ".shx" and ".dbf". `codePage` is what the table
  // declares: "LDID/<n>" sets its language byte, any other text is written
  // to base + ".cpg"; empty gives shapelib's default, language byte 87.
  ShapefileBuilder(const std::string& basePath, int shapeType, const std::string& codePage = "");
  ~ShapefileBuilder();
  ShapefileBuilder(const ShapefileBuilder&) = delete;
  ShapefileBuilder& operator=(const ShapefileBuilder&) = delete;

  // Fields come before the first record. Returns the field's index.
  int AddField(const std::string& name, DBFFieldType type, int width, int decimals = 0);
  // A field of the dBase type letter `type` ('D', 'L', 'M', ...) as it is.
  int AddNativeField(const std::string& name, char type, int width, int decimals = 0);

  // A record with these part starts (empty: no parts) and vertices; returns
  // its index. Its attribute row is written empty unless set below.
  int AddShape(const std::vector<int>& partStarts, const std::vector<Vertex>& vertices);
  int AddPoint(double x, double y, double z = 0) { return AddShape({}, {{x, y, z}}); }
  int AddNull();

  void SetString(int row, int field, const std::string& value);
  void SetDouble(int row, int field, double value);
  void SetInt(int row, int field, int value);
  // The field's bytes as given, whatever its type, such as "  007" in a
  // numeric field.
  void SetRaw(int row, int field, const std::string& text);

  // Writes the headers and closes the files; also done by the destructor.
  void Close();

 private:
  int AddRow(int record);

  SHPHandle shp_ = nullptr;
  DBFHandle dbf_ = nullptr;
  int shapeType_;
};

}  // namespace dravik::test
