/*
 * Writes a list of edits into its own copy of a table.
 */
#include "core/value_edit.h"

namespace zelvano {

TeamTable Applied(TeamTable table, const TableEdit& edit) {
  for (const ValueEdit& value : edit) ValueOf(table, value.team, value.member, value.characteristic) = value.value;
  return table;
}

}  // namespace zelvano
