#pragma once

// How a screen reader is told what a combo box is. On Linux, Qt names a combo box by its current
// item and leaves its accessible name unused, so the team list would be announced as "Nekketsu"
// rather than as the list it is. Installed, a combo box given an accessible name is named by it,
// offers its current item as its text (what a screen reader reads as its value, once the name no
// longer holds it), and says whether its popup is open; one without is named by its current item
// as before. Its children and actions stay as Qt gives them.

class QComboBox;

namespace zelvano {

// Makes combo boxes announce their accessible names; once per process, later calls do nothing.
// Where Qt already names a combo box by its accessible name (Windows) it installs nothing.
void InstallComboBoxAccessible();

// Keeps `box`'s current item the one selected item of its popup list at all times, and says so
// when it changes. Qt selects it there only while the popup opens, and leaves the item last
// highlighted after an Escape, so a screen reader asking the list would find no item, or another.
void ExposeCurrentItem(QComboBox* box);

}  // namespace zelvano
