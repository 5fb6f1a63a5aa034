// PEM blocks: arbitrary text must never crash the reader, and any content written as a block,
// whatever text stands around it, must come back unchanged.
//
// Input: one byte choosing how the block is laid out, then the content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "pki/base64.h"
#include "pki/pem.h"

namespace {

// `content` as a PEM block whose layout `style` chooses: line ends, body width, blanks at the
// ends of lines, a header line, and a line of text before the block.
std::string block(std::string_view content, uint8_t style) {
  static constexpr std::string_view kEnds[] = {"\n", "\r\n", "\r", "\n"};
  std::string_view end = kEnds[style & 3];
  size_t width = (style & 4) ? 64 : 76;
  std::string_view pad = (style & 8) ? " \t" : "";
  std::string text = (style & 16) ? "text before the block" + std::string(end) : "";
  text += "-----BEGIN SOME LABEL-----" + std::string(pad) + std::string(end);
  if (style & 32) text += "Proc-Type: 4,ENCRYPTED" + std::string(end) + std::string(end);
  std::string body = encodeBase64(content);
  for (size_t at = 0; at < body.size(); at += width) {
    text += body.substr(at, width) + std::string(pad) + std::string(end);
  }
  text += "-----END SOME LABEL-----" + std::string(end);
  if (style & 64) text += "-----BEGIN OTHER-----" + std::string(end);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  firstPEMBlock(input);

  if (size == 0) return 0;
  std::optional<std::string> content = firstPEMBlock(block(input.substr(1), data[0]));
  if (!content || *content != input.substr(1)) std::abort();
  return 0;
}
