#pragma once

// A test seam in the file layer: makes a chosen write fail as a failing disk would, so that the
// recovery after a partial write can be tested on real files.

namespace zelvano {

// Makes the `ordinal`-th WriteExact from now (1 is the next one) fail with "I/O error 5";
// 0 turns the fault off.
void FailWriteForTesting(int ordinal) noexcept;

// True when this write is the one chosen to fail; counts the write.
bool ConsumeWriteFault() noexcept;

}  // namespace zelvano
