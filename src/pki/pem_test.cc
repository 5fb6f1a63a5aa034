/*
 * Runs firstPEMBlock over a table of texts, each paired with the content it should yield or with
 * null when no block should be found. A second test checks that the scan stays linear when the
 * text is full of blocks that never close. The table covers line-end styles, blanks, header lines,
 * empty bodies, and broken blocks that are passed over for a later one.
 */
#include "pki/pem.h"

#include <gtest/gtest.h>

namespace {

// "hello" in base64 is aGVsbG8=; "world" is d29ybGQ=.
struct Case {
  const char* name;
  std::string_view text;
  const char* content;  // null when no block is well-formed
};

// Each case that expects a later block's content shows that a failed block (wrong end label, no
// end line, bad base64) does not end the search.
const Case kCases[] = {
    {"bare block", "-----BEGIN X-----\naGVsbG8=\n-----END X-----\n", "hello"},
    {"no final line feed", "-----BEGIN X-----\naGVsbG8=\n-----END X-----", "hello"},
    {"CRLF and CR line ends", "-----BEGIN X-----\r\naGVs\rbG8=\r\n-----END X-----\r\n", "hello"},
    {"text before and a second block after",
     "junk\n-----BEGIN A-----\naGVsbG8=\n-----END A-----\n-----BEGIN B-----\nd29ybGQ=\n"
     "-----END B-----\n",
     "hello"},
    {"body on several lines with blanks", "-----BEGIN X-----\naGVs \n\n\tbG8=\n-----END X-----\n",
     "hello"},
    {"trailing blanks on boundary lines", "-----BEGIN X----- \t\naGVsbG8=\n-----END X-----  \n",
     "hello"},
    {"header lines",
     "-----BEGIN X-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,00\n\n"
     "aGVsbG8=\n-----END X-----\n",
     "hello"},
    {"empty body", "-----BEGIN X-----\n-----END X-----\n", ""},
    {"label mismatch skipped for a later block",
     "-----BEGIN A-----\naGVsbG8=\n-----END B-----\n-----BEGIN C-----\nd29ybGQ=\n-----END C-----\n",
     "world"},
    {"unterminated block skipped for a nested one",
     "-----BEGIN A-----\naGVsbG8=\n-----BEGIN B-----\nd29ybGQ=\n-----END B-----\n", "world"},
    {"bad base64 body skipped",
     "-----BEGIN A-----\naGVsbG8\n-----END A-----\n"
     "-----BEGIN B-----\nd29ybGQ=\n-----END B-----\n",
     "world"},
    {"empty text", "", nullptr},
    {"base64 only", "aGVsbG8=", nullptr},
    {"no end line", "-----BEGIN X-----\naGVsbG8=\n", nullptr},
    {"begin line not at the start of a line", " -----BEGIN X-----\naGVsbG8=\n-----END X-----\n",
     nullptr},
    {"begin and end on one line", "-----BEGIN X-----aGVsbG8=-----END X-----", nullptr},
    {"header after the body", "-----BEGIN X-----\naGVsbG8=\nName: value\n-----END X-----\n",
     nullptr},
    {"unpadded body", "-----BEGIN X-----\naGVsbG8\n-----END X-----\n", nullptr},
};

TEST(FirstPEMBlock, FindsTheFirstWellFormedBlock) {
  for (const Case& c : kCases) {
    std::optional<std::string> content = firstPEMBlock(c.text);
    // Null means the call must return nothing at all, not an empty string; the empty body case
    // shows that the two differ.
    if (c.content == nullptr) {
      EXPECT_FALSE(content.has_value()) << c.name;
    } else {
      // ASSERT ends the whole test if nothing came back, so the dereference below never reads an
      // empty optional.
      ASSERT_TRUE(content.has_value()) << c.name;
      EXPECT_EQ(*content, c.content) << c.name;
    }
  }
}

// Many begin lines that never close, each with a long body: a search that rescans the rest of
// the text from every begin line would take minutes here.
TEST(FirstPEMBlock, StaysLinearOnManyUnclosedBlocks) {
  std::string text;
  // Each pass adds 20 + 11 + 201 = 232 bytes, so the text reaches about 4.6 million bytes before
  // the final block.
  for (int i = 0; i < 20000; ++i)
    text += "-----BEGIN A:B-----\nKey: value\n" + std::string(200, 'A') + "\n";
  // The only well-formed block is the last, so getting its content shows the scan went through the
  // whole text.
  text += "-----BEGIN Z-----\naGVsbG8=\n-----END Z-----\n";
  std::optional<std::string> content = firstPEMBlock(text);
  ASSERT_TRUE(content.has_value());
  EXPECT_EQ(*content, "hello");
}

}  // namespace
