#include "core/editing_session.h"

#include <utility>

#include "core/message_text.h"
#include "core/rom_size_limit.h"

namespace zelvano {

EditingSession::EditingSession(TeamTableFile file, Admission admission, const LayoutWayOut& wayOut,
                               const std::string& name)
    : file_(std::move(file)) {
  if (admission == Admission::AnyFile) return;
  FileOpening opening = file_.ReadOpening([&](const FileOpening& look) {
    if (admission == Admission::RomImage) CheckRomSize(static_cast<std::uint64_t>(look.size));
    return AdmittedLayout(name.empty() ? file_.path() : name, look.head,
                          file_.layout() == RomLayout::Headerless ? LayoutRequest::Headerless : LayoutRequest::Usual,
                          wayOut);
  });
  // The header may put the records elsewhere than asked: after a trainer it declares.
  file_ = file_.InLayout(opening.layout);
  asOpened_ = std::move(opening.table);
}

EditingSession EditingSession::Resumed(TeamTableFile file, std::optional<int> shownTeam,
                                       std::optional<TeamTable> asOpened) {
  EditingSession session;
  session.file_ = std::move(file);
  session.shownTeam_ = shownTeam;
  session.asOpened_ = std::move(asOpened);
  return session;
}

TeamRecordBytes EditingSession::ShowTeam(int team) {
  shownTeam_.reset();
  const TeamRecordBytes record = file_.ReadTeam(team);
  shownTeam_ = team;
  return record;
}

TeamRecordBytes EditingSession::SaveTeam(int team, const TeamRecordTexts& texts, ConversionRule rule) const {
  // Values that were not read from this team of this file would overwrite it with another's.
  if (shownTeam_ != team) throw std::runtime_error(NotShownTeamText(kTeamNames.at(static_cast<std::size_t>(team))));
  TeamRecordBytes written{};
  file_.WriteTeam(team, [&](TeamRecordBytes& record) { written = record = ConvertedRecord(texts, rule); });
  return written;
}

TeamTable EditingSession::TableAsOpened() const { return asOpened_ ? *asOpened_ : file_.ReadTable(); }

std::vector<ValueChange> EditingSession::Changes() const { return ChangedValues(TableAsOpened(), file_.ReadTable()); }

TableUpdate EditingSession::Preview(const TableEdit& edit) const {
  TableUpdate update;
  update.before = TableAsOpened();
  update.after = Applied(update.before, edit);
  update.changes = ChangedValues(update.before, update.after);
  return update;
}

TableUpdate EditingSession::Update(const TableEdit& edit,
                                   const std::function<void(const TableUpdate&)>& beforeWrite) const {
  TableUpdate update;
  file_.UpdateTable([&](const TeamTable& locked) {
    update.before = locked;
    update.after = Applied(locked, edit);
    update.changes = ChangedValues(update.before, update.after);
    if (update.changes.empty()) return locked;
    beforeWrite(update);
    return update.after;
  });
  return update;
}

std::vector<PlacedRecord> EditingSession::RecordsToPutBack(const TableUpdate& update) const {
  std::vector<PlacedRecord> records;
  for (int index = 0; index < kTeamCount; ++index) {
    const auto at = static_cast<std::size_t>(index);
    if (update.before[at] != update.after[at])
      records.push_back({TeamOffset(index, file_.layout()), update.before[at]});
  }
  return records;
}

}  // namespace zelvano
