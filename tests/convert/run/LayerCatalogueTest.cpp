/*
 * Feeds layers to a LayerCatalogue through Add and checks that DrawingNames gives each cleaned
 * name once, ordered by first arrival, in code page 932 bytes.
 */
#include "convert/run/LayerCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravik {
namespace {

RecordLayer Named(const std::string& text) {
  return {RecordLayer::Kind::kName, text};
}

TEST(LayerCatalogue, NamesEachLayerOnceInTheOrderTheyFirstCome) {
  LayerCatalogue catalogue;
  // More names than the first table of slots holds, each many times over.
  for (int round = 0; round < 3; ++round) {
    // Each round passes over the 2500 names twice, so every name is added six times, and lvl_0 to
    // lvl_2499 first arrive in numeric order.
    for (int i = 0; i < 5000; ++i) catalogue.Add(Named("lvl_" + std::to_string(i % 2500)));
  }
  const std::vector<std::string> names = catalogue.DrawingNames(CodePage932Encoding());
  ASSERT_EQ(names.size(), 2500u);
  for (int i = 0; i < 2500; ++i)
    EXPECT_EQ(names[static_cast<std::size_t>(i)], "lvl_" + std::to_string(i));
}

TEST(LayerCatalogue, NamesThatCleanAlikeComeOnceAndNumberedLayersNotAtAll) {
  LayerCatalogue catalogue;
  catalogue.Add(Named("a/b"));
  catalogue.Add({RecordLayer::Kind::kRecordNumber, {}});
  catalogue.Add(Named("a_b"));
  catalogue.Add(Named("  a_b "));
  catalogue.Add({RecordLayer::Kind::kPlainName, "12"});
  catalogue.Add(Named(""));
  catalogue.Add(Named("\x93\x8c\x8b\x9e"));  // 東京 in code page 932
  // A slash becomes an underscore and outer blanks go, so three names fold into a_b; the empty
  // name gives 0.
  EXPECT_EQ(catalogue.DrawingNames(CodePage932Encoding()),
            (std::vector<std::string>{"a_b", "12", "0", "\x93\x8c\x8b\x9e"}));
}

}  // namespace
}  // namespace dravik
