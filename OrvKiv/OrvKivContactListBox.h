// A list box of contacts kept in step with a contact table: each item carries
// its contact's key as its object, the selected item is the table's current
// contact, and a click moves the table.
#pragma once

class TOrvCustomListBox;
class TOrvTable;

// Selects the item of the table's current contact (the table must be open
// and hold rows; otherwise nothing changes).
void SetContactListBoxIndex(TOrvCustomListBox* ListBox, TOrvTable* ContactTable);
// Moves the table to the selected item's contact unless it is there already;
// the list does not repaint while the table moves.
void HandleContactListBoxClick(TOrvCustomListBox* ListBox, TOrvTable* ContactTable);
