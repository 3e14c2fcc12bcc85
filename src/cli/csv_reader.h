#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvano::cli {

struct CsvRow {
  int line;  // where the row starts, from 1
  std::vector<std::string> fields;
};

// Splits RFC 4180 text (comma, double quotes, CRLF or LF, an optional UTF-8 byte-order mark)
// into rows; blank lines are skipped. Throws DataError "<fileName>:<line>: ..." for a quote left
// open or text after a closing quote.
std::vector<CsvRow> ReadCsv(std::string_view text, const std::string& fileName);

}  // namespace zelvano::cli
