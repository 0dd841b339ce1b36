/*
 * Streams the file through Qt's SHA-1 and splits the 20-byte result into five big-endian 32-bit
 * words; a failure to open or read raises ESecHashException.
 */
#include "Support/core/SecHash.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

TSecHashDigest TSecHash::ComputeFileDigest(const QString& fileName) const
{
    QFile file(fileName);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw ESecHashException(QStringLiteral("File not found !"));
    const QByteArray bytes = hash.result();
    TSecHashDigest digest{};
    for (size_t i = 0; i < digest.size(); ++i)
        digest[i] = qFromBigEndian<quint32>(bytes.constData() + 4 * i);
    return digest;
}
