#include "cli/json_reader.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <vector>

#include "cli/data_error.h"
#include "core/message_text.h"
#include "cli/input_file.h"
#include "cli/shown_text.h"
#include "core/team_table.h"

namespace zelvano::cli {

namespace {

using nlohmann::json;

std::string LineAndColumn(std::string_view text, std::size_t byte) {
  int line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return std::to_string(line) + ":" + std::to_string(byte - lineStart);
}

// The library's error ids this reader tells apart; its wording is never shown, so a message stays
// short whatever the input holds, and reads the same with another version of the library.
constexpr int kSyntaxError = 101;
constexpr int kNumberOverflow = 406;

bool InNumber(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

bool InWord(char c) {
  return InNumber(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Where the string that byte `at` lies in opens, read from the start of the text; nothing when
// `at` lies outside every string.
std::optional<std::size_t> StringAround(std::string_view text, std::size_t at) {
  std::optional<std::size_t> open;
  for (std::size_t i = 0; i < at && i < text.size(); ++i) {
    if (!open) {
      if (text[i] == '"') open = i;
    } else if (text[i] == '\\') {
      ++i;  // an escaped character never closes the string
    } else if (text[i] == '"') {
      open.reset();
    }
  }
  return open;
}

// Our words for a fault the parser met at byte `at` of `text` (0-based; text.size() is the end),
// from the kind of fault and the text itself. From a stream, `text` is what has come: a word is
// quoted as far as it has, rather than wait for the rest.
std::string SyntaxReason(std::string_view text, std::size_t at, int id) {
  if (id == kNumberOverflow) {
    std::size_t start = std::min(at + 1, text.size());
    while (start > 0 && InNumber(text[start - 1])) --start;
    std::size_t end = start;
    while (end < text.size() && InNumber(text[end])) ++end;
    return Quoted(text.substr(start, end - start)) + " is too large a number";
  }
  if (id != kSyntaxError) return "this is not valid JSON";
  if (const std::optional<std::size_t> open = StringAround(text, at)) {
    const std::string_view string = text.substr(*open + 1, at - *open - 1);
    if (at >= text.size()) return "the string " + Quoted(string) + " is not closed";
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", byte);
      return "the string " + Quoted(string) + " holds the control byte " + ShownText(text.substr(at, 1)) +
             "; JSON writes it " + escape;
    }
    if (byte >= 0x80) return "the string " + Quoted(string) + " is not UTF-8 text at " + ShownText(text.substr(at, 1));
    std::size_t backslashes = 0;
    while (backslashes < string.size() && string[string.size() - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 1)
      return "the string " + Quoted(string.substr(0, string.size() - 1)) + " has the escape " +
             Quoted(text.substr(at - 1, 2)) + ", which JSON does not know";
    return "the string " + Quoted(string) + " goes on with " + Quoted(text.substr(at, 1)) +
           ", which a JSON string cannot hold there";
  }
  if (at >= text.size()) return "the text ends before the JSON does";
  // The word the fault lies in, or ends: "tru" of "tru e", "0x12".
  std::size_t start = at;
  while (start > 0 && InWord(text[start - 1])) --start;
  std::size_t end = at + 1;
  if (InWord(text[at]))
    while (end < text.size() && InWord(text[end])) ++end;
  else if (start < at)
    end = at;
  return "unexpected " + Quoted(text.substr(start, end - start));
}

// Builds the document from the parser's events, keeping what the checks need; nlohmann's
// callback parser, which the duplicate check once used, slows down as the input grows.
class Builder {
public:
  using string_t = json::string_t;

  explicit Builder(InputText& input) : input_(input), fileName_(input.name()) {}

  json Take() { return std::move(root_); }

  bool null() { return Value(json(nullptr)); }
  bool boolean(bool value) { return Value(json(value)); }
  bool number_integer(json::number_integer_t value) { return Value(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return Value(json(value)); }
  // A team table holds only integers, so any other number is only ever named, as written.
  bool number_float(json::number_float_t, const string_t& written) {
    return Value(json::binary(json::binary_t::container_type(written.begin(), written.end()), kWrittenNumber));
  }
  bool string(string_t& value) { return Value(json(std::move(value))); }
  bool binary(json::binary_t&) { return true; }  // never met in JSON text
  bool start_object(std::size_t) { return Open(false); }
  bool start_array(std::size_t) { return Open(true); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(string_t& key) {
    Frame& frame = frames_.back();
    frame.key = key;
    frame.keep = ++frame.count <= kKeptChildren;
    // Keys are names: two that write the same one (" HP" and "hp") are the same key.
    if (!frame.keys.insert(FoldedName(key)).second)
      throw DataError(AboutFile(fileName_, Path() + ": appears twice").Text());
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    // `position` counts the bytes read, the faulty one last (the end of the text counts as one).
    const std::size_t at = position > 0 ? position - 1 : 0;
    throw DataError(fileName_ + ":" + LineAndColumn(input_.text(), position) + ": " +
                    SyntaxReason(input_.text(), at, error.id));
  }

private:
  // An open list or object.
  struct Frame {
    bool array = false;
    std::size_t count = 0;  // children begun so far
    std::string key;        // the object's latest key
    bool keep = false;      // whether the latest key's value is kept
    std::set<std::string> keys;
    json* node = nullptr;  // where its kept children go; nullptr when it is not kept itself
  };

  // "teams[0].members[2].hp": where the parse stands.
  std::string Path() const {
    std::string path;
    for (const Frame& frame : frames_) {
      if (frame.array) {
        if (frame.count > 0) path += "[" + std::to_string(frame.count - 1) + "]";
      } else if (frame.count > 0) {
        path += (path.empty() ? "" : ".") + ShownText(frame.key);
      }
    }
    return path;
  }

  // Counts the child about to begin in a list; an object counts its keys instead.
  void BeginChild() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
  }

  // Puts a value where the parse stands; returns it, or nullptr when it is past what is kept.
  json* Attach(json&& value) {
    if (frames_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& frame = frames_.back();
    if (!frame.node || !(frame.array ? frame.count <= kKeptChildren : frame.keep)) return nullptr;
    if (frame.array) {
      frame.node->push_back(std::move(value));
      return &frame.node->back();
    }
    json& slot = (*frame.node)[frame.key];
    slot = std::move(value);
    return &slot;
  }

  bool Value(json&& value) {
    BeginChild();
    Attach(std::move(value));
    return true;
  }

  bool Open(bool array) {
    BeginChild();
    if (frames_.size() >= kNestingLimit) {
      const std::string path = Path();
      throw DataError(AboutFile(fileName_, (path.empty() ? "" : path + ": ") + "nested deeper than " +
                                               std::to_string(kNestingLimit) + " levels")
                          .Text());
    }
    json* node = Attach(array ? json::array() : json::object());
    frames_.push_back(Frame{array, 0, {}, false, {}, node});
    return true;
  }

  bool Close() {
    frames_.pop_back();
    return true;
  }

  InputText& input_;
  const std::string& fileName_;
  json root_;
  std::vector<Frame> frames_;
};

}  // namespace

namespace {

// The input's bytes as the parser reads them, read on as it goes. The parser takes a NUL byte for
// the end of the text, so one reaches it as a control byte, which it refuses where it stands like
// any other: in a string, between values, or after the document.
class ParsedBytes {
public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  ParsedBytes() = default;  // the end
  explicit ParsedBytes(InputText& input) : input_(&input) {}

  char operator*() const {
    const char byte = input_->text()[at_];
    return byte == '\0' ? '\x01' : byte;
  }
  ParsedBytes& operator++() {
    ++at_;
    return *this;
  }
  ParsedBytes operator++(int) {
    ParsedBytes was = *this;
    ++at_;
    return was;
  }
  bool operator==(const ParsedBytes& other) const { return Ended() == other.Ended() && (Ended() || at_ == other.at_); }

private:
  bool Ended() const { return input_ == nullptr || !input_->Has(at_); }

  InputText* input_ = nullptr;
  std::size_t at_ = 0;
};

}  // namespace

json ReadJson(InputText& input) {
  Builder builder(input);
  json::sax_parse(ParsedBytes(input), ParsedBytes(), &builder);
  return builder.Take();
}

}  // namespace zelvano::cli
