#include "ips.h"

#include <algorithm>
#include <cstring>

#include "hex.h"

namespace zelvano::patch {

namespace {

constexpr std::uint32_t kEofOffset = 0x454F46;  // reads as "EOF"
constexpr std::size_t kMaxRecord = 0xFFFF;
constexpr std::size_t kRecordHeader = 5;  // offset and length
constexpr std::size_t kRunRecord = 8;     // offset, zero length, count and the byte

void PutBig(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads the patch front to back; every read checks that the bytes are there.
class Reader {
public:
  explicit Reader(ByteView data) : data_(data) {}
  std::size_t left() const { return data_.size() - at_; }
  std::uint32_t Big(int bytes) {
    Need(static_cast<std::size_t>(bytes));
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | data_[at_++];
    return value;
  }
  ByteView Take(std::size_t size) {
    Need(size);
    const ByteView taken = data_.subspan(at_, size);
    at_ += size;
    return taken;
  }
  bool StartsWith(std::string_view text) const {
    return left() >= text.size() && std::equal(text.begin(), text.end(), data_.begin() + static_cast<long>(at_));
  }

private:
  void Need(std::size_t size) const {
    if (left() < size) throw PatchError("the IPS patch is cut short");
  }
  ByteView data_;
  std::size_t at_ = 0;
};

// One record as read: plain bytes, or (when `bytes` is empty) `count` copies of `value`.
struct Record {
  std::uint32_t offset;
  ByteView bytes;
  std::uint32_t count;
  std::uint8_t value;
  std::uint64_t end() const { return std::uint64_t{offset} + (bytes.empty() ? count : bytes.size()); }
};

// Calls `visit` for each record in order, checking the whole patch; returns the cut after EOF.
template <typename Visit>
std::optional<std::uint32_t> ReadRecords(ByteView data, Visit&& visit) {
  if (!IsIps(data)) throw PatchError("not an IPS patch");
  Reader reader(data.subspan(5));
  while (true) {
    // "EOF" ends the records: no record may start at the offset that reads so.
    if (reader.StartsWith("EOF")) {
      reader.Take(3);
      std::optional<std::uint32_t> cut;
      if (reader.left() == 3) cut = reader.Big(3);
      if (reader.left() != 0)
        throw PatchError("the IPS patch has " + std::to_string(reader.left()) + " stray bytes after EOF");
      return cut;
    }
    if (reader.left() < 5) throw PatchError("the IPS patch is cut short: it has no EOF");
    Record record{reader.Big(3), {}, 0, 0};
    const std::uint32_t length = reader.Big(2);
    if (length > 0) {
      record.bytes = reader.Take(length);
    } else {
      record.count = reader.Big(2);
      record.value = reader.Take(1)[0];
      if (record.count == 0) throw PatchError("the IPS patch has an empty run at " + Hex(record.offset));
    }
    visit(record);
  }
}

// Writes patch records for the target's bytes [from, to).
class RecordWriter {
public:
  RecordWriter(Bytes& out, ByteView target) : out_(out), target_(target) {}

  void Plain(std::size_t from, std::size_t to) {
    while (from < to) {
      // No record may start at the offset that reads "EOF": such a record begins one byte
      // earlier, carrying that byte's target value.
      if (from == kEofOffset) --from;
      const std::size_t end = std::min(to, from + kMaxRecord);
      PutBig(out_, static_cast<std::uint32_t>(from), 3);
      PutBig(out_, static_cast<std::uint32_t>(end - from), 2);
      out_.insert(out_.end(), target_.begin() + static_cast<long>(from), target_.begin() + static_cast<long>(end));
      from = end;
    }
  }

  void Run(std::size_t from, std::size_t to) {
    const std::uint8_t value = target_[from];
    while (from < to) {
      if (from == kEofOffset) {
        if (target_[from - 1] == value) {
          --from;  // the byte before holds the same value: the run starts there
        } else {
          Plain(from, from + 1);
          ++from;
          continue;
        }
      }
      const std::size_t end = std::min(to, from + kMaxRecord);
      PutBig(out_, static_cast<std::uint32_t>(from), 3);
      PutBig(out_, 0, 2);
      PutBig(out_, static_cast<std::uint32_t>(end - from), 2);
      out_.push_back(value);
      from = end;
    }
  }

  // The bytes [from, to), which start and end with a difference: plain records, with a run of one
  // byte split out as its own record where the run record (and the plain record resumed after it)
  // cost less than the run's bytes.
  void Stretch(std::size_t from, std::size_t to) {
    std::size_t plainFrom = from;
    std::size_t at = from;
    while (at < to) {
      const std::uint8_t value = target_[at];
      std::size_t runEnd = at + 1;
      while (runEnd < to && target_[runEnd] == value) ++runEnd;
      const bool first = at == plainFrom;
      const bool last = runEnd == to;
      const std::size_t cost = first && last ? kRunRecord - kRecordHeader
                               : first || last ? kRunRecord
                                               : kRunRecord + kRecordHeader;
      if (runEnd - at > cost) {
        Plain(plainFrom, at);
        Run(at, runEnd);
        plainFrom = runEnd;
      }
      at = runEnd;
    }
    Plain(plainFrom, to);
  }

private:
  Bytes& out_;
  ByteView target_;
};

}  // namespace

bool IsIps(ByteView patch) {
  return patch.size() >= 5 && std::equal(patch.begin(), patch.begin() + 5, "PATCH");
}

Patched ApplyIps(ByteView source, ByteView patch) {
  // First every record is checked and the result's size found, so nothing is allocated for a
  // patch that is refused, and never more than the result.
  std::uint64_t grown = source.size();
  const std::optional<std::uint32_t> cut =
      ReadRecords(patch, [&](const Record& record) { grown = std::max(grown, record.end()); });
  const std::uint64_t size = cut && *cut < grown ? *cut : grown;
  if (size > kMaxTarget)
    throw PatchError("the patch makes a file of " + std::to_string(size) + " bytes, more than 1 GiB");

  // The bytes past a cut are cut anyway, so each record is written only up to it.
  Bytes target(static_cast<std::size_t>(size), 0);
  std::copy_n(source.begin(), std::min<std::size_t>(source.size(), target.size()), target.begin());
  ReadRecords(patch, [&](const Record& record) {
    if (record.offset >= size) return;
    const auto end = static_cast<std::size_t>(std::min(record.end(), size));
    const auto at = target.begin() + record.offset;
    if (record.bytes.empty())
      std::fill(at, target.begin() + static_cast<long>(end), record.value);
    else
      std::copy_n(record.bytes.begin(), end - record.offset, at);
  });
  return {std::move(target), cut};
}

Bytes WriteIps(const std::vector<IpsRecord>& records) {
  Bytes out{'P', 'A', 'T', 'C', 'H'};
  for (const IpsRecord& record : records) {
    PutBig(out, record.offset, 3);
    PutBig(out, static_cast<std::uint32_t>(record.bytes.size()), 2);
    out.insert(out.end(), record.bytes.begin(), record.bytes.end());
  }
  out.insert(out.end(), {'E', 'O', 'F'});
  return out;
}

Bytes MakeIps(ByteView source, ByteView target) {
  // Bytes past the source's end always differ; a shorter target is cut with the length after EOF.
  const std::size_t common = std::min(source.size(), target.size());
  const auto nextDifference = [&](std::size_t i) {
    // Eight bytes at a time through the long unchanged stretches.
    while (i + 8 <= common && std::memcmp(source.data() + i, target.data() + i, 8) == 0) i += 8;
    while (i < common && source[i] == target[i]) ++i;
    return i;
  };
  const auto nextSame = [&](std::size_t i) {
    while (i < common && source[i] != target[i]) ++i;
    return i < common ? i : target.size();
  };
  Bytes out{'P', 'A', 'T', 'C', 'H'};
  RecordWriter writer(out, target);
  std::size_t i = nextDifference(0);
  while (i < target.size()) {
    // A gap of unchanged bytes shorter than a record's header costs less inside the record.
    std::size_t end = nextSame(i);
    std::size_t next = end < target.size() ? nextDifference(end) : end;
    while (next < target.size() && next - end < kRecordHeader) {
      end = nextSame(next);
      next = end < target.size() ? nextDifference(end) : end;
    }
    if (end > kIpsReach) {
      std::size_t first = std::max<std::size_t>(i, kIpsReach);
      while (first < common && source[first] == target[first]) ++first;
      throw PatchError("a difference at " + Hex(first) + " lies beyond IPS's 16 MiB reach; BPS has no such limit");
    }
    writer.Stretch(i, end);
    i = next;
  }
  out.insert(out.end(), {'E', 'O', 'F'});
  if (target.size() < source.size()) {
    if (target.size() >= kIpsReach) throw PatchError("a cut at " + Hex(target.size()) + " lies beyond IPS's 16 MiB reach");
    PutBig(out, static_cast<std::uint32_t>(target.size()), 3);
  }
  return out;
}

}  // namespace zelvano::patch
