/*
 * Turns a file's first bytes and the layout asked for into the layout to read it in, or throws a
 * refusal. CheckRomImage runs the size check, then AdmittedLayout, then the check for a team's
 * record, which needs the layout found.
 */
#include "core/rom_admission.h"

#include <utility>

#include "core/rom_archive.h"
#include "core/rom_size_limit.h"
#include "core/team_table.h"
#include "host/rom_io_error.h"

namespace zelvano {

// The base class is built first, so Text() reads `message` before it is moved from.
NotAdmittedError::NotAdmittedError(FileMessage message)
    : std::runtime_error(message.Text()), message_(std::move(message)) {}

RomLayout AdmittedLayout(std::string_view name, std::span<const std::uint8_t> head, LayoutRequest request,
                         const LayoutWayOut& wayOut) {
  if (request == LayoutRequest::Forced) return LayoutOfHead(head, request);
  const FileKind kind = KindOfHead(head);
  if (HasInesSignature(kind)) {
    if (request == LayoutRequest::Headerless) throw NotAdmittedError(HasInesHeaderText(name, wayOut.hasHeader));
    return LayoutOfHead(head, request);
  }
  if (IsRomArchive(kind) && !wayOut.archiveInPlace.empty())
    throw OtherKindError(ArchiveInPlaceText(name, KindDescription(kind), wayOut.archiveInPlace), kind);
  if (kind != FileKind::Unknown) throw OtherKindError(NotARomText(name, KindDescription(kind), KindAdvice(kind)), kind);
  if (request == LayoutRequest::Usual) throw NotAdmittedError(NoInesHeaderText(name, wayOut.noHeader));
  return LayoutOfHead(head, request);
}

RomLayout CheckRomImage(std::string_view name, std::uint64_t size, std::span<const std::uint8_t> head,
                        LayoutRequest request, const LayoutWayOut& wayOut, int team) {
  CheckRomSize(size);
  const RomLayout layout = AdmittedLayout(name, head, request, wayOut);
  // The sum is where the record ends, so a file ending exactly there passes; a trainer moves that
  // end 512 bytes later.
  if (size < static_cast<std::uint64_t>(TeamOffset(team, layout) + kTeamRecordSize))
    throw RomIoError::Known(RomIoError::kReadBeyondEnd);
  return layout;
}

}  // namespace zelvano
