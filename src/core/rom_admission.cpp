#include "core/rom_admission.h"

#include <utility>

namespace zelvano {

NotAdmittedError::NotAdmittedError(FileMessage message)
    : std::runtime_error(message.Text()), message_(std::move(message)) {}

RomLayout AdmittedLayout(std::string_view name, std::span<const std::uint8_t> head, LayoutRequest request,
                         const LayoutWayOut& wayOut) {
  if (request == LayoutRequest::Forced) return RomLayout::WithHeader;
  const FileKind kind = KindOfHead(head);
  if (HasInesSignature(kind)) {
    if (request == LayoutRequest::Headerless) throw NotAdmittedError(HasInesHeaderText(name, wayOut.hasHeader));
    return RomLayout::WithHeader;
  }
  if (kind != FileKind::Unknown) throw NotAdmittedError(NotARomText(name, KindDescription(kind), KindAdvice(kind)));
  if (request == LayoutRequest::Usual) throw NotAdmittedError(NoInesHeaderText(name, wayOut.noHeader));
  return RomLayout::Headerless;
}

}  // namespace zelvano
