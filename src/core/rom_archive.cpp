#include "core/rom_archive.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#include <unzip.h>
#include <zlib.h>

#include "core/crc32.h"
#include "core/message_text.h"
#include "core/team_table_file.h"
#include "host/escaped_text.h"
#include "host/rom_file.h"
#include "host/whole_file.h"

namespace zelvano {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kPiece = std::size_t{1} << 16;

// The archive file, open through the host, read a piece at a time: minizip asks for a few bytes
// at a time as it walks the directory, and each would otherwise be a call of its own.
class ArchiveFile {
public:
  ArchiveFile(const std::string& path, Host& host) : file_(host) {
    file_.Bind(path);
    file_.OpenForRead();
    size_ = file_.Size();
  }

  std::int64_t size() const { return size_; }

  // Up to `into.size()` bytes from `position`; fewer at the end of the file.
  std::size_t ReadAt(std::int64_t position, std::span<std::uint8_t> into) {
    std::size_t done = 0;
    while (done < into.size() && position < size_) {
      if (position < start_ || position >= start_ + static_cast<std::int64_t>(piece_.size())) Fill(position);
      const auto at = static_cast<std::size_t>(position - start_);
      const std::size_t count = std::min(into.size() - done, piece_.size() - at);
      std::memcpy(into.data() + done, piece_.data() + at, count);
      done += count;
      position += static_cast<std::int64_t>(count);
    }
    return done;
  }

  void Close() { file_.Close(); }

private:
  void Fill(std::int64_t position) {
    start_ = position;
    piece_.resize(
        static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(kPiece), size_ - position)));
    file_.Seek(position);
    file_.ReadExact(piece_);
  }

  RomFileObject file_;
  std::int64_t size_ = 0;
  std::int64_t start_ = 0;
  Bytes piece_;
};

// minizip's view of the archive: its C callbacks over an ArchiveFile. A host failure cannot
// cross minizip's C code, so it is kept here, minizip is told the read failed, and the failure is
// thrown again once minizip has returned.
struct ZipStream {
  ArchiveFile* file;
  std::int64_t position = 0;
  std::exception_ptr failure;
};

voidpf OpenStream(voidpf opaque, const void*, int) { return opaque; }

uLong ReadStream(voidpf, voidpf stream, void* into, uLong size) {
  auto& zip = *static_cast<ZipStream*>(stream);
  try {
    const std::size_t read = zip.file->ReadAt(zip.position, {static_cast<std::uint8_t*>(into), size});
    zip.position += static_cast<std::int64_t>(read);
    return static_cast<uLong>(read);
  } catch (...) {
    zip.failure = std::current_exception();
    return 0;
  }
}

uLong WriteStream(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T TellStream(voidpf, voidpf stream) { return static_cast<ZPOS64_T>(static_cast<ZipStream*>(stream)->position); }

long SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto& zip = *static_cast<ZipStream*>(stream);
  const std::int64_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                            : origin == ZLIB_FILEFUNC_SEEK_CUR ? zip.position
                                                               : zip.file->size();
  if (offset > static_cast<ZPOS64_T>(INT64_MAX)) return -1;
  const std::int64_t to = base + static_cast<std::int64_t>(offset);
  if (to < 0) return -1;
  zip.position = to;
  return 0;
}

int CloseStream(voidpf, voidpf) { return 0; }

int StreamError(voidpf, voidpf stream) { return static_cast<ZipStream*>(stream)->failure ? 1 : 0; }

// A name inside an archive as messages show it: as every file's name is shown.
std::string ShownMember(std::string_view raw) { return ShownName(raw); }

// A name that cannot be trusted to stand for a file where it would be taken out: one with a
// control character, or a ".." that climbs out of its folder. Empty when the name is harmless.
std::string_view HostileBecause(std::string_view name) {
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "has control characters in its name";
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
    if (name.substr(start, end - start) == "..") return "climbs out of its folder with ..";
    start = end + 1;
  }
  return {};
}

// How the content picks a ROM: the iNES signature, or for a dump no signature at all and room for
// the team table where a dump holds it (a readme has no signature either).
bool IsCandidate(FileKind kind, std::uint64_t size, LayoutRequest layout) {
  if (layout == LayoutRequest::Headerless)
    return kind == FileKind::Unknown &&
           size >= static_cast<std::uint64_t>(TeamOffset(kTeamCount - 1, RomLayout::Headerless) + kTeamRecordSize);
  return HasInesSignature(kind);
}

// What minizip knows of the entry it is at.
struct Entry {
  unz_file_info64 info{};
  std::string raw;    // its name as the archive holds it
  std::string shown;  // as messages show it
  unz64_file_pos position{};

