#include "patch/ips.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/hex.h"

namespace zelvano::patch {

namespace {

constexpr std::uint32_t kEofOffset = 0x454F46;  // reads as "EOF"
constexpr std::size_t kMaxRecord = 0xFFFF;
constexpr std::size_t kRecordHeader = 5;  // offset and length
constexpr std::size_t kRunRecord = 8;     // offset, zero length, count and the byte

void PutBig(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The first bytes of a patch, read as far as they go, have run out: what follows is for the
// whole patch to say.
struct HeadEnds {};

// Reads the patch front to back; every read checks that the bytes are there. Given only the
// patch's first bytes and its whole size, a read past the first bytes throws HeadEnds, and one
// past the whole patch fails as it would on the whole patch.
class Reader {
public:
  explicit Reader(ByteView data) : Reader(data, data.size()) {}
  Reader(ByteView data, std::uint64_t size) : data_(data), size_(size) {}
  std::uint64_t left() const { return size_ - at_; }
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
  // The next `size` bytes when they are all at hand, else null.
  const std::uint8_t* Peek(std::size_t size) const { return data_.size() - at_ >= size ? data_.data() + at_ : nullptr; }
  void Skip(std::size_t size) { at_ += size; }
  bool StartsWith(std::string_view text) {
    if (left() < text.size()) return false;
    Need(text.size());
    return std::equal(text.begin(), text.end(), data_.begin() + static_cast<long>(at_));
  }

private:
  void Need(std::size_t size) const {
    if (left() < size) throw PatchError("the IPS patch is cut short");
    if (data_.size() - at_ < size) throw HeadEnds{};
  }
  ByteView data_;
  std::uint64_t size_;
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
// `reader` holds the records, after the signature.
template <typename Visit>
std::optional<std::uint32_t> ReadRecords(Reader& reader, Visit&& visit) {
  while (true) {
    // A record's header and a run's count and byte, when all eight are at hand and they do not
    // start with "EOF", are read at once: a patch is read several times over, record by record.
    if (const std::uint8_t* head = reader.Peek(8); head && !(head[0] == 'E' && head[1] == 'O' && head[2] == 'F')) {
      Record record{static_cast<std::uint32_t>(head[0] << 16 | head[1] << 8 | head[2]), {}, 0, 0};
      if (const std::uint32_t length = static_cast<std::uint32_t>(head[3] << 8 | head[4]); length > 0) {
        reader.Skip(5);
        record.bytes = reader.Take(length);
      } else {
        record.count = static_cast<std::uint32_t>(head[5] << 8 | head[6]);
        record.value = head[7];
        reader.Skip(8);
        if (record.count == 0) throw PatchError("the IPS patch has an empty run at " + Hex(record.offset));
      }
      visit(record);
      continue;
    }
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

template <typename Visit>
std::optional<std::uint32_t> ReadRecords(ByteView data, Visit&& visit) {
  if (!IsIps(data)) throw PatchError("not an IPS patch");
  Reader reader(data.subspan(5));
  return ReadRecords(reader, visit);
}

// True when none of the eight bytes at `target` equals the byte at `source` in the same place, nor
// the byte before it in the target (which must exist).
bool AllLone(const std::uint8_t* source, const std::uint8_t* target) {
  std::uint64_t now, was, before;
  std::memcpy(&now, target, 8);
  std::memcpy(&was, source, 8);
  std::memcpy(&before, target - 1, 8);
  const auto hasZeroByte = [](std::uint64_t v) { return ((v - 0x0101010101010101u) & ~v & 0x8080808080808080u) != 0; };
  return !hasZeroByte(now ^ was) && !hasZeroByte(now ^ before);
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

private:
  Bytes& out_;
  ByteView target_;
};

}  // namespace

bool IsIps(ByteView patch) { return patch.size() >= 5 && std::equal(patch.begin(), patch.begin() + 5, "PATCH"); }

IpsReach ReadIpsReach(ByteView patch) {
  IpsReach reach;
  reach.cutTo = ReadRecords(patch, [&](const Record& record) { reach.spans.push_back({record.offset, record.end()}); });
  return reach;
}

void CheckIpsStart(ByteView head, std::uint64_t size) {
  if (!IsIps(head)) throw PatchError("not an IPS patch");
  Reader reader(head.subspan(5), size - 5);
  try {
    ReadRecords(reader, [](const Record&) {});
  } catch (const HeadEnds&) {
    // The rest is read with the whole patch.
  }
}

std::uint64_t IpsEnd(ByteView patch) {
  std::uint64_t end = 0;
  ReadRecords(patch, [&](const Record& record) { end = std::max(end, record.end()); });
  return end;
}

namespace {

// Where a record that says `offset` writes once moved by `shift`; refuses one moved before the
// file's start.
std::uint64_t Moved(std::uint64_t offset, std::int64_t shift) {
  if (shift < 0 && offset < static_cast<std::uint64_t>(-shift))
    throw PatchError("the patch writes at " + Hex(offset) + ", which moved " + std::to_string(-shift) +
                     " bytes earlier lies before the file's start");
  return offset + static_cast<std::uint64_t>(shift);
}

// The size of the file `patch`, moved by `shift`, makes of a `sourceSize`-byte file, and its cut,
// the whole patch checked.
struct IpsResultSize {
  std::uint64_t size;
  std::optional<std::uint32_t> cut;
};
IpsResultSize ResultSize(std::uint64_t sourceSize, ByteView patch, std::int64_t shift) {
  std::uint64_t grown = sourceSize;
  std::optional<std::uint32_t> cut = ReadRecords(patch, [&](const Record& record) {
    grown = std::max(grown, Moved(record.offset, shift) + (record.end() - record.offset));
  });
  if (cut) cut = static_cast<std::uint32_t>(Moved(*cut, shift));
  return {cut && *cut < grown ? *cut : grown, cut};
}

// Writes what `record`, moved to start at `from`, puts into `window`, the bytes from `first` on.
void WriteRecord(const Record& record, std::uint64_t from, std::uint64_t first, std::span<std::uint8_t> window) {
  const std::uint64_t to = from + (record.end() - record.offset);
  const std::uint64_t lo = std::max(from, first), hi = std::min(to, first + window.size());
  if (lo >= hi) return;
  const auto at = window.begin() + static_cast<long>(lo - first);
  if (record.bytes.empty())
    std::fill(at, at + static_cast<long>(hi - lo), record.value);
  else
    std::copy_n(record.bytes.begin() + static_cast<long>(lo - from), hi - lo, at);
}

// The records of `patch` applied over the bytes `start(size)` gives, once every record has been
// checked and the result's size found: nothing is allocated for a patch that is refused, and
// never more than the result.
template <class Start>
Patched ApplyRecords(std::size_t sourceSize, ByteView patch, std::int64_t shift, Start start) {
  const IpsResultSize result = ResultSize(sourceSize, patch, shift);
  if (result.size > kMaxTarget)
    throw PatchError("the patch makes a file of " + std::to_string(result.size) + " bytes, more than 1 GiB");

  // The bytes past a cut are cut anyway, so each record is written only up to it.
  Bytes target = start(result.size);
  target.resize(static_cast<std::size_t>(result.size), 0);
  ReadRecords(patch, [&](const Record& record) { WriteRecord(record, Moved(record.offset, shift), 0, target); });
  return {std::move(target), result.cut};
}

}  // namespace

Patched ApplyIps(ByteView source, ByteView patch, std::int64_t shift) {
  // The source's bytes first, zeros only past its end: no byte of a large file is written twice.
  return ApplyRecords(source.size(), patch, shift, [&](std::uint64_t size) {
    return Bytes(source.begin(), source.begin() + static_cast<long>(std::min<std::uint64_t>(source.size(), size)));
  });
}

Patched ApplyIps(Bytes&& source, ByteView patch, std::int64_t shift) {
  return ApplyRecords(source.size(), patch, shift, [&](std::uint64_t) { return std::move(source); });
}

IpsWindow ApplyIpsWindow(ByteView source, ByteView patch, std::int64_t shift, std::uint64_t first, std::uint64_t end) {
  // One pass: what the records write into the window does not depend on the result's size, which
  // only cuts the window at the end.
  IpsWindow window{Bytes(static_cast<std::size_t>(end - first), 0), source.size()};
  if (first < source.size())
    std::copy(source.begin() + static_cast<long>(first),
              source.begin() + static_cast<long>(std::min<std::uint64_t>(end, source.size())), window.bytes.begin());
  std::optional<std::uint32_t> cut = ReadRecords(patch, [&](const Record& record) {
    const std::uint64_t from = Moved(record.offset, shift);
    window.size = std::max(window.size, from + (record.end() - record.offset));
    WriteRecord(record, from, first, window.bytes);
  });
  if (cut) window.size = std::min<std::uint64_t>(window.size, Moved(*cut, shift));
  window.bytes.resize(static_cast<std::size_t>(first >= window.size ? 0 : std::min(end, window.size) - first));
  return window;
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

namespace {

// The cheapest patch, found byte by byte: for each byte, the least size of a patch of the bytes so
// far that ends with this byte left as it is (when unchanged), in a plain record, or in a run
// record; and, for each of the three, which of the three the byte before was in. The 65,535-byte
// limit of a record is left to the writer, which splits.
//
// Two kinds of stretch fix the way back through them, whatever follows: unchanged bytes where
// leaving them beats any record (left throughout, and left before), and changed bytes that repeat
// neither neighbour (in the plain record, and plain before). Only the bytes between two such
// stretches keep what each state came from, and they are traced back and written as soon as the
// next stretch starts, so the memory this takes is that of the longest stretch between, not the
// file's.
class CheapestRecords {
public:
  CheapestRecords(ByteView source, ByteView target, Bytes& out)
      : source_(source), target_(target), common_(std::min(source.size(), target.size())), writer_(out, target) {}

  void Write() {
    const std::size_t size = target_.size();
    for (std::size_t at = 0; at < size;) {
      const bool unchanged = at < common_ && source_[at] == target_[at];
      if (unchanged && plain_ >= left_ + kRecordHeader && run_ >= left_ + kRunRecord) {
        // Nothing can beat leaving the bytes as they are until the next difference.
        const std::size_t next = NextDifference(at);
        EndBetween(at, kLeft);
        fixed_ = {true, at, next};
        plain_ = run_ = kNever;
        at = betweenStart_ = next;
        continue;
      }
      if (plain_ <= run_ && plain_ <= left_ && !unchanged && Lone(at)) {
        // Changed bytes that repeat neither neighbour, with the plain record cheapest: each goes on
        // in the plain record, and a run record there would start from it.
        std::size_t end = at + 1;
        while (end + 8 <= common_ && AllLone(source_.data() + end, target_.data() + end)) end += 8;
        while (end < size && Lone(end)) ++end;
        EndBetween(at, kPlain);
        fixed_ = {false, at, end};
        plain_ += end - at;
        run_ = plain_ - 1 + kRunRecord;
        left_ = kNever;
        at = betweenStart_ = end;
        continue;
      }
      std::uint64_t least = left_;
      std::uint8_t leastIn = kLeft;
      if (plain_ < least) least = plain_, leastIn = kPlain;
      if (run_ < least) least = run_, leastIn = kRun;
      const std::uint64_t outside = std::min(left_, run_);
      const std::uint8_t outsideIn = left_ <= run_ ? kLeft : kRun;
      std::uint8_t plainFrom = kPlain;
      std::uint64_t newPlain = plain_ + 1;
      if (outside + kRecordHeader < plain_) newPlain = outside + kRecordHeader + 1, plainFrom = outsideIn;
      std::uint8_t runFrom = leastIn;
      std::uint64_t newRun = least + kRunRecord;
      if (at > 0 && target_[at] == target_[at - 1] && run_ <= newRun) newRun = run_, runFrom = kRunGoesOn;
      before_.push_back(static_cast<std::uint8_t>(leastIn | plainFrom << 2 | runFrom << 4));
      left_ = unchanged ? least : kNever;
      plain_ = newPlain;
      run_ = newRun;
      ++at;
    }
    EndBetween(size, left_ <= plain_ && left_ <= run_ ? kLeft : plain_ <= run_ ? kPlain : kRun);
    if (held_.to > held_.from) writer_.Plain(held_.from, held_.to);
  }

  // The bytes after the first difference, whatever the records: a bound on the patch's size.
  std::size_t Reach() const { return target_.size() - std::min(NextDifference(0), target_.size()); }

  // The next byte at or after `at` that differs, or the end of the shorter file.
  std::size_t NextDifference(std::size_t at) const {
    // Eight bytes at a time through the long unchanged stretches.
    while (at + 8 <= common_ && std::memcmp(source_.data() + at, target_.data() + at, 8) == 0) at += 8;
    while (at < common_ && source_[at] == target_[at]) ++at;
    return at;
  }

private:
  enum State : std::uint8_t { kLeft = 0, kPlain = 1, kRun = 2, kRunGoesOn = 3 };
  static constexpr std::uint64_t kNever = std::uint64_t{1} << 62;

  struct Piece {
    bool run;
    std::size_t from, to;
  };
  // A stretch whose way back is fixed: left throughout, or in the plain record throughout.
  struct Fixed {
    bool left = true;
    std::size_t from = 0, to = 0;
  };

  bool Lone(std::size_t i) const {
    return (i >= common_ || source_[i] != target_[i]) && (i == 0 || target_[i] != target_[i - 1]);
  }

  // The bytes between the last fixed stretch and `end`, the byte before `end` being in `state`:
  // traced back, then written after the fixed stretch before them, whose last byte they tell.
  void EndBetween(std::size_t end, std::uint8_t state) {
    pieces_.clear();
    std::size_t pieceEnd = end;
    for (std::size_t at = end; at-- > betweenStart_;) {
      const auto from = static_cast<std::uint8_t>(before_[at - betweenStart_] >> (2 * state) & 3);
      const bool starts = (state == kPlain && from != kPlain) || (state == kRun && from != kRunGoesOn);
      if (starts) pieces_.push_back({state == kRun, at, pieceEnd});
      if (starts || state == kLeft) pieceEnd = at;
      state = from == kRunGoesOn ? std::uint8_t{kRun} : from;
    }
    before_.clear();
    // `state` is now the fixed stretch's last byte's, and a record still open at the start goes
    // on into it. The plain one does: every byte of it came after a plain one. A run can only be
    // its last byte, going on to `pieceEnd`.
    if (!fixed_.left) {
      if (state == kRun) {
        Put({false, fixed_.from, fixed_.to - 1});
        Put({true, fixed_.to - 1, pieceEnd});
      } else {
        Put({false, fixed_.from, pieceEnd});
      }
    }
    for (auto piece = pieces_.rbegin(); piece != pieces_.rend(); ++piece) Put(*piece);
  }

  // Pieces arrive in order; a plain one that starts where the one held ended is the same record.
  void Put(const Piece& piece) {
    if (piece.to <= piece.from) return;
    if (!piece.run && held_.to == piece.from && held_.to > held_.from) {
      held_.to = piece.to;
      return;
    }
    if (held_.to > held_.from) writer_.Plain(held_.from, held_.to);
    held_ = {false, 0, 0};
    if (piece.run)
      writer_.Run(piece.from, piece.to);
    else
      held_ = piece;
  }

  ByteView source_;
  ByteView target_;
  std::size_t common_;
  RecordWriter writer_;
  std::uint64_t left_ = 0, plain_ = kNever, run_ = kNever;
  std::size_t betweenStart_ = 0;
  Bytes before_;  // for each byte since betweenStart_: left's, plain's and run's, 2 bits each
  std::vector<Piece> pieces_;
  Fixed fixed_;
  Piece held_{false, 0, 0};
};

}  // namespace

Bytes MakeIps(ByteView source, ByteView target) {
  Bytes out{'P', 'A', 'T', 'C', 'H'};
  // Bytes past the source's end always differ; a shorter target is cut with the length after EOF.
  CheapestRecords records(source, target, out);
  if (const std::size_t beyond = records.NextDifference(std::min<std::size_t>(kIpsReach, target.size()));
      beyond < target.size())
    throw PatchError("a difference at " + Hex(beyond) + " lies beyond IPS's 16 MiB reach; BPS has no such limit");
  if (target.size() < source.size() && target.size() >= kIpsReach)
    throw PatchError("a cut at " + Hex(target.size()) + " lies beyond IPS's 16 MiB reach");
  // Room for the bytes from the first difference to the last (below IPS's reach) in one plain
  // record, split at each 64 KiB with a header (a run's for a run), and the ends: the records are
  // written as they are found, and the pages the patch leaves unwritten are never handed out.
  const std::size_t reach = std::min<std::size_t>(records.Reach(), kIpsReach);
  out.reserve(reach + (reach / kMaxRecord + 2) * kRunRecord + 32);
  records.Write();
  out.insert(out.end(), {'E', 'O', 'F'});
  if (target.size() < source.size()) PutBig(out, static_cast<std::uint32_t>(target.size()), 3);
  return out;
}

}  // namespace zelvano::patch
