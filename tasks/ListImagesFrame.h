// The small pictures of the task and history lists and of the task-type
// menus: one image list for the whole program, made on first use.
// Index 0 the lookup entry, 1 phone, 2 mail, 3 appointment, 4 to do.
#pragma once

#include "SysTypes.h"

class TCustomImageList;
class TOrvTaskTypeTable;

// The shared list; it lives until the program ends.
TCustomImageList* ListImages();

// The picture of a task type: that of its history type; -1 when the table
// is missing or closed or has no such type.
int GetImageIndexForTaskType(TOrvTaskTypeTable* TaskTypes, Integer TaskTypeID);
