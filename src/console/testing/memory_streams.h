// In-memory byte sources and sinks, for the tests and fuzz targets that drive the dialogue
// without a process's descriptors.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.h"

/// Serves the bytes of a string, then the end of input. `chunk` limits how many bytes one read
/// returns, so tests can mimic a terminal that delivers a line at a time.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes, size_t chunk = 4096)
      : bytes_(std::move(bytes)), chunk_(chunk) {}
  size_t read(char* buffer, size_t size) override {
    size_t n = std::min({size, chunk_, bytes_.size() - pos_});
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  /// How many bytes have been handed out so far.
  size_t consumed() const { return pos_; }

 private:
  std::string bytes_;
  size_t chunk_;
  size_t pos_ = 0;
};

/// Collects everything written to it in `text`.
class StringSink : public ByteSink {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

/// Collects both streams of a console in one transcript too, so tests can check the order
/// of prompts and spacing lines.
class TranscriptSink : public ByteSink {
 public:
  TranscriptSink(std::string* transcript) : transcript_(transcript) {}
  void write(std::string_view bytes) override {
    text.append(bytes);
    transcript_->append(bytes);
  }
  std::string text;

 private:
  std::string* transcript_;
};
