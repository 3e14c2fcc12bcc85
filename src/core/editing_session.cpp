#include "core/editing_session.h"

#include <utility>

#include "core/message_text.h"
#include "core/rom_size_limit.h"
#include "host/rom_io_error.h"

namespace zelvano {

EditingSession::EditingSession(TeamTableFile file, Admission admission, const LayoutWayOut& wayOut,
                               const std::string& name)
    : file_(std::move(file)) {
  if (admission != Admission::AnyFile) Take(file_.ReadOpening(), admission, wayOut, name);
}

EditingSession::EditingSession(TeamTableFile file, FileOpening opening, Admission admission, const LayoutWayOut& wayOut,
                               const std::string& name)
    : file_(std::move(file)) {
  Take(std::move(opening), admission, wayOut, name);
}

void EditingSession::Take(FileOpening opening, Admission admission, const LayoutWayOut& wayOut,
                          const std::string& name) {
  if (admission == Admission::RomImage) CheckRomSize(static_cast<std::uint64_t>(opening.size));
  if (admission != Admission::AnyFile)
    AdmittedLayout(name.empty() ? file_.path() : name, opening.head,
                   file_.layout() == RomLayout::Headerless ? LayoutRequest::Headerless : LayoutRequest::Usual, wayOut);
  // An admitted file's header may put the records elsewhere than asked: after a trainer it
  // declares. Any other file is read where it was asked to be, whatever the look found (the look
  // may be of the file as it was opened, kept elsewhere).
  if (admission != Admission::AnyFile) file_ = file_.InLayout(opening.layout);
  looked_ = true;
  asOpened_ = std::move(opening.table);
}

std::optional<int> EditingSession::shownTeam() const noexcept {
  return shown_ ? std::optional<int>(shown_->team) : std::nullopt;
}

TeamRecordBytes EditingSession::ShowTeam(int team) {
  shown_.reset();
  const TeamRecordBytes record = file_.ReadTeam(team);
  shown_ = ShownRecord{team, record};
  return record;
}

SavedRecord EditingSession::SaveTeam(int team, const TeamRecordTexts& texts, ConversionRule rule) {
  // Values that were not read from this team of this file would overwrite it with another's.
  if (shownTeam() != team) throw std::runtime_error(NotShownTeamText(kTeamNames.at(static_cast<std::size_t>(team))));
  TeamRecordBytes written{};
  file_.WriteTeam(team, [&](TeamRecordBytes& record) { written = record = ConvertedRecord(texts, rule); });
  const bool changed = written != shown_->record;
  shown_->record = written;
  return {written, changed};
}

TeamTable EditingSession::TableAsOpened() const {
  if (asOpened_) return *asOpened_;
  if (!looked_) return file_.ReadTable();
  // The look found the file too short for the records: what reading them then would have thrown.
  RomIoError error = RomIoError::Known(RomIoError::kReadBeyondEnd);
  error.NameIfUnnamed(file_.path());
  throw error;
}

std::vector<ValueChange> EditingSession::Changes() const {
  const TeamTable opened = TableAsOpened();
  return ChangedValues(opened, file_.ReadTable());
}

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
