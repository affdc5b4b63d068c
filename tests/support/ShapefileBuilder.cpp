/*
 * Builds a geometry file and its attribute table side by side, keeping both handles open from
 * construction until Close. Fields are added first, then each record; a record's index in the
 * geometry file also serves as its row number in the table, which is what the setters take as
 * `row`. Failures to create a file, add a field or write a shape become std::runtime_error, while
 * the setters drop the library's result.
 */
#include "tests/support/ShapefileBuilder.h"

#include <stdexcept>

namespace dravik::test {

ShapefileBuilder::ShapefileBuilder(const std::string& basePath, int shapeType,
                                   const std::string& codePage)
    : shp_(SHPCreate((basePath + ".shp").c_str(), shapeType)),
      dbf_(codePage.empty() ? DBFCreate((basePath + ".dbf").c_str())
                            : DBFCreateEx((basePath + ".dbf").c_str(), codePage.c_str())),
      shapeType_(shapeType) {
  if (shp_ == nullptr || dbf_ == nullptr) throw std::runtime_error("cannot create " + basePath);
}

ShapefileBuilder::~ShapefileBuilder() {
  Close();
}

void ShapefileBuilder::Close() {
  if (shp_ != nullptr) SHPClose(shp_);
  if (dbf_ != nullptr) DBFClose(dbf_);
  // Cleared handles make a second Close do nothing, so the destructor may follow an explicit call.
  shp_ = nullptr;
  dbf_ = nullptr;
}

int ShapefileBuilder::AddField(const std::string& name, DBFFieldType type, int width,
                               int decimals) {
  int index = DBFAddField(dbf_, name.c_str(), type, width, decimals);
  if (index < 0) throw std::runtime_error("cannot add field " + name);
  return index;
}

int ShapefileBuilder::AddNativeField(const std::string& name, char type, int width, int decimals) {
  int index = DBFAddNativeFieldType(dbf_, name.c_str(), type, width, decimals);
  if (index < 0) throw std::runtime_error("cannot add field " + name);
  return index;
}

// Takes the index that SHPWriteObject returned: with records 0 and 1 written, the next is 2, and
// writing to row 2 of a two-row table appends it.
int ShapefileBuilder::AddRow(int record) {
  // Give the row a value so that the table holds as many rows as records; a
  // table without fields holds no rows.
  if (DBFGetFieldCount(dbf_) > 0) DBFWriteNULLAttribute(dbf_, record, 0);
  return record;
}

int ShapefileBuilder::AddShape(const std::vector<int>& partStarts,
                               const std::vector<Vertex>& vertices) {
  std::vector<double> x, y, z;
  for (const Vertex& v : vertices) {
    x.push_back(v.x);
    y.push_back(v.y);
    z.push_back(v.z);
  }
  // One entry per part, since the library reads as many part types as part starts.
  std::vector<int> partTypes(partStarts.size(), SHPP_RING);
  SHPObject* object =
      SHPCreateObject(shapeType_, -1, static_cast<int>(partStarts.size()),
                      partStarts.empty() ? nullptr : partStarts.data(),
                      partTypes.empty() ? nullptr : partTypes.data(),
                      static_cast<int>(vertices.size()), x.data(), y.data(), z.data(), nullptr);
  // Shape number -1 appends; the return value is the new record's index, or negative on failure.
  int record = SHPWriteObject(shp_, -1, object);
  // The object is freed before the check, so the throw below does not leak it.
  SHPDestroyObject(object);
  if (record < 0) throw std::runtime_error("cannot write shape");
  return AddRow(record);
}

int ShapefileBuilder::AddNull() {
  // A null shape may stand in a file of any shape type, so shapeType_ is not used here.
  SHPObject* object = SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr);
  int record = SHPWriteObject(shp_, -1, object);
  SHPDestroyObject(object);
  if (record < 0) throw std::runtime_error("cannot write shape");
  return AddRow(record);
}

void ShapefileBuilder::SetString(int row, int field, const std::string& value) {
  DBFWriteStringAttribute(dbf_, row, field, value.c_str());
}

void ShapefileBuilder::SetDouble(int row, int field, double value) {
  DBFWriteDoubleAttribute(dbf_, row, field, value);
}

void ShapefileBuilder::SetRaw(int row, int field, const std::string& text) {
  std::string copy = text;  // the library takes a pointer to non-const
  DBFWriteAttributeDirectly(dbf_, row, field, copy.data());
}

void ShapefileBuilder::SetInt(int row, int field, int value) {
  DBFWriteIntegerAttribute(dbf_, row, field, value);
}

}  // namespace dravik::test
