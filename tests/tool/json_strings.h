// Reads back a JSON array of strings (all that list --json prints), strictly.
#ifndef STRTABLE_TESTS_JSON_STRINGS_H
#define STRTABLE_TESTS_JSON_STRINGS_H

#include <string>

#include "tool_fixture.h"

bool ParseJsonStrings(const std::string& json, Table* pStrings);

#endif
