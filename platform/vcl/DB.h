// The class library's data-set framework: field types and errors
// (DBCommon.h), field definitions and fields (DBFields.h), the data set
// (DBDataSet.h), data sources and data links (DBLinks.h).
#pragma once

#include "DBLinks.h"
