/*
 * Counts writes down to the chosen one, which fails once.
 */
#include "write_fault.h"

namespace zelvano {

namespace {
int writesUntilFault = 0;
}

void FailWriteForTesting(int ordinal) noexcept { writesUntilFault = ordinal; }

// From 2, calls give false, true, then false, since 0 is not decremented.
bool ConsumeWriteFault() noexcept { return writesUntilFault > 0 && --writesUntilFault == 0; }

}  // namespace zelvano
