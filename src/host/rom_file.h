#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/host_file.h"

namespace zelvano {

// A file reached in raw bytes through checked steps; each step throws RomIoError at once,
// naming the bound path.
// It owns its handle: rebinding or destroying it closes whatever is still open.
class RomFileObject {
public:
  enum class State { Closed, OpenForRead, OpenForWrite };

  // Makes its file calls through `host`, which must outlive it.
  explicit RomFileObject(Host& host = SystemHost()) : host_(&host) {}
  RomFileObject(const RomFileObject&) = delete;
  RomFileObject& operator=(const RomFileObject&) = delete;
  ~RomFileObject();

  // Closes any open handle and binds the path; touches no file.
  void Bind(std::string path);

  // Opens the bound, existing file for reading only.
  void OpenForRead();

  // Opens the bound, existing file for writing only; never creates or truncates it.
  void OpenForWrite();

  // Moves to an absolute byte position; at or past the end is accepted.
  void Seek(std::int64_t position);

  // Fills `into` from the current position; a short read fails with "Read beyond end of file".
  void ReadExact(std::span<std::uint8_t> into);

  // Writes all of `from` at the current position; a short write fails with "Disk full".
  void WriteExact(std::span<const std::uint8_t> from);

  // The open file's size in bytes.
  std::int64_t Size() const;

  // Closes the file and returns to the closed state.
  void Close();

  // Drops the handle without reporting; for paths that are already failing.
  void Abandon() noexcept;

  State state() const noexcept { return state_; }
  const std::string& path() const noexcept { return path_; }

private:
  void Open(host::Access access, State state);
  host::Handle RequireOpen() const;
  host::Handle RequireOpen(State wanted) const;

  Host* host_;
  std::string path_;
  State state_ = State::Closed;
  host::Handle handle_ = host::kNoHandle;
};

}  // namespace zelvano
