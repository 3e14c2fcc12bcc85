/*
 * Runs ApplicationTitle over sample program paths and compares each title, as UTF-8, with the
 * expected one.
 */
#include "guard/application_title.h"

#include <gtest/gtest.h>

namespace zelvano {
namespace {

TEST(ApplicationTitle, IsTheFileNameCutAtItsFirstDotWithTheRestLowerCased) {
  struct Row {
    const char* path;
    const char* title;
  };
  // "/x/Abc.Def.exe" gives "Abc", while ".hidden" starts with its first dot, so nothing is left.
  for (const Row row :
       {Row{"/usr/lib/zelvano-editor/zelvano_editor", "zelvano_editor"}, Row{"/opt/tools/Abc.Def", "Abc"},
        Row{"/games/MyEditor.exe", "Myeditor"}, Row{"/x/Abc.Def.exe", "Abc"}, Row{"/x/ZELVANO", "Zelvano"},
        Row{"/x/Z", "Z"}, Row{"/x/.hidden", ""}, Row{"relative/ÄBC.bin", "Äbc"}}) {
    EXPECT_EQ(ApplicationTitle(QString::fromUtf8(row.path)).toStdString(), row.title) << row.path;
  }
}

}  // namespace
}  // namespace zelvano