  bool encrypted() const { return (info.flag & 1) != 0; }
  bool readable() const {
    return !encrypted() && (info.compression_method == 0 || info.compression_method == Z_DEFLATED);
  }
  bool folder() const {
    return !raw.empty() && (raw.back() == '/' || raw.back() == '\\') && info.uncompressed_size == 0;
  }
};

class ZipReader {
public:
  ZipReader(const std::string& path, std::string_view shown, Host& host, std::uint64_t limit)
      : file_(path, host), shown_(shown), limit_(limit) {
    stream_.file = &file_;
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenStream;
    functions.zread_file = ReadStream;
    functions.zwrite_file = WriteStream;
    functions.ztell64_file = TellStream;
    functions.zseek64_file = SeekStream;
    functions.zclose_file = CloseStream;
    functions.zerror_file = StreamError;
    functions.opaque = &stream_;
    zip_ = unzOpen2_64(shown_.c_str(), &functions);
    Rethrow();
    if (!zip_) throw ArchiveError(WhyNotRead());
  }

  ~ZipReader() {
    if (zip_) unzClose(zip_);
  }
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  ArchivedRom Take(const MemberChoice& choice, std::string_view pickWayOut) {
    unz_global_info64 global{};
    Check(unzGetGlobalInfo64(zip_, &global));
    if (global.number_entry > kMaxArchiveFiles) throw ArchiveError(TooManyFilesText(shown_, kMaxArchiveFiles));

    // One walk through the directory: every name is checked, and the ROMs are told by content.
    std::vector<Entry> candidates;
    std::optional<Entry> named;
    std::optional<Entry> only;
    std::uint64_t files = 0;
    std::uint64_t unread = 0;
    std::uint64_t listed = 0;
    for (int status = unzGoToFirstFile(zip_); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(zip_)) {
      Check(status);
      if (++listed > kMaxArchiveFiles) throw ArchiveError(TooManyFilesText(shown_, kMaxArchiveFiles));
      Entry entry = Current();
      if (entry.folder()) continue;
      ++files;
      if (!choice.name.empty()) {
        if (entry.shown == choice.name && !named) named = entry;
        continue;
      }
      if (files == 1) only = entry;
      if (!entry.readable()) {
        ++unread;
        continue;
      }
      if (IsCandidate(KindOfHead(Head(entry)), entry.info.uncompressed_size, choice.layout))
        candidates.push_back(std::move(entry));
    }

    if (!choice.name.empty()) {
      if (!named) throw ArchiveError(NoSuchMemberText(shown_, choice.name));
      return Read(*named);
    }
    if (candidates.size() == 1) return Read(candidates.front());
    if (candidates.size() > 1) {
      std::vector<std::string> names;
      for (const Entry& entry : candidates) names.push_back(entry.shown);
      FileMessage text = SeveralRomsText(shown_, names.size(), pickWayOut);
      throw SeveralRomsError(std::move(text), std::move(names));
    }
    // An archive of one file is taken for that file, whatever it is, so the message names it.
    if (files == 1) return Read(*only);
    throw ArchiveError(NoRomInArchiveText(shown_, files, choice.layout == LayoutRequest::Headerless, unread));
  }

private:
  // Why minizip could not read the archive's directory, in the user's terms, from the directory's
  // end record: where a split archive's last part says which part holds the directory, and what
  // a file cut short has lost. Only the record's part numbers, size and place are read here.
  FileMessage WhyNotRead() {
    constexpr std::int64_t kRecord = 22;
    const std::int64_t size = file_.size();
    const std::int64_t from = std::max<std::int64_t>(0, size - kRecord - 0xFFFF);
    Bytes tail(static_cast<std::size_t>(size - from));
    file_.ReadAt(from, tail);
    const auto little = [&](std::size_t at, int bytes) {
      std::uint64_t value = 0;
      for (int k = bytes; k-- > 0;) value = value << 8 | tail[at + static_cast<std::size_t>(k)];
      return value;
    };
    for (std::size_t at = tail.size() >= 4 ? tail.size() - 4 + 1 : 0; at-- > 0;) {
      if (tail[at] != 'P' || tail[at + 1] != 'K' || tail[at + 2] != 5 || tail[at + 3] != 6) continue;
      if (at + kRecord > tail.size()) return CutShortArchiveText(shown_);
      if (little(at + 4, 2) != 0 || little(at + 6, 2) != 0) return SplitArchiveText(shown_);
      const std::uint64_t directorySize = little(at + 12, 4);
      const std::uint64_t directoryAt = little(at + 16, 4);
      if (directoryAt != 0xFFFFFFFF && directoryAt + directorySize > static_cast<std::uint64_t>(from) + at)
        return CutShortArchiveText(shown_);
      return DamagedArchiveText(shown_, "its directory cannot be read");
    }
    return CutShortArchiveText(shown_);
  }

