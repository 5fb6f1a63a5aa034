#include "document/record_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/config_data.h"

namespace {

std::vector<Toleration> contents(const RecordList<Toleration>& list) {
  std::vector<Toleration> all;
  for (const Toleration& t : list) all.push_back(t);
  return all;
}

void expectSame(const std::vector<Toleration>& expected, const RecordList<Toleration>& list) {
  ASSERT_EQ(list.size(), expected.size());
  std::vector<Toleration> got = contents(list);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(got[i].Key, expected[i].Key) << i;
    EXPECT_EQ(got[i].Operator, expected[i].Operator) << i;
    EXPECT_EQ(got[i].Value, expected[i].Value) << i;
    EXPECT_EQ(got[i].Effect, expected[i].Effect) << i;
  }
}

TEST(RecordListTest, GivesBackEveryFieldOfEveryEntryInOrder) {
  // Lengths either side of each change in the length encoding and of the buffer sizes, empty
  // fields, and bytes a C string would stop at.
  std::vector<Toleration> records = {
      {"", "", "", ""},
      {"a", std::string(127, 'b'), std::string(128, 'c'), std::string(16383, 'd')},
      {std::string(16384, 'e'), std::string("n\0l", 3), "\xff\xfe", "x"},
      {std::string(64 * 1024, 'f'), "", std::string(70 * 1024, 'g'), "y"},
      {"after", "the", "large", "ones"},
  };
  RecordList<Toleration> list;
  for (const Toleration& t : records) list.push_back(t);
  expectSame(records, list);
  EXPECT_EQ(list[2].Operator, std::string("n\0l", 3));
  EXPECT_EQ(list[4].Effect, "ones");
}

TEST(RecordListTest, EmptyAndInitialisedLists) {
  RecordList<NamespaceLabel> none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.begin(), none.end());
  EXPECT_EQ(none.capacityBytes(), 0u);

  RecordList<NamespaceLabel> two = {{"team", "blue"}, {"tier", "gold"}};
  EXPECT_FALSE(two.empty());
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].Key, "team");
  EXPECT_EQ(two[1].Value, "gold");
}

TEST(RecordListTest, CostsLittleMoreThanTheAnswersItHolds) {
  // A million one-character labels: the shape of input that once cost 64 bytes an entry.
  RecordList<NamespaceLabel> tiny;
  for (int i = 0; i < 1000000; ++i) tiny.push_back({"k", "v"});
  size_t payload = 1000000 * 2;  // one byte of text per field
  EXPECT_LE(tiny.capacityBytes(), 2 * payload + 64 * 1024);
  size_t count = 0;
  for (const NamespaceLabel& label : tiny) {
    if (label.Key != "k" || label.Value != "v") ADD_FAILURE() << "entry " << count;
    ++count;
  }
  EXPECT_EQ(count, 1000000u);

  // Entries just over a quarter of a buffer: each large one gets a buffer of its own size.
  RecordList<NamespaceLabel> large;
  std::string quarter(16 * 1024 + 1, 'q');
  for (int i = 0; i < 100; ++i) large.push_back({quarter, "v"});
  EXPECT_LE(large.capacityBytes(), 100 * (quarter.size() + 8) * 5 / 4);
}

}  // namespace
