#pragma once

// The upper case of a UTF-16 unit as Windows compares file names (see
// util/folder_names.h): its simple upper case where that maps back to it,
// else the unit itself; a surrogate stays as it is. Made from Unicode data by
// scripts/make_upcase_table.py.
char16_t WindowsUpcase(char16_t unit);
