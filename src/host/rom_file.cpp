/*
 * Keeps one file handle behind a small state machine: Bind sets the path, Open takes a handle for
 * reading or writing, and each later step checks the state before it calls the host. The steps run
 * inside OnFile, so a RomIoError leaves with the bound path on it, while a std::logic_error for a
 * wrong order of calls passes through unchanged.
 */
#include "host/rom_file.h"

#include <stdexcept>
#include <utility>

namespace zelvano {

RomFileObject::~RomFileObject() { Abandon(); }

void RomFileObject::Bind(std::string path) {
  Abandon();
  path_ = std::move(path);
}

void RomFileObject::Open(host::Access access, State state) {
  Abandon();
  // If the host throws here, the object stays closed, as Abandon left it.
  handle_ = OnFile(path_, [&] { return host_->Open(path_, access); });
  state_ = state;
}

void RomFileObject::OpenForRead() { Open(host::Access::Read, State::OpenForRead); }

void RomFileObject::OpenForWrite() { Open(host::Access::Write, State::OpenForWrite); }

host::Handle RomFileObject::RequireOpen() const {
  // A step on a file that is not open is a programming error, not a file failure.
  if (state_ == State::Closed) throw std::logic_error("ROM file step on a closed file");
  return handle_;
}

host::Handle RomFileObject::RequireOpen(State wanted) const {
  if (state_ != wanted) throw std::logic_error("ROM file step on a file not open for it");
  return handle_;
}

void RomFileObject::Seek(std::int64_t position) {
  OnFile(path_, [&] { host_->Seek(RequireOpen(), position); });
}

void RomFileObject::ReadExact(std::span<std::uint8_t> into) {
  OnFile(path_, [&] {
    if (host_->Read(RequireOpen(State::OpenForRead), into) < into.size())
      throw RomIoError::Known(RomIoError::kReadBeyondEnd);
  });
}

void RomFileObject::WriteExact(std::span<const std::uint8_t> from) {
  OnFile(path_, [&] {
    if (host_->Write(RequireOpen(State::OpenForWrite), from) < from.size())
      throw RomIoError::Known(RomIoError::kDiskFull);
  });
}

std::int64_t RomFileObject::Size() const {
  return OnFile(path_, [&] { return host_->Size(RequireOpen()); });
}

void RomFileObject::Close() {
  const host::Handle handle = RequireOpen();
  // Cleared before the host's close, so that if it throws, the destructor does not close the same
  // handle again.
  handle_ = host::kNoHandle;
  state_ = State::Closed;
  OnFile(path_, [&] { host_->Close(handle); });
}

// Harmless on a closed file, so Bind, Open and the destructor call it unconditionally.
void RomFileObject::Abandon() noexcept {
  if (handle_ != host::kNoHandle) host_->CloseQuietly(handle_);
  handle_ = host::kNoHandle;
  state_ = State::Closed;
}

}  // namespace zelvano
