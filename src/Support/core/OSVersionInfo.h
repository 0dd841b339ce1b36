#pragma once
// The name of the running system for the error report: the distribution's PRETTY_NAME from
// os-release and the kernel release, read once when the program starts. GUI thread only.

#include <QString>

// Reads both texts unless they were read already.
void InitOSVersionInfo();
// PRETTY_NAME, a blank and the kernel release ("Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64");
// a text that could not be read stays empty.
QString GetOSDescription();

// The value of PRETTY_NAME in the text of an os-release file, its quotes and escapes undone;
// empty when the text has none.
QString PrettyNameOfOsRelease(const QString& osRelease);
