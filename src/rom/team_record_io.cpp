#include "team_record_io.h"

namespace zelvano {

std::string RomFileName;
RomFileObject RomFile;

namespace {

// Whatever step fails, the handle is closed before the error leaves, so failures never pile up
// descriptors; on success Close has already run and this does nothing.
class CloseOnExit {
public:
  ~CloseOnExit() { RomFile.Abandon(); }
};

}  // namespace

void ReadTeamRecord(int index) {
  CloseOnExit guard;
  RomFile.Bind(RomFileName);
  RomFile.OpenForRead();
  RomFile.Seek(TeamOffset(index));
  RomFile.ReadExact(TeamRecord);
  RomFile.Close();
}

void WriteTeamRecord(int index, const TeamRecordFill& fill) {
  CloseOnExit guard;
  RomFile.Bind(RomFileName);
  RomFile.OpenForWrite();
  RomFile.Seek(TeamOffset(index));
  fill(TeamRecord);
  RomFile.WriteExact(TeamRecord);
  RomFile.Close();
}

}  // namespace zelvano
