#include "patch/bps.h"

#include "core/crc32.h"
#include "core/hex.h"
#include "core/message_text.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

namespace zelvano::patch {

namespace {

enum Action : std::uint64_t { kSourceRead = 0, kTargetRead = 1, kSourceCopy = 2, kTargetCopy = 3 };
constexpr std::size_t kFooter = 12;

std::uint32_t Little32(ByteView data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
         static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

void PutLittle32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutNumber(Bytes& out, std::uint64_t value) {
  while (true) {
    const auto low = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    if (value == 0) {
      out.push_back(0x80 | low);
      return;
    }
    out.push_back(low);
    --value;
  }
}

[[noreturn]] void Malformed(const std::string& why) { throw PatchError("the BPS patch is malformed: " + why); }

// The first bytes of a patch, read as far as they go, have run out before the checksums.
struct HeadEnds {};

// Reads the body (between the signature and the footer); every number and byte is bounds-checked.
// Given only the start of the body (`cut`), a number that runs past it throws HeadEnds.
class Reader {
public:
  explicit Reader(ByteView body, bool cut = false) : body_(body), cut_(cut) {}
  bool done() const { return at_ >= body_.size(); }
  std::uint64_t Number() {
    std::uint64_t value = 0;
    std::uint64_t shift = 1;
    while (true) {
      if (done() && cut_) throw HeadEnds{};
      if (done()) Malformed("a number runs into the checksums");
      const std::uint8_t x = body_[at_++];
      // A number beyond 64 bits can only come from a damaged or hostile patch.
      const std::uint64_t part = x & 0x7F;
      if (part != 0 && shift > std::numeric_limits<std::uint64_t>::max() / part) Malformed("a number is too large");
      if (value > std::numeric_limits<std::uint64_t>::max() - part * shift) Malformed("a number is too large");
      value += part * shift;
      if (x & 0x80) return value;
      if (shift > (std::numeric_limits<std::uint64_t>::max() >> 7)) Malformed("a number is too large");
      shift <<= 7;
      if (value > std::numeric_limits<std::uint64_t>::max() - shift) Malformed("a number is too large");
      value += shift;
    }
  }
  ByteView Take(std::uint64_t size) {
    if (size > body_.size() - at_) Malformed("data runs into the checksums");
    const ByteView taken = body_.subspan(at_, static_cast<std::size_t>(size));
    at_ += static_cast<std::size_t>(size);
    return taken;
  }

private:
  ByteView body_;
  bool cut_;
  std::size_t at_ = 0;
};

// Moves a copy cursor by a signed, encoded amount, staying within [0, limit).
std::uint64_t Moved(std::uint64_t cursor, std::uint64_t encoded, std::uint64_t limit, const char* what) {
  const std::uint64_t distance = encoded >> 1;
  if (encoded & 1) {
    if (distance > cursor) Malformed(std::string(what) + " before the start");
    cursor -= distance;
  } else {
    if (distance > limit || cursor > limit - distance) Malformed(std::string(what) + " past the end");
    cursor += distance;
  }
  return cursor;
}

std::size_t NumberSize(std::uint64_t value) {
  std::size_t size = 1;
  while (value >>= 7) {
    --value;
    ++size;
  }
  return size;
}

// Zeroed memory whose pages become resident only once written: a table of positions of which
// only a few are ever filled costs only those. Entries are `Width` bytes of a little-endian word:
// three where every value held fits (files up to 16 MiB), which takes a quarter off the longest
// table. An entry is read as a whole word, so the table has a byte to spare.
template <std::size_t Width>
class ZeroedTable {
public:
  explicit ZeroedTable(std::size_t size)
      : bytes_(static_cast<std::uint8_t*>(std::calloc(std::max<std::size_t>(size, 1) * Width + 1, 1))) {
    if (!bytes_) throw std::bad_alloc();
  }
  std::uint32_t Get(std::size_t at) const { return Word(at) & kMask; }
  // Where the entry lies, to fetch it ahead of its use.
  const void* Address(std::size_t at) const { return bytes_.get() + at * Width; }
  // Stores just the entry's bytes: reading the word back first would wait on the store before it,
  // which overlaps it when the table is filled in order.
  void Set(std::size_t at, std::uint32_t value) { std::memcpy(bytes_.get() + at * Width, &value, Width); }

private:
  static_assert(Width == 3 || Width == 4);
  static_assert(std::endian::native == std::endian::little, "an entry is the low bytes of a word");
  static constexpr std::uint32_t kMask = Width == 3 ? 0xFFFFFFu : 0xFFFFFFFFu;
  std::uint32_t Word(std::size_t at) const {
    std::uint32_t word;
    std::memcpy(&word, bytes_.get() + at * Width, sizeof word);
    return word;
  }
  struct Free {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<std::uint8_t[], Free> bytes_;
};

constexpr std::size_t kGram = 4;  // the length of the strings the tables find
constexpr std::uint32_t kNoPosition = 0xFFFFFFFF;

// Whether every entry of the tables of a `size`-byte buffer (a position plus one) fits in three bytes.
constexpr bool PositionsFitThreeBytes(std::size_t size) { return size < kGram || size - kGram + 1 <= 0xFFFFFF; }

// The hash of the four bytes of `of` at `at`, in `bits` bits.
std::uint32_t GramHash(ByteView of, std::size_t at, int bits) {
  std::uint32_t word;
  std::memcpy(&word, of.data() + at, sizeof word);
  return (word * 2654435761u) >> (32 - bits);
}

// The bits of the hashes of a `size`-byte buffer: one hash for every four positions or so. More
// would cost more memory than the positions themselves; fewer, reads of candidates whose bytes
// only share a hash.
int HashBits(std::size_t size) {
  int bits = 12;
  while (bits < 22 && (std::size_t{1} << (bits + 3)) <= size) ++bits;
  return bits;
}

// Where each four-byte string of the source occurs, latest first: the positions sorted by the
// hash of their four bytes, so that those of one hash lie together and are read in one sweep
// rather than along a chain of reads at random.
template <std::size_t Width>
class SourceIndex {
public:
  explicit SourceIndex(ByteView data)
      : bits_(HashBits(data.size())),
        indexed_(data.size() >= kGram ? data.size() - kGram + 1 : 0),
        starts_((std::size_t{1} << bits_) + 1),
        positions_(indexed_) {
    const std::size_t buckets = std::size_t{1} << bits_;
    // Each hash's count, then where its positions end; placing them from the end down, in order,
    // leaves the latest first and each entry at its hash's start. Both passes write at random, so
    // the entries a few positions on are fetched meanwhile.
    for (std::size_t at = 0; at < indexed_; ++at) {
      if (at + kBuildAhead < indexed_) __builtin_prefetch(starts_.Address(GramHash(data, at + kBuildAhead, bits_)));
      const std::uint32_t hash = GramHash(data, at, bits_);
      starts_.Set(hash, starts_.Get(hash) + 1);
    }
    std::uint32_t sum = 0;
    for (std::size_t hash = 0; hash < buckets; ++hash) starts_.Set(hash, sum += starts_.Get(hash));
    starts_.Set(buckets, sum);
    for (std::size_t at = 0; at < indexed_; ++at) {
      if (at + kBuildAhead < indexed_) {
        __builtin_prefetch(starts_.Address(GramHash(data, at + kBuildAhead, bits_)));
        if (const std::uint32_t end = starts_.Get(GramHash(data, at + kBuildAhead / 2, bits_)); end > 0)
          __builtin_prefetch(positions_.Address(end - 1));
      }
      const std::uint32_t hash = GramHash(data, at, bits_);
      const std::uint32_t slot = starts_.Get(hash) - 1;
      starts_.Set(hash, slot);
      positions_.Set(slot, static_cast<std::uint32_t>(at));
    }
  }
  // The slots [first, second) of the positions whose hash is that of the four bytes at `at`.
  std::pair<std::size_t, std::size_t> Slots(ByteView of, std::size_t at) const {
    if (at + kGram > of.size() || indexed_ == 0) return {0, 0};
    const std::uint32_t hash = GramHash(of, at, bits_);
    return {starts_.Get(hash), starts_.Get(hash + 1)};
  }
  std::uint32_t Position(std::size_t slot) const { return positions_.Get(slot); }
  // Where Slots(of, at) will look; `at` must leave four bytes of `of`.
  const void* SlotsAddress(ByteView of, std::size_t at) const { return starts_.Address(GramHash(of, at, bits_)); }
  const void* PositionAddress(std::size_t slot) const { return positions_.Address(slot); }

private:
  static constexpr std::size_t kBuildAhead = 32;
  int bits_;
  std::size_t indexed_;
  ZeroedTable<Width> starts_;
  ZeroedTable<Width> positions_;
};

// Where each four-byte string of the target made so far occurs, latest first: a hash of the four
// bytes leads to the latest position, and each position to the previous one with the same hash.
// Entries hold a position plus one, so an entry never written reads as none.
template <std::size_t Width>
class Positions {
public:
  explicit Positions(ByteView data)
      : data_(data),
        bits_(HashBits(data.size())),
        indexed_(data.size() >= kGram ? data.size() - kGram + 1 : 0),
        head_(std::size_t{1} << bits_),
        previous_(indexed_) {}
  void Add(std::size_t at) {
    if (at >= indexed_) return;
    const std::uint32_t hash = GramHash(data_, at, bits_);
    previous_.Set(at, head_.Get(hash));
    head_.Set(hash, static_cast<std::uint32_t>(at + 1));
  }
  std::uint32_t First(ByteView of, std::size_t at) const {
    return at + kGram <= of.size() && indexed_ > 0 ? head_.Get(GramHash(of, at, bits_)) - 1 : kNoPosition;
  }
  std::uint32_t Next(std::uint32_t at) const { return previous_.Get(at) - 1; }
  // Where First(of, at) and Next(at) will look; `at` must leave four bytes of `of`.
  const void* FirstAddress(ByteView of, std::size_t at) const { return head_.Address(GramHash(of, at, bits_)); }
  const void* NextAddress(std::uint32_t at) const { return previous_.Address(at); }

private:
  ByteView data_;
  int bits_;
  std::size_t indexed_;
  ZeroedTable<Width> head_;
  ZeroedTable<Width> previous_;
};

// Writes the actions that build `target`, greedily: at each position the action that saves the
// most bytes over storing them (reading the source in place, copying from elsewhere in the
// source or from the target made so far), else the byte itself, gathered into TargetReads.
template <std::size_t Width>
class DeltaWriter {
public:
  DeltaWriter(Bytes& out, ByteView source, ByteView target)
      : out_(out), source_(source), target_(target), sourcePositions_(source), targetPositions_(target) {}

  void Write() {
    std::size_t literalFrom = 0;
    std::size_t at = 0;
    while (at < target_.size()) {
      // The tables and the candidates are read at random: what the search a few bytes on will
      // read is fetched meanwhile, a step further at each byte (the heads, the first entries they
      // lead to, the source's bytes there). A function that only fetched would count as having no
      // effect and its calls be dropped, so it is done here.
      if (at + kAhead + kGram <= target_.size()) {
        __builtin_prefetch(sourcePositions_.SlotsAddress(target_, at + kAhead));
        __builtin_prefetch(targetPositions_.FirstAddress(target_, at + kAhead));
        const auto [first, end] = sourcePositions_.Slots(target_, at + kAhead / 2);
        if (first < end) __builtin_prefetch(sourcePositions_.PositionAddress(first));
        const std::uint32_t latest = targetPositions_.First(target_, at + kAhead / 2);
        if (latest != kNoPosition) {
          __builtin_prefetch(targetPositions_.NextAddress(latest));
          __builtin_prefetch(target_.data() + latest);
        }
        const auto [soon, soonEnd] = sourcePositions_.Slots(target_, at + kAhead / 4);
        for (std::size_t slot = soon; slot < std::min(soonEnd, soon + kAheadCandidates); ++slot)
          __builtin_prefetch(source_.data() + sourcePositions_.Position(slot));
      }
      Choice best = Best(at);
      // A copy that starts here may cover bytes that reading the source in place would cover
      // for less, starting a byte or two later: then this byte is stored.
      if (best.action != kSourceRead && best.saving >= kWorthIt) {
        for (std::size_t ahead = 1; ahead <= 2 && at + ahead < target_.size(); ++ahead)
          if (Saving(kSourceRead, SameInPlace(at + ahead), 0) > best.saving + static_cast<std::int64_t>(ahead))
            best.saving = 0;
        // Likewise a copy that starts a byte later and saves more.
        if (best.saving >= kWorthIt && at + 1 < target_.size() && Best(at + 1).saving > best.saving + 1)
          best.saving = 0;
      }
      if (best.saving < kWorthIt) {
        targetPositions_.Add(at);
        ++at;
        continue;
      }
      if (literalFrom < at) {
        Put(held_);
        held_.length = 0;
        Literal(literalFrom, at);
      }
      const std::size_t heldCursor = best.action == kTargetCopy ? targetCursor_ : sourceCursor_;
      if (best.action == kSourceCopy) sourceCursor_ = best.from + best.length;
      if (best.action == kSourceRead || best.action == kSourceCopy) sourceEnd_ = best.from + best.length;
      if (best.action == kTargetCopy) targetCursor_ = best.from + best.length;
      // Bytes read in place, or in a long stretch, from the source are found there: the target's
      // table indexes the rest only, and stays mostly unwritten when most of the file is the
      // source's, moved or not.
      if (best.action == kTargetCopy || (best.action == kSourceCopy && best.length < kIndexedCopy))
        for (std::size_t i = 0; i < best.length; ++i) targetPositions_.Add(at + i);
      if (!Merged(best, at)) {
        Put(held_);
        held_ = best;
        held_.at = at;
        held_.cursor = heldCursor;
      }
      at += best.length;
      literalFrom = at;
      actionEnd_ = at;
    }
    Put(held_);
    Literal(literalFrom, target_.size());
  }

private:
  // A copy must save more than the header of the TargetRead that may follow it.
  static constexpr std::int64_t kWorthIt = 2;
  static constexpr int kDepth = 64;
  static constexpr std::size_t kLongEnough = 64;
  static constexpr std::size_t kIndexedCopy = 4096;
  static constexpr std::size_t kDeletion = 256;
  static constexpr std::size_t kAhead = 8;
  static constexpr std::size_t kAheadCandidates = 4;

  struct Choice {
    std::uint64_t action = kTargetRead;
    std::size_t length = 0;
    std::size_t from = 0;
    std::uint64_t move = 0;
    std::int64_t saving = 0;
    std::size_t at = 0;      // where it writes, once chosen
    std::size_t cursor = 0;  // its kind's copy cursor before it, once chosen
  };

  // The last action is held back until the next one is known: a copy right after it whose match
  // reaches back over all of it replaces both, when that is shorter.
  bool Merged(const Choice& next, std::size_t at) {
    // A read in place is a source copy that does not move.
    const bool sameKind = next.action == held_.action || (held_.action == kSourceRead && next.action == kSourceCopy);
    if (held_.length == 0 || !sameKind || next.action == kSourceRead) return false;
    const ByteView from = next.action == kSourceCopy ? source_ : target_;
    if (next.from < held_.length) return false;
    for (std::size_t k = 1; k <= held_.length; ++k)
      if (from[next.from - k] != target_[at - k]) return false;
    Choice both = held_;
    both.action = next.action;
    both.from = next.from - held_.length;
    both.length = held_.length + next.length;
    if (next.action == kTargetCopy && both.from >= held_.at) return false;
    both.move = Move(held_.cursor, both.from);
    both.saving = Saving(both.action, both.length, both.move);
    if (both.saving < held_.saving + next.saving) return false;
    held_ = both;
    return true;
  }

  void Put(const Choice& choice) {
    if (choice.length == 0) return;
    PutNumber(out_, choice.action | ((choice.length - 1) << 2));
    if (choice.action == kSourceCopy || choice.action == kTargetCopy) PutNumber(out_, choice.move);
  }

  static std::uint64_t Move(std::size_t cursor, std::size_t to) {
    return to >= cursor ? std::uint64_t{to - cursor} << 1 : (std::uint64_t{cursor - to} << 1) | 1;
  }
  static std::int64_t Saving(std::uint64_t action, std::size_t length, std::uint64_t move) {
    if (length == 0) return 0;
    const std::size_t cost = NumberSize(action | ((length - 1) << 2)) +
                             (action == kSourceCopy || action == kTargetCopy ? NumberSize(move) : 0);
    return static_cast<std::int64_t>(length) - static_cast<std::int64_t>(cost);
  }
  static std::size_t Common(ByteView a, std::size_t aAt, ByteView b, std::size_t bAt) {
    const std::size_t limit = std::min(a.size() - aAt, b.size() - bAt);
    const std::uint8_t* x = a.data() + aAt;
    const std::uint8_t* y = b.data() + bAt;
    std::size_t length = 0;
    // Eight bytes at a time: the first that differs is the lowest set byte of their difference.
    for (; length + 8 <= limit; length += 8) {
      std::uint64_t p, q;
      std::memcpy(&p, x + length, 8);
      std::memcpy(&q, y + length, 8);
      if (p != q) return length + static_cast<std::size_t>(std::countr_zero(p ^ q) >> 3);
    }
    while (length < limit && x[length] == y[length]) ++length;
    return length;
  }
  std::size_t SameInPlace(std::size_t at) const { return at < source_.size() ? Common(source_, at, target_, at) : 0; }

  Choice Best(std::size_t at) const {
    Choice best;
    const std::size_t inPlace = SameInPlace(at);
    best = {kSourceRead, inPlace, at, 0, Saving(kSourceRead, inPlace, 0)};
    // A copy from `from` in `of`: it can save more than the best only when it is longer than the
    // best's saving and its own header and move, so one byte that far on rules most out.
    const auto consider = [&](std::uint64_t action, ByteView of, std::size_t from, std::size_t cursor) {
      const std::uint64_t move = Move(cursor, from);
      const std::size_t need = static_cast<std::size_t>(best.saving) + 2 + NumberSize(move);
      if (need > of.size() - from || need > target_.size() - at || of[from + need - 1] != target_[at + need - 1])
        return;
      const std::size_t length = Common(of, from, target_, at);
      const std::int64_t saving = Saving(action, length, move);
      if (saving > best.saving) best = {action, length, from, move, saving};
    };
    // Bytes inserted after the last stretch taken from the source: the source goes on where that
    // stretch ended, which a common string's chain may not reach, and which may go on far longer
    // than the bytes that happen to match in place.
    if (sourceEnd_ < source_.size() && sourceEnd_ != sourceCursor_)
      consider(kSourceCopy, source_, sourceEnd_, sourceCursor_);
    // Right after a stretch from the source, a few bytes of it may have been deleted.
    if (at == actionEnd_)
      for (std::size_t gap = 1; gap <= kDeletion && sourceEnd_ + gap < source_.size(); ++gap)
        consider(kSourceCopy, source_, sourceEnd_ + gap, sourceCursor_);
    if (best.length >= kLongEnough) return best;
    // Going on from where the last copy of each kind stopped costs the least, and the chains may
    // not reach that far back.
    if (sourceCursor_ < source_.size()) consider(kSourceCopy, source_, sourceCursor_, sourceCursor_);
    if (targetCursor_ < at) consider(kTargetCopy, target_, targetCursor_, targetCursor_);
    const auto [first, end] = sourcePositions_.Slots(target_, at);
    for (std::size_t slot = first; slot < std::min(end, first + kDepth); ++slot)
      consider(kSourceCopy, source_, sourcePositions_.Position(slot), sourceCursor_);
    int depth = 0;
    for (std::uint32_t from = targetPositions_.First(target_, at); from != kNoPosition && depth < kDepth;
         from = targetPositions_.Next(from), ++depth)
      consider(kTargetCopy, target_, from, targetCursor_);
    return best;
  }

  void Literal(std::size_t from, std::size_t to) {
    if (from == to) return;
    PutNumber(out_, kTargetRead | ((to - from - 1) << 2));
    out_.insert(out_.end(), target_.begin() + static_cast<long>(from), target_.begin() + static_cast<long>(to));
  }

  Bytes& out_;
  ByteView source_;
  ByteView target_;
  SourceIndex<Width> sourcePositions_;
  Positions<Width> targetPositions_;
  std::size_t sourceCursor_ = 0;
  std::size_t sourceEnd_ = 0;  // where the last read or copy from the source stopped
  std::size_t actionEnd_ = 0;  // where in the target the last action stopped
  std::size_t targetCursor_ = 0;
  Choice held_;
};

}  // namespace

bool IsBps(ByteView patch) { return patch.size() >= 4 && std::equal(patch.begin(), patch.begin() + 4, "BPS1"); }

BpsHeader ReadBpsHeader(ByteView patch) {
  if (!IsBps(patch)) throw PatchError("not a BPS patch");
  if (patch.size() < 4 + 3 + kFooter) throw PatchError("the patch is damaged: it is cut short");
  const std::size_t footer = patch.size() - kFooter;
  Reader reader(patch.subspan(4, footer - 4));
  BpsHeader header{};
  header.sourceSize = reader.Number();
  header.targetSize = reader.Number();
  header.sourceCrc = Little32(patch, footer);
  header.targetCrc = Little32(patch, footer + 4);
  return header;
}

std::optional<BpsSizes> ReadBpsSizes(ByteView head, std::uint64_t size) {
  if (!IsBps(head)) throw PatchError("not a BPS patch");
  if (size < 4 + 3 + kFooter) throw PatchError("the patch is damaged: it is cut short");
  const std::uint64_t footer = size - kFooter;
  const bool cut = head.size() < footer;
  Reader reader(head.subspan(4, static_cast<std::size_t>(std::min<std::uint64_t>(head.size(), footer)) - 4), cut);
  try {
    BpsSizes sizes{};
    sizes.sourceSize = reader.Number();
    sizes.targetSize = reader.Number();
    return sizes;
  } catch (const HeadEnds&) {
    return std::nullopt;
  }
}

void CheckBps(ByteView patch) {
  if (!IsBps(patch)) throw PatchError("not a BPS patch");
  if (patch.size() < 4 + 3 + kFooter) throw PatchError("the patch is damaged: it is cut short");
  if (Crc32(patch.first(patch.size() - 4)) != Little32(patch, patch.size() - 4))
    throw PatchError("the patch is damaged");
}

std::string BpsSourceMismatchText(std::uint64_t expectedSize, std::uint32_t expectedCrc, std::uint64_t size,
                                  std::uint32_t crc, std::string_view subject) {
  const std::string expected = "the patch was made for another file: CRC-32 " + CrcText(expectedCrc);
  const std::string has = ", " + std::string(subject) + " has " + CrcText(crc);
  if (expectedSize == size) return expected + " expected" + has;
  return expected + " of " + GroupedNumber(expectedSize) + " bytes expected" + has + " of " + GroupedNumber(size) +
         " bytes";
}

Bytes ApplyBps(ByteView source, ByteView patch) {
  CheckBps(patch);
  return ApplyCheckedBps(source, patch, Crc32(source));
}

Bytes ApplyCheckedBps(ByteView source, ByteView patch, std::uint32_t sourceCrc) {
  const std::size_t footer = patch.size() - kFooter;
  Reader reader(patch.subspan(4, footer - 4));
  const std::uint64_t sourceSize = reader.Number();
  const std::uint64_t targetSize = reader.Number();
  reader.Take(reader.Number());  // metadata, not used here

  // The checksum proves the file; a size alone would only say what it is not.
  if (sourceSize != source.size() || sourceCrc != Little32(patch, footer))
    throw PatchError(BpsSourceMismatchText(sourceSize, Little32(patch, footer), source.size(), sourceCrc));
  if (targetSize > kMaxTarget)
    throw PatchError("the patch declares a target of " + std::to_string(targetSize) + " bytes, more than 1 GiB");

  Bytes target;
  target.reserve(static_cast<std::size_t>(targetSize));
  std::uint64_t sourceCursor = 0;
  std::uint64_t targetCursor = 0;
  while (!reader.done()) {
    const std::uint64_t data = reader.Number();
    const std::uint64_t action = data & 3;
    const std::uint64_t length = (data >> 2) + 1;
    if (length > targetSize - target.size()) Malformed("an action writes past the target's size");
    switch (action) {
      case kSourceRead:
        if (target.size() + length > source.size()) Malformed("a source read past the source's end");
        target.insert(target.end(), source.begin() + static_cast<long>(target.size()),
                      source.begin() + static_cast<long>(target.size() + length));
        break;
      case kTargetRead: {
        const ByteView bytes = reader.Take(length);
        target.insert(target.end(), bytes.begin(), bytes.end());
        break;
      }
      case kSourceCopy:
        sourceCursor = Moved(sourceCursor, reader.Number(), source.size(), "a source copy");
        if (length > source.size() - sourceCursor) Malformed("a source copy past the source's end");
        target.insert(target.end(), source.begin() + static_cast<long>(sourceCursor),
                      source.begin() + static_cast<long>(sourceCursor + length));
        sourceCursor += length;
        break;
      case kTargetCopy:
        targetCursor = Moved(targetCursor, reader.Number(), target.size(), "a target copy");
        if (targetCursor >= target.size()) Malformed("a target copy from bytes not yet written");
        // Byte by byte: the copy may overlap what it writes, which repeats a pattern.
        for (std::uint64_t i = 0; i < length; ++i) target.push_back(target[static_cast<std::size_t>(targetCursor++)]);
        break;
    }
  }
  if (target.size() != targetSize)
    Malformed("it builds " + std::to_string(target.size()) + " bytes of a " + std::to_string(targetSize) +
              "-byte target");
  const std::uint32_t targetCrc = Little32(patch, footer + 4);
  if (Crc32(target) != targetCrc)
    throw PatchError("the patch gave a wrong result: CRC-32 " + CrcText(targetCrc) + " expected, got " +
                     CrcText(Crc32(target)));
  return target;
}

Bytes MakeBps(ByteView source, ByteView target) {
  Bytes out{'B', 'P', 'S', '1'};
  PutNumber(out, source.size());
  PutNumber(out, target.size());
  PutNumber(out, 0);  // no metadata
  if (PositionsFitThreeBytes(std::max(source.size(), target.size())))
    DeltaWriter<3>(out, source, target).Write();
  else
    DeltaWriter<4>(out, source, target).Write();
  PutLittle32(out, Crc32(source));
  PutLittle32(out, Crc32(target));
  PutLittle32(out, Crc32(out));
  return out;
}

}  // namespace zelvano::patch
