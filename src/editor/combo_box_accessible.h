#pragma once

// How a screen reader is told what a combo box is. On Linux, Qt names a combo box by its current
// item and leaves its accessible name unused, so the team list would be announced as "Nekketsu"
// rather than as the list it is. Installed, a combo box given an accessible name is named by it,
// and one without is named by its current item as before; its value, children and actions stay
// as Qt gives them.

namespace zelvano {

// Makes combo boxes announce their accessible names; once per process, later calls do nothing.
// Where Qt already names a combo box by its accessible name (Windows) it installs nothing.
void InstallComboBoxAccessible();

}  // namespace zelvano
