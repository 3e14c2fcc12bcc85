#include "json_reader.h"

#include <set>
#include <vector>

#include "data_error.h"
#include "input_file.h"
#include "shown_text.h"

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

// nlohmann's text without its own prefix and position ("syntax error while parsing value ...",
// "number overflow parsing '...'"), with the token it quotes cut as a message may show it.
std::string Reason(std::string reason) {
  if (reason.starts_with("[json.exception.")) reason.erase(0, reason.find("] ") + 2);
  if (reason.starts_with("parse error")) reason.erase(0, reason.find(": ") + 2);
  // The token follows "last read: " or, for a number, "parsing "; a text after it may quote more.
  const std::size_t lastRead = reason.find("last read: '");
  const std::size_t open = lastRead != std::string::npos ? lastRead + 11 : reason.find('\'');
  std::size_t close = reason.find("'; ", open + 1);
  if (close == std::string::npos) close = reason.rfind('\'');
  if (open != std::string::npos && close > open)
    reason = reason.substr(0, open) + Quoted(reason.substr(open + 1, close - open - 1)) + reason.substr(close + 1);
  return reason;
}

// Builds the document from the parser's events, keeping what the checks need; nlohmann's
// callback parser, which the duplicate check once used, slows down as the input grows.
class Builder {
public:
  using string_t = json::string_t;

  Builder(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName) {}

  json Take() { return std::move(root_); }

  bool null() { return Value(json(nullptr)); }
  bool boolean(bool value) { return Value(json(value)); }
  bool number_integer(json::number_integer_t value) { return Value(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return Value(json(value)); }
  bool number_float(json::number_float_t value, const string_t&) { return Value(json(value)); }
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
    if (!frame.keys.insert(std::move(key)).second) throw DataError(fileName_ + ": " + Path() + ": appears twice");
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    throw DataError(fileName_ + ":" + LineAndColumn(text_, position) + ": " + Reason(error.what()));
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
      throw DataError(fileName_ + ": " + (path.empty() ? "" : path + ": ") + "nested deeper than " +
                      std::to_string(kNestingLimit) + " levels");
    }
    json* node = Attach(array ? json::array() : json::object());
    frames_.push_back(Frame{array, 0, {}, false, {}, node});
    return true;
  }

  bool Close() {
    frames_.pop_back();
    return true;
  }

  std::string_view text_;
  const std::string& fileName_;
  json root_;
  std::vector<Frame> frames_;
};

}  // namespace

json ReadJson(std::string_view text, const std::string& fileName) {
  Builder builder(text, fileName);
  json::sax_parse(text.begin(), text.end(), &builder);
  return builder.Take();
}

}  // namespace zelvano::cli
