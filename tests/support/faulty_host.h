#pragma once

// A host for test programs: the system's own file calls, except that a chosen call of Write,
// Close or Flush fails as a failing disk would. A test program links faulty_host.cpp in place of
// the shipped programs' host (see tests/CMakeLists.txt), so the shipped programs hold no fault.

#include "rom_io_error.h"

namespace zelvano::testing {

enum class HostCall { Write, Close, Flush };

// Makes the `nth` call of `call` from now on (1 is the next one) fail with `error`; 0 disarms it.
// A failing Write writes nothing; a failing Close has closed the handle, as the host's own does;
// a failing Flush flushes nothing.
void FailHostCall(HostCall call, int nth, const RomIoError& error = RomIoError::Other(5));

// Arms the faults named in the environment: ZELVANO_FAIL_WRITE, ZELVANO_FAIL_CLOSE and
// ZELVANO_FAIL_FLUSH, each "N" (the N-th call fails with "I/O error 5") or "N:E" (with the host's
// error number E as the host maps it, 28 being "Disk full" on Linux, say).
void ArmHostFaultsFromEnvironment();

}  // namespace zelvano::testing
