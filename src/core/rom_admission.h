#pragma once

// Whether a file is opened as a ROM, and in which layout: the one rule the editing session applies
// for the command line and the page. (The window takes any file at the table's offsets, as it
// always has.)

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/file_kind.h"
#include "core/message_text.h"
#include "core/rom_layout.h"

namespace zelvano {

// A front end's own words for the way out of a refusal (its flags, its box).
struct LayoutWayOut {
  std::string noHeader;   // for a file without the iNES signature, asked for as usual
  std::string hasHeader;  // for a file with it, asked for as a dump without one
  // For an archive (IsRomArchive) given to be written in place; empty where the ROM is not
  // written in place, and the archive is named as what it is.
  std::string archiveInPlace = {};
};

// A file that is not opened as a ROM as asked; what() is the message, without its final period.
class NotAdmittedError : public std::runtime_error {
public:
  explicit NotAdmittedError(FileMessage message);

  // The refusal in its two parts: the file's name, and what is said of it.
  const FileMessage& message() const noexcept { return message_; }

private:
  FileMessage message_;
};

// A file refused for being of another kind (a patch, a picture, an archive): a front end that
// takes a ROM out of an archive does so on this refusal.
class OtherKindError : public NotAdmittedError {
public:
  OtherKindError(FileMessage message, FileKind kind) : NotAdmittedError(std::move(message)), kind_(kind) {}
  FileKind kind() const noexcept { return kind_; }

private:
  FileKind kind_;
};

// The layout to read the file `name` in, from its first bytes `head` (kFileKindHeadSize of them,
// or all of a shorter file): after its header (and the trainer the header declares) when it has
// the iNES signature and was asked for as usual; without one when asked for as a dump and it has
// neither that signature nor another kind's; at the table's offsets whatever it is when forced
// (LayoutOfHead). Throws NotAdmittedError otherwise: a file of another kind (OtherKindError) is
// named as that kind, never sent to the headerless way out.
RomLayout AdmittedLayout(std::string_view name, std::span<const std::uint8_t> head, LayoutRequest request,
                         const LayoutWayOut& wayOut);

// Whether the file `name` of `size` bytes, whose first bytes are `head`, would be taken as a ROM
// image and show team `team`, told before it is read whole: throws what taking it would, in the
// same order (RomSizeError, NotAdmittedError, then a RomIoError "Read beyond end of file" for a
// file that ends before the team's record), else returns the layout it is read in.
RomLayout CheckRomImage(std::string_view name, std::uint64_t size, std::span<const std::uint8_t> head,
                        LayoutRequest request, const LayoutWayOut& wayOut, int team);

}  // namespace zelvano
