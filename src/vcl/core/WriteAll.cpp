#include "vcl/core/WriteAll.h"

#include <QFileDevice>

qint64 WriteAll(QFileDevice& file, const char* data, qint64 size)
{
    // A short write is no error yet: the next one meets the reason and reports it.
    qint64 done = 0;
    while (done < size) {
        const qint64 written = file.write(data + done, size - done);
        if (written <= 0)
            break;
        done += written;
    }
    return done;
}
