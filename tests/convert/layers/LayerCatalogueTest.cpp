#include "convert/layers/LayerCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace dravik {
namespace {

// The catalogue's names once every record is in.
std::vector<std::string> NamesOf(LayerCatalogue& catalogue) {
  catalogue.Finish();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < catalogue.Count(); ++i) names.emplace_back(catalogue.Name(i));
  return names;
}

// A layer whose text outlives it.
RecordLayer Named(std::string_view text) {
  return {RecordLayer::Kind::kName, text};
}

TEST(LayerCatalogue, NamesEachLayerOnceInTheOrderTheyFirstCome) {
  for (const bool numeric : {false, true}) {
    LayerCatalogue catalogue(CodePage932Encoding(), numeric);
    int madeNames = 0;
    std::string made;
    // More values than the first table of slots holds, each many times over,
    // as a numeric field of width 9 holds them.
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 5000; ++i) {
        const std::string digits = std::to_string((i * 7) % 2500);
        const std::string field = std::string(9 - digits.size(), ' ') + digits;
        catalogue.AddFieldBytes(field, [&] {
          ++madeNames;
          made = digits;
          return RecordLayer{RecordLayer::Kind::kPlainName, made};
        });
      }
    }
    // A whole number's name is its digits, made without a call.
    EXPECT_EQ(madeNames, numeric ? 0 : 2500);
    const std::vector<std::string> names = NamesOf(catalogue);
    ASSERT_EQ(names.size(), 2500u);
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(names[i], std::to_string((i * 7) % 2500)) << numeric;
    }
  }
}

TEST(LayerCatalogue, NamesThatCleanAlikeAreOneLayerAndNumberedLayersNone) {
  LayerCatalogue catalogue(CodePage932Encoding(), true);
  catalogue.AddFieldBytes("a/b ", [] { return Named("a/b"); });
  catalogue.AddLayer({RecordLayer::Kind::kRecordNumber, {}});
  catalogue.AddLayer(Named("a_b"));
  catalogue.AddFieldBytes(" a_b", [] { return Named("  a_b "); });
  catalogue.AddFieldBytes("      12", [] { return Named("unused"); });
  catalogue.AddFieldBytes("     012", [] {
    return RecordLayer{RecordLayer::Kind::kPlainName, "12"};
  });
  catalogue.AddLayer(Named(""));
  catalogue.AddLayer(Named("\x93\x8c\x8b\x9e"));  // 東京 in code page 932
  EXPECT_EQ(NamesOf(catalogue), (std::vector<std::string>{"a_b", "12", "0", "\x93\x8c\x8b\x9e"}));
  // What the layer table asks before it writes: whole numbers and made names.
  for (const std::string_view name : {"a_b", "12", "0", "\x93\x8c\x8b\x9e"}) {
    EXPECT_EQ(catalogue.Find(name, 932), name) << name;
  }
  for (const std::string_view name : {"a/b", "012", "1", "120", ""}) {
    EXPECT_FALSE(catalogue.Find(name, 932).has_value()) << name;
  }
}

// AutoCAD takes names that differ in letter case alone for one layer: it is
// declared once, in the spelling that came first, which the others' records
// take too. Only ASCII letters of single-byte characters fold: the second
// bytes of ア (83 41) and ャ (83 61) are no letters.
TEST(LayerCatalogue, NamesThatDifferInLetterCaseAloneAreOneLayer) {
  LayerCatalogue catalogue(CodePage932Encoding(), false);
  for (const std::string_view name : {"lvl_ma_kovec", "lvl_Ma_kovec", "lvl_\x83\x41",
                                      "LVL_MA_KOVEC", "lvl_\x83\x61", "lvl_x", "lvl_ma_kovec"}) {
    catalogue.AddLayer(Named(name));
  }
  EXPECT_EQ(NamesOf(catalogue),
            (std::vector<std::string>{"lvl_ma_kovec", "lvl_\x83\x41", "lvl_\x83\x61", "lvl_x"}));
  const std::shared_ptr<const DxfLayerSpellings> spellings = catalogue.Spellings();
  ASSERT_TRUE(spellings);
  EXPECT_EQ(spellings->Declared("lvl_Ma_kovec"), "lvl_ma_kovec");
  EXPECT_EQ(spellings->Declared("LVL_MA_KOVEC"), "lvl_ma_kovec");
  EXPECT_EQ(spellings->Declared("lvl_x"), "lvl_x");
  EXPECT_EQ(catalogue.Find("LVL_X", 932), "lvl_x");
  EXPECT_FALSE(catalogue.Find("lvl_\x83\x61\x83\x41", 932).has_value());
  // Without such names there are no spellings to take.
  LayerCatalogue plain(CodePage932Encoding(), false);
  plain.AddLayer(Named("a"));
  plain.AddLayer(Named("b"));
  NamesOf(plain);
  EXPECT_FALSE(plain.Spellings());
}

// A record's layer field as a numeric table of width 9 or a text table holds it.
std::string Field(std::string_view value) {
  return std::string(9 - value.size(), ' ').append(value);
}

TEST(LayerCatalogue, ColumnsGiveTheNamesOfTheirRecordsOneByOne) {
  // Whole numbers, values that clean alike across the halves, and numbers
  // that come by the slower way ("012" names "12").
  const std::vector<std::string_view> values = {"5",   "12", "a/b", "7", "012", "5",
                                                "a_b", "7",  "12",  "x", "99",  "a/b"};
  for (const bool numeric : {false, true}) {
    std::string made;
    auto layerOf = [&](std::string_view field) {
      const std::size_t first = field.find_first_not_of(' ');
      made = std::string(field.substr(first));
      if (made == "012") made = "12";
      return RecordLayer{RecordLayer::Kind::kName, made};
    };
    LayerCatalogue whole(CodePage932Encoding(), numeric);
    for (std::string_view v : values) {
      const std::string field = Field(v);
      whole.AddFieldBytes(field, [&] { return layerOf(field); });
    }
    const std::vector<std::string> expected = NamesOf(whole);
    for (std::size_t split = 0; split <= values.size(); ++split) {
      LayerCatalogue columns(CodePage932Encoding(), numeric);
      std::string fields;
      for (std::size_t i = 0; i < values.size(); ++i) fields += Field(values[i]);
      columns.AddColumn(fields.data(), 9, 9, static_cast<std::int32_t>(split), layerOf);
      columns.AddColumn(fields.data() + 9 * split, 9, 9,
                        static_cast<std::int32_t>(values.size() - split), layerOf);
      EXPECT_EQ(NamesOf(columns), expected) << numeric << " split at " << split;
    }
  }
}

}  // namespace
}  // namespace dravik
