#pragma once
// The words that tell the user why a file of theirs (a playlist, a colour scheme) was not read
// or written, in the program's language. Any thread.

#include "vcl/core/RegularFile.h"

#include <QString>

QString FileRefusalText(const TFileRefusal& refusal);