  void Rethrow() {
    if (stream_.failure) std::rethrow_exception(std::exchange(stream_.failure, nullptr));
  }

  // A minizip status: a host failure behind it first, then a damaged directory.
  void Check(int status) {
    Rethrow();
    if (status != UNZ_OK) throw ArchiveError(WhyNotRead());
  }

  Entry Current() {
    Entry entry;
    char name[kMaxArchiveName + 1];
    Check(unzGetCurrentFileInfo64(zip_, &entry.info, name, sizeof name, nullptr, 0, nullptr, 0));
    if (entry.info.size_filename > kMaxArchiveName) throw ArchiveError(LongMemberNameText(shown_, kMaxArchiveName));
    entry.raw.assign(name, entry.info.size_filename);
    entry.shown = ShownMember(entry.raw);
    if (const std::string_view why = HostileBecause(entry.raw); !why.empty())
      throw ArchiveError(HostileMemberText(shown_, entry.shown, why));
    Check(unzGetFilePos64(zip_, &entry.position));
    return entry;
  }

  // The entry's first bytes, as many as tell a file's kind. A damaged entry has none: it is read
  // whole, and refused, only if it is the one taken.
  Bytes Head(const Entry& entry) {
    Bytes head(static_cast<std::size_t>(std::min<std::uint64_t>(entry.info.uncompressed_size, kFileKindHeadSize)));
    if (head.empty()) return head;
    Check(unzOpenCurrentFile(zip_));
    const int read = unzReadCurrentFile(zip_, head.data(), static_cast<unsigned>(head.size()));
    unzCloseCurrentFile(zip_);
    Rethrow();
    head.resize(read < 0 ? 0 : static_cast<std::size_t>(read));
    return head;
  }

  ArchivedRom Read(const Entry& entry) {
    const std::string name = ArchiveMemberName(shown_, entry.shown);
    if (entry.encrypted()) throw ArchiveError(EncryptedMemberText(name));
    if (!entry.readable())
      throw ArchiveError(MemberMethodText(name, static_cast<unsigned>(entry.info.compression_method)));
    // The size the directory declares bounds the inflating: minizip gives no more than that.
    if (entry.info.uncompressed_size > limit_) throw ArchiveError(MemberTooLargeText(name, limit_));
    unz64_file_pos position = entry.position;
    Check(unzGoToFilePos64(zip_, &position));
    const int opened = unzOpenCurrentFile(zip_);
    Rethrow();
    if (opened != UNZ_OK) throw ArchiveError(DamagedArchiveText(name, "its local header cannot be read"));
    ArchivedRom rom{entry.shown, name, Bytes(static_cast<std::size_t>(entry.info.uncompressed_size))};
    std::size_t done = 0;
    while (done < rom.bytes.size()) {
      const auto want = static_cast<unsigned>(std::min(rom.bytes.size() - done, kPiece));
      const int read = unzReadCurrentFile(zip_, rom.bytes.data() + done, want);
      Rethrow();
      if (read < 0) {
        unzCloseCurrentFile(zip_);
        throw ArchiveError(read == Z_DATA_ERROR ? DamagedArchiveText(name, "its compressed data is not valid")
                                                : CutShortArchiveText(name));
      }
      if (read == 0) break;
      done += static_cast<std::size_t>(read);
    }
    const int closed = unzCloseCurrentFile(zip_);
    Rethrow();
    if (done < rom.bytes.size()) throw ArchiveError(CutShortArchiveText(name));
    if (closed == UNZ_CRCERROR)
      throw ArchiveError(MemberCrcText(name, Crc32(rom.bytes), static_cast<std::uint32_t>(entry.info.crc)));
    if (closed != UNZ_OK) throw ArchiveError(DamagedArchiveText(name, ""));
    file_.Close();
    return rom;
  }

  ArchiveFile file_;
  std::string shown_;
  std::uint64_t limit_;
  ZipStream stream_{};
  unzFile zip_ = nullptr;
};

// The name a gzip file's content goes by: the one its header stores, else its own without .gz.
std::string GzipMemberName(const gz_header& header, std::string_view shown) {
  if (header.done == 1 && header.name && header.name[0] != '\0')
    return std::string(reinterpret_cast<const char*>(header.name));
  const std::size_t slash = shown.find_last_of("/\\");
  std::string own(slash == std::string_view::npos ? shown : shown.substr(slash + 1));
  for (const std::string_view suffix : {".gz", ".gzip", ".GZ"})
    if (own.size() > suffix.size() && own.ends_with(suffix)) return own.substr(0, own.size() - suffix.size());
  return own;
}

