#include "bps.h"

#include "crc32.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

namespace zelvano::patch {

namespace {

enum Action : std::uint64_t { kSourceRead = 0, kTargetRead = 1, kSourceCopy = 2, kTargetCopy = 3 };
constexpr std::size_t kFooter = 12;

std::string HexCrc(std::uint32_t crc) {
  char text[12];
  std::snprintf(text, sizeof text, "%08X", crc);
  return text;
}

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

// Reads the body (between the signature and the footer); every number and byte is bounds-checked.
class Reader {
public:
  explicit Reader(ByteView body) : body_(body) {}
  bool done() const { return at_ >= body_.size(); }
  std::uint64_t Number() {
    std::uint64_t value = 0;
    std::uint64_t shift = 1;
    while (true) {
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

}  // namespace

bool IsBps(ByteView patch) { return patch.size() >= 4 && std::equal(patch.begin(), patch.begin() + 4, "BPS1"); }

Bytes ApplyBps(ByteView source, ByteView patch) {
  if (!IsBps(patch)) throw PatchError("not a BPS patch");
  if (patch.size() < 4 + 3 + kFooter) throw PatchError("the patch is damaged (cut short)");
  const std::size_t footer = patch.size() - kFooter;
  if (Crc32(patch.first(patch.size() - 4)) != Little32(patch, footer + 8)) throw PatchError("the patch is damaged");

  Reader reader(patch.subspan(4, footer - 4));
  const std::uint64_t sourceSize = reader.Number();
  const std::uint64_t targetSize = reader.Number();
  reader.Take(reader.Number());  // metadata, not used here

  const std::uint32_t sourceCrc = Little32(patch, footer);
  if (sourceSize != source.size())
    throw PatchError("the patch was made for another file: " + std::to_string(sourceSize) +
                     " bytes expected, this file has " + std::to_string(source.size()));
  if (Crc32(source) != sourceCrc)
    throw PatchError("the patch was made for another file: CRC-32 " + HexCrc(sourceCrc) + " expected, this file has " +
                     HexCrc(Crc32(source)));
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
    throw PatchError("the patch gave a wrong result: CRC-32 " + HexCrc(targetCrc) + " expected, got " +
                     HexCrc(Crc32(target)));
  return target;
}

Bytes MakeBps(ByteView source, ByteView target) {
  Bytes out{'B', 'P', 'S', '1'};
  PutNumber(out, source.size());
  PutNumber(out, target.size());
  PutNumber(out, 0);  // no metadata
  std::size_t i = 0;
  while (i < target.size()) {
    const bool same = i < source.size() && source[i] == target[i];
    std::size_t end = i;
    while (end < target.size() && (end < source.size() && source[end] == target[end]) == same) ++end;
    const std::uint64_t length = end - i;
    PutNumber(out, (same ? kSourceRead : kTargetRead) | ((length - 1) << 2));
    if (!same) out.insert(out.end(), target.begin() + static_cast<long>(i), target.begin() + static_cast<long>(end));
    i = end;
  }
  PutLittle32(out, Crc32(source));
  PutLittle32(out, Crc32(target));
  PutLittle32(out, Crc32(out));
  return out;
}

}  // namespace zelvano::patch
