#include "host/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvano {
namespace {

using namespace std::string_literals;

// What a terminal would act on, what no one can see, and what is no UTF-8 are written out; every
// other character stays as it is, whatever its script.
TEST(EscapedText, WritesOutWhatATerminalActsOnOrNoOneSees) {
  struct Row {
    std::string text;
    std::string shown;
  };
  for (const Row& row : {
           Row{"game.nes", "game.nes"}, Row{"C:\\roms\\é チーム €.nes", "C:\\roms\\é チーム €.nes"},
           Row{"x\x1b[31m.nes", "x\\x1B[31m.nes"}, Row{"two\nlines\r\t", "two\\x0Alines\\x0D\\x09"},
           Row{"nul\0del\x7f"s, "nul\\x00del\\x7F"},
           Row{"csi\xC2\x9B"
               "31m",
               "csi\\xC2\\x9B31m"},                                       // C1: U+009B
           Row{"\xEF\xBB\xBFReihou", "\\xEF\\xBB\\xBFReihou"},            // a byte-order mark
           Row{"evil\xE2\x80\xAEsen.exe", "evil\\xE2\\x80\\xAEsen.exe"},  // right-to-left override
           Row{"zero\xE2\x80\x8Bwidth", "zero\\xE2\\x80\\x8Bwidth"},
           Row{"latin\xE9", "latin\\xE9"},                  // Latin-1, no UTF-8
           Row{"cut\xE3\x83", "cut\\xE3\\x83"},             // a character cut short
           Row{"long\xC0\xAF", "long\\xC0\\xAF"},           // an overlong "/"
           Row{"half\xED\xA0\x80", "half\\xED\\xA0\\x80"},  // a surrogate
       }) {
    EXPECT_EQ(EscapedText(row.text), row.shown) << row.shown;
    EXPECT_EQ(ShownName(row.text), row.shown) << row.shown;
  }
  // A name is never cut, however long.
  EXPECT_EQ(ShownName(std::string(5000, 'x')), std::string(5000, 'x'));
}

TEST(EscapedText, ShowsOneCharacterAtATime) {
  std::string out;
  EXPECT_EQ(AppendShownCharacter("\xC3\xA9x", 0, out), 2u);
  EXPECT_EQ(AppendShownCharacter("\xEF\xBB\xBFx", 0, out), 3u);
  EXPECT_EQ(AppendShownCharacter("\xFFx", 0, out), 1u);
  EXPECT_EQ(out, "\xC3\xA9\\xEF\\xBB\\xBF\\xFF");
}

}  // namespace
}  // namespace zelvano
