#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvano::cli {

struct CsvRow {
  int line;  // where the row starts, from 1
  std::vector<std::string> fields;
};

// Splits RFC 4180 text (comma, double quotes, CRLF or LF, an optional UTF-8 byte-order mark)
// into rows, handing each to `onRow` as soon as it ends, so a fault early in a large file is
// met early; blank lines are skipped. Throws DataError "<fileName>:<line>: ..." for a quote left
// open, text after a closing quote, or a line longer than kLineLimit bytes (input_file.h).
void ReadCsv(std::string_view text, const std::string& fileName, const std::function<void(const CsvRow&)>& onRow);

}  // namespace zelvano::cli
