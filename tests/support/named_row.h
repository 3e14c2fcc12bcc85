#pragma once

#include <ostream>

namespace zelvano::testing {

// Prints a table row by its name, so a failing case reads as its name rather than raw bytes.
// Bring it into the rows' namespace with `using testing::PrintTo;`.
template <typename Row>
requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

}  // namespace zelvano::testing
