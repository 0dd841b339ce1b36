// HTTP replies of any bytes, handed to the reply reader in pieces whose size the first byte
// chooses. Whatever comes, the reader holds no more than its cap, and once it has decided it
// stays decided.
#include "cddb/HttpReplyReader.h"

#include "FuzzFile.h"

#include <algorithm>

namespace {

constexpr qint64 kMaxReplyBytes = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = qsizetype(data[0]) + 1;
    const QByteArray reply = FuzzBytes(data + 1, size - 1);
    HttpReplyReader reader(kMaxReplyBytes);
    using Progress = HttpReplyReader::Progress;
    Progress progress = Progress::NeedMore;
    for (qsizetype at = 0; at < reply.size(); at += piece) {
        const Progress next = reader.feed(QByteArrayView(reply).sliced(at, std::min(piece, reply.size() - at)));
        Require(progress == Progress::NeedMore || next == progress);
        progress = next;
    }
    Require(reader.receivedBytes() <= kMaxReplyBytes + piece);
    Require(progress != Progress::Failed || (!reader.failure().isEmpty() && !reader.endsWithConnection()));
    if (progress != Progress::Failed)
        Require(reader.statusCode() >= 0 && reader.statusCode() <= 999);
    Require(reader.takeBody().size() <= kMaxReplyBytes);
    return 0;
}