// A gzip file inflated whole, member after member, stopping past `limit` bytes.
ArchivedRom TakeFromGzip(const std::string& path, std::string_view shown, const MemberChoice& choice, Host& host,
                         std::uint64_t limit) {
  ArchiveFile file(path, host);
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 16) != Z_OK) throw std::bad_alloc();
  struct End {
    z_stream* stream;
    ~End() { inflateEnd(stream); }
  } end{&stream};
  Bytes name(kMaxArchiveName + 1);
  gz_header header{};
  header.name = name.data();
  header.name_max = static_cast<uInt>(name.size());
  inflateGetHeader(&stream, &header);

  Bytes in(kPiece);
  Bytes out;
  std::int64_t position = 0;
  bool ended = false;  // the last member's trailer has been read
  std::optional<std::string> member;
  const auto named = [&] {
    if (!member) {
      if (header.done == 1 && header.name && std::memchr(header.name, '\0', header.name_max) == nullptr)
        throw ArchiveError(LongMemberNameText(shown, kMaxArchiveName));
      std::string raw = GzipMemberName(header, shown);
      const std::string escaped = ShownMember(raw);
      if (const std::string_view why = HostileBecause(raw); !why.empty())
        throw ArchiveError(HostileMemberText(shown, escaped, why));
      member = escaped;
    }
    return ArchiveMemberName(shown, *member);
  };
  bool atEnd = false;  // every byte of the file has been handed to inflate
  const auto more = [&](std::size_t keep) {
    if (keep > 0) std::memmove(in.data(), stream.next_in, keep);
    const std::size_t read = file.ReadAt(position, std::span(in).subspan(keep));
    position += static_cast<std::int64_t>(read);
    atEnd = position >= file.size();
    stream.next_in = in.data();
    stream.avail_in = static_cast<uInt>(keep + read);
  };
  for (;;) {
    if (stream.avail_in == 0 && !atEnd) more(0);
    if (ended) {
      if (stream.avail_in == 0 && atEnd) break;
      // Another member follows only where gzip's signature does; anything else is damage.
      if (stream.avail_in < 2 && !atEnd) more(stream.avail_in);
      if (stream.avail_in < 2 || stream.next_in[0] != 0x1F || stream.next_in[1] != 0x8B)
        throw ArchiveError(DamagedArchiveText(shown, "bytes that are no part of its compressed data follow it"));
      inflateReset(&stream);
      ended = false;
    }
    // Room for the limit and one byte more, so that a larger content is told as such.
    const std::size_t room = std::min<std::uint64_t>(kPiece, limit + 1 - out.size());
    const std::size_t before = out.size();
    out.resize(before + room);
    stream.next_out = out.data() + before;
    stream.avail_out = static_cast<uInt>(room);
    const int status = inflate(&stream, Z_NO_FLUSH);
    out.resize(before + room - stream.avail_out);
    if (status == Z_DATA_ERROR) {
      const std::string why = stream.msg ? stream.msg : "";
      if (why == "incorrect data check" || why == "incorrect length check")
        throw ArchiveError(DamagedArchiveText(named(), "its CRC-32 or size does not match its content"));
      throw ArchiveError(DamagedArchiveText(shown, "its compressed data is not valid"));
    }
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    if (status == Z_NEED_DICT || status == Z_STREAM_ERROR) throw ArchiveError(DamagedArchiveText(shown, ""));
    if (out.size() > limit) throw ArchiveError(MemberTooLargeText(named(), limit));
    if (status == Z_STREAM_END) ended = true;
    // No progress with every byte given: the file ends inside its compressed data.
    else if (status == Z_BUF_ERROR && stream.avail_in == 0 && atEnd)
      break;
  }
  if (!ended) throw ArchiveError(CutShortArchiveText(shown));
  file.Close();
  std::string taken = named();
  if (!choice.name.empty() && choice.name != *member) throw ArchiveError(NoSuchMemberText(shown, choice.name));
  return {*member, std::move(taken), std::move(out)};
}

}  // namespace

bool IsRomArchive(FileKind kind) { return kind == FileKind::Zip || kind == FileKind::Gzip; }

ArchivedRom TakeRomOut(const std::string& path, std::string_view shown, FileKind kind, const MemberChoice& choice,
                       std::string_view pickWayOut, Host& host, std::uint64_t limit) {
  if (kind == FileKind::Gzip) return TakeFromGzip(path, shown, choice, host, limit);
  // A file that starts with the marker of a split archive's first part holds no directory.
  const Bytes head = ReadFileStart(path, 4, host);
  if (head.size() == 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 7 && head[3] == 8)
    throw ArchiveError(SplitArchiveText(shown));
  ZipReader zip(path, shown, host, limit);
  return zip.Take(choice, pickWayOut);
}

std::string RomFileNameOfMember(std::string_view member) {
  const std::size_t slash = member.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? member : member.substr(slash + 1));
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return (name.empty() ? std::string("rom") : name) + ".nes";
}

}  // namespace zelvano
