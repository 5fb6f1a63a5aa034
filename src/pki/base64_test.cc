#include "pki/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

TEST(DecodeBase64, DecodesPaddedText) {
  struct Case {
    std::string_view text;
    std::string_view bytes;
  };
  for (const Case& c : {Case{"", ""}, Case{"Zg==", "f"}, Case{"Zm8=", "fo"}, Case{"Zm9v", "foo"},
                        Case{"Zm9vYmFy", "foobar"}, Case{"+/+/", "\xfb\xff\xbf"},
                        Case{"AA==", std::string_view("\0", 1)}}) {
    std::optional<std::string> decoded = decodeBase64(c.text);
    ASSERT_TRUE(decoded.has_value()) << c.text;
    EXPECT_EQ(*decoded, c.bytes) << c.text;
  }
}

TEST(DecodeBase64, RefusesAnythingButStrictStandardBase64) {
  for (std::string_view text : {
           "Zg",        // padding missing
           "Zg=",       // padding short
           "Zm9vY",     // not a multiple of four
           "Zg==Zg==",  // padding inside
           "Z===",      // too much padding
           "=Zm9",      // padding first
           "Zm=v",      // padding between characters
           "Zm9v\n",    // white space at the end
           " Zm9v",     // white space at the start
           "Zm 9v",     // white space inside
           "Zm9v-_8=",  // URL-safe alphabet
           "Zm9v\xff\xff\xff\xff",
           "Zh==",  // unused bits set in "xx=="
           "Zm9=",  // unused bits set in "xxx="
       }) {
    EXPECT_FALSE(decodeBase64(text).has_value()) << text;
  }
}

TEST(EncodeBase64, StandardAlphabetWithPadding) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xfb\xff\xbf\x00", 4), "+/+/AA=="},
      {"p\xc3\xa4ss w\xc3\xb6rd", "cMOkc3Mgd8O2cmQ="},
  };
  for (const auto& [input, encoded] : cases) {
    EXPECT_EQ(encodeBase64(input), encoded) << testing::PrintToString(input);
    EXPECT_EQ(decodeBase64(encoded), input) << encoded;
  }
}
