#pragma once
// SHA-1 of a whole file, as the five state words H0 to H4 the install key is built from.
// Any thread.

#include "vcl/core/Exception.h"

#include <QString>
#include <QtGlobal>
#include <array>

class ESecHashException : public Exception {
public:
    using Exception::Exception;
};

using TSecHashDigest = std::array<quint32, 5>;

class TSecHash {
public:
    // Raises ESecHashException "File not found !" when the file cannot be read.
    TSecHashDigest ComputeFileDigest(const QString& fileName) const;
};
