/*
 * Splits CSV text into rows in one pass, asking the input for each position before reading it.
 * Fields gather in one buffer, and three small closures keep the line count, the field ends and
 * the row ends in step. A finished row goes straight to the callback.
 */
#include "cli/csv_reader.h"

#include "cli/data_error.h"
#include "cli/input_file.h"

namespace zelvano::cli {

void ReadCsv(InputText& input, const std::function<void(const CsvRow&)>& onRow) {
  const std::string& fileName = input.name();
  const std::string& text = input.text();
  CsvRow row{1, {}};
  std::string field;
  bool rowHasText = false;
  int line = 1;
  std::size_t lineStart = 0;
  std::size_t i = 0;

  const auto newLine = [&] {
    // Must run while i is still on the line break, as the next line starts at i + 1.
    ++line;
    lineStart = i + 1;
  };
  const auto endField = [&] {
    row.fields.push_back(std::move(field));
    field.clear();
  };
  const auto endRow = [&] {
    endField();
    // A blank line ends as one empty field without text and is dropped; a line holding just "" has
    // set rowHasText and is passed on.
    if (rowHasText || row.fields.size() > 1) onRow(row);
    row = CsvRow{line, {}};
    rowHasText = false;
  };

  while (input.Has(i)) {
    if (i - lineStart >= kLineLimit) RefuseLongLine(fileName, line);
    const char c = text[i];
    if (c == '"' && field.empty()) {
      rowHasText = true;
      const int opened = line;
      ++i;
      while (true) {
        if (!input.Has(i)) throw DataError(fileName + ":" + std::to_string(opened) + ": a quoted field is not closed");
        if (i - lineStart >= kLineLimit) RefuseLongLine(fileName, line);
        if (text[i] == '"') {
          if (input.Has(i + 1) && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (text[i] == '\n') newLine();
        field += text[i++];
      }
      if (input.Has(i) && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
        throw DataError(fileName + ":" + std::to_string(line) + ": text after a closing quote");
      continue;
    }
    if (c == ',') {
      endField();
      ++i;
    } else if (c == '\r' && input.Has(i + 1) && text[i + 1] == '\n') {
      ++i;
    } else if (c == '\n') {
      // Counted before the row ends, so that the next row is given its own line number.
      newLine();
      ++i;
      endRow();
    } else {
      rowHasText = true;
      field += c;
      ++i;
    }
  }
  // Hands over a last row that has no line break after it.
  if (rowHasText || !row.fields.empty() || !field.empty()) endRow();
}

}  // namespace zelvano::cli
