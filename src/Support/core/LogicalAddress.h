#pragma once
// Where a code address lies among the loaded modules (the program and its shared
// libraries), for the error report. Any thread.

#include <QString>

// The file of the module that holds address and the address its image starts at; false when
// no loaded module holds it.
bool GetModuleOfAddress(const void* address, QString& moduleFile, const void*& moduleBase);

// The module file, the loadable segment that holds address (1 for the module's first
// PT_LOAD program header, in header order) and the offset from that segment's start. False
// when no loaded module holds the address.
bool GetLogicalAddress(const void* address, QString& moduleFile, int& section, quintptr& offset);
