#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/input_file.h"

namespace zelvano::cli {

struct CsvRow {
  int line;  // where the row starts, from 1
  std::vector<std::string> fields;
};

// Splits RFC 4180 text (comma, double quotes, CRLF or LF) into rows, handing each to `onRow` as
// soon as it ends, while the input is still coming, so a fault early in a large file or a
// stream is met early; blank lines are skipped. Throws DataError "<name>:<line>: ..." for a quote
// left open, text after a closing quote, or a line longer than kLineLimit bytes.
void ReadCsv(InputText& input, const std::function<void(const CsvRow&)>& onRow);

}  // namespace zelvano::cli
