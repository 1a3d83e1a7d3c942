// The reference run of ado_bench: the same rows written and read with the
// engine's own prepared statements, without the ADO layer.
#pragma once

#include <string>

// Inserts Rows contact-like rows into table Raw of the file in one
// transaction; the seconds taken.
double RawInsert(const std::string& FileName, int Rows);
// Reads every column of every row of table Raw as a caller of the data set
// gets the values (texts as UTF-16 strings, currency rounded to
// ten-thousandths, Booleans as true or false); the seconds taken. Checksum
// receives a sum over the values, so nothing is optimised away.
double RawRead(const std::string& FileName, double& Checksum);
