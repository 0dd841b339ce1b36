#pragma once
// One write that either takes all its bytes or says why not. Any thread.

#include <QtGlobal>

class QFileDevice;

// Writes size bytes of data to file and returns how many it took: size, or fewer when the
// system refused the rest. Then the file's errorString() holds the system's reason, also when
// the system took part of the bytes first (as a full disk does), where one write of the file
// leaves the reason unknown. Meant for files opened unbuffered.
qint64 WriteAll(QFileDevice& file, const char* data, qint64 size);
