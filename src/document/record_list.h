// A list of small records of strings, packed into a few large buffers.
//
// An interview may be answered with millions of one-character labels. Held as a vector of
// structs of std::string, each entry costs some 64 bytes however short its strings are, so
// 8 MB of answers grew to well over 100 MB. Packed here, an entry costs its bytes and one length
// byte per short field, and the buffers are filled before another is taken, so the list never
// holds much more than the answers it was given.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

/// The string fields of `Record`, in order, as `static constexpr std::array fields` of
/// pointers to members. Specialised next to each record type that a RecordList holds.
template <typename Record>
struct RecordFields;

/// An append-only list of `Record`s whose fields are all strings (see RecordFields). Entries are
/// handed out by value, decoded on the way; iteration is in the order they were added.
template <typename Record>
class RecordList {
 public:
  RecordList() = default;
  /// The list of `records`, in order.
  RecordList(std::initializer_list<Record> records) {
    for (const Record& record : records) push_back(record);
  }

  /// Appends a copy of `record`.
  void push_back(const Record& record) {
    size_t bytes = 0;
    for (auto field : RecordFields<Record>::fields) {
      size_t length = (record.*field).size();
      bytes += lengthBytes(length) + length;
    }
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < bytes) {
      chunks_.emplace_back();
      // A large entry takes a buffer of its own size, so no buffer is left mostly empty.
      chunks_.back().reserve(bytes > kChunk / 4 ? bytes : kChunk);
    }
    std::string& chunk = chunks_.back();
    for (auto field : RecordFields<Record>::fields) {
      const std::string& value = record.*field;
      for (size_t length = value.size();; length >>= 7) {
        if (length < 0x80) {
          chunk.push_back(static_cast<char>(length));
          break;
        }
        chunk.push_back(static_cast<char>(0x80 | (length & 0x7F)));
      }
      chunk.append(value);
    }
    ++size_;
  }

  /// The number of entries.
  size_t size() const { return size_; }
  /// True when there are no entries.
  bool empty() const { return size_ == 0; }
  /// Bytes held by the list's buffers, used or not: what the list costs in memory.
  size_t capacityBytes() const {
    size_t total = 0;
    for (const std::string& chunk : chunks_) total += chunk.capacity();
    return total;
  }

  /// Walks the entries, decoding each into a record of its own.
  class const_iterator {
   public:
    /// The entry under the iterator; valid until the iterator moves.
    const Record& operator*() const { return current_; }
    /// The entry under the iterator; valid until the iterator moves.
    const Record* operator->() const { return &current_; }
    /// Moves to the next entry.
    const_iterator& operator++() {
      offset_ = next_;
      decode();
      return *this;
    }
    /// True when both stand at the same entry of the same list.
    bool operator==(const const_iterator& other) const {
      return chunk_ == other.chunk_ && offset_ == other.offset_;
    }

   private:
    friend class RecordList;
    const_iterator(const std::vector<std::string>* chunks, size_t chunk)
        : chunks_(chunks), chunk_(chunk) {
      decode();
    }

    void decode() {
      if (chunk_ < chunks_->size() && offset_ == (*chunks_)[chunk_].size()) {
        ++chunk_;
        offset_ = 0;
      }
      if (chunk_ == chunks_->size()) return;
      std::string_view bytes = (*chunks_)[chunk_];
      size_t at = offset_;
      for (auto field : RecordFields<Record>::fields) {
        size_t length = 0;
        for (int shift = 0;; shift += 7) {
          unsigned char byte = static_cast<unsigned char>(bytes[at++]);
          length |= static_cast<size_t>(byte & 0x7F) << shift;
          if (byte < 0x80) break;
        }
        current_.*field = bytes.substr(at, length);
        at += length;
      }
      next_ = at;
    }

    const std::vector<std::string>* chunks_;
    size_t chunk_;
    size_t offset_ = 0;
    size_t next_ = 0;
    Record current_;
  };

  /// The first entry.
  const_iterator begin() const { return const_iterator(&chunks_, 0); }
  /// Past the last entry.
  const_iterator end() const { return const_iterator(&chunks_, chunks_.size()); }

  /// A copy of entry `index` (< size()). Walks the list from the start: for tests and short lists.
  Record operator[](size_t index) const {
    const_iterator it = begin();
    for (; index > 0; --index) ++it;
    return *it;
  }

 private:
  // Large enough that a long list takes few buffers, small enough that a short one wastes little.
  static constexpr size_t kChunk = 64 * 1024;

  static size_t lengthBytes(size_t length) {
    size_t bytes = 1;
    for (; length >= 0x80; length >>= 7) ++bytes;
    return bytes;
  }

  std::vector<std::string> chunks_;
  size_t size_ = 0;
};
