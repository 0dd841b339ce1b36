/*
 * Checks HttpReplyReader on a table of replies, each fed in several piece sizes so that a split
 * anywhere gives the same result, and checks that the reader's byte cap covers every part of a
 * reply. Each case names the progress after the last byte, whether the reply would be whole if the
 * connection closed now, and either the status, reason and body or the failure text. Feeding stops
 * at the first progress other than NeedMore, so nothing that follows a complete or failed reply is
 * ever fed.
 */
#include "cddb/HttpReplyReader.h"

#include <gtest/gtest.h>

namespace {

using Progress = HttpReplyReader::Progress;

struct ReplyCase {
    const char* name;
    QByteArray reply;
    Progress progress;        // after the whole reply, in any pieces
    // This is true where neither a length nor chunking ends the body, as in UntilTheConnectionEnds
    // or with a Content-Length of many, and false while the header is still cut.
    bool endsWithConnection;  // whole if the connection ends now
    int status;
    // For Failed cases this is the text that failure() gives, such as "Not an HTTP reply".
    const char* reason;       // reason phrase, or what is wrong
    QByteArray body;
};

// Feeds the reply in pieces of the given size and returns the last progress.
Progress FeedInPieces(HttpReplyReader& reader, const QByteArray& reply, qsizetype piece)
{
    // Starting as NeedMore means an empty reply returns it without feeding anything.
    Progress progress = Progress::NeedMore;
    // The last piece is clipped to what remains, so for example 7-byte pieces of a 16-byte reply
    // are 7, 7 and 2.
    for (qsizetype at = 0; at < reply.size() && progress == Progress::NeedMore; at += piece)
        progress = reader.feed(QByteArrayView(reply).sliced(at, std::min(piece, reply.size() - at)));
    return progress;
}

class ReadingAReply : public ::testing::TestWithParam<ReplyCase> {};

// Every split of the reply reads the same, whether a line break, a CR LF or the header's end
// falls between two pieces.
TEST_P(ReadingAReply, GivesTheSameWhateverItsPieces)
{
    const ReplyCase& c = GetParam();
    // The reply's own size feeds it whole in one call.
    for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(7), c.reply.size()}) {
        SCOPED_TRACE(piece);
        // Each split gets a fresh reader with a cap of 1000; AChunkOverTheCap trips that cap
        // through its chunk size, not through the bytes it sends.
        HttpReplyReader reader(1000);
        EXPECT_EQ(FeedInPieces(reader, c.reply, piece), c.progress);
        EXPECT_EQ(reader.endsWithConnection(), c.endsWithConnection);
        if (c.progress == Progress::Failed) {
            EXPECT_EQ(reader.failure(), QString::fromLatin1(c.reason));
            // After a failure only its text is checked.
            continue;
        }
        EXPECT_EQ(reader.statusCode(), c.status);
        EXPECT_EQ(reader.reasonPhrase(), QString::fromLatin1(c.reason));
        EXPECT_EQ(reader.takeBody(), c.body);
    }
}

// Worked cases: in Chunked, a is ten bytes and the ;name=value extension is skipped; in
// ChunkedWithALengthAndATrailer, 1A is 26 bytes, the alphabet, and both Content-Length 2 and the
// bytes after the trailer are ignored; in ChunkedWithLineFeedsOnly the chunk of 4 takes ab plus CR
// LF as data; in AfterInterimRepliesWithHeaders the Content-Length of the 102 reply is dropped
// along with that reply.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReadingAReply,
    ::testing::Values(
        ReplyCase{"Sized", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n12345", Progress::Complete, false, 200, "OK",
                  "12345"},
        ReplyCase{"BytesAfterTheSizeAreNotBody", "HTTP/1.1 200 OK\r\ncontent-length:  3 \r\n\r\n12345",
                  Progress::Complete, false, 200, "OK", "123"},
        ReplyCase{"EmptySized", "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n", Progress::Complete, false, 404,
                  "Not Found", ""},
        ReplyCase{"UntilTheConnectionEnds", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\n210 a\r\n.\r\n", Progress::NeedMore,
                  true, 200, "OK", "210 a\r\n.\r\n"},
        ReplyCase{"LineFeedsOnly", "HTTP/1.0 200 Fine Thanks\nContent-Length: 2\n\nab", Progress::Complete, false,
                  200, "Fine Thanks", "ab"},
        ReplyCase{"NoReasonPhrase", "HTTP/1.0 500\r\nContent-Length: 0\r\n\r\n", Progress::Complete, false, 500, "",
                  ""},
        ReplyCase{"ALengthThatIsNoNumber", "HTTP/1.0 200 OK\r\nContent-Length: many\r\n\r\nab", Progress::NeedMore,
                  true, 200, "OK", "ab"},
        ReplyCase{"CutInTheHeader", "HTTP/1.0 200 OK\r\nContent-Len", Progress::NeedMore, false, 200, "OK", ""},
        ReplyCase{"NotHttp", "<html>\r\n", Progress::Failed, false, 0, "Not an HTTP reply", ""},
        ReplyCase{"ACodeOfTwoDigits", "HTTP/1.0 20 OK\r\n", Progress::Failed, false, 0, "Not an HTTP reply", ""},
        ReplyCase{"ACodeOfFourDigits", "HTTP/1.0 2000 OK\r\n", Progress::Failed, false, 0, "Not an HTTP reply", ""},
        ReplyCase{"ASignedCode", "HTTP/1.0  -2 OK\r\n", Progress::Failed, false, 0, "Not an HTTP reply", ""},
        // Interim replies come before the final one and say nothing of it.
        ReplyCase{"AfterAnInterimReply", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc",
                  Progress::Complete, false, 200, "OK", "abc"},
        ReplyCase{"AfterInterimRepliesWithHeaders",
                  "HTTP/1.1 100 Continue\r\nX: y\r\n\r\nHTTP/1.1 102 Processing\r\nContent-Length: 9\r\n\r\n"
                  "HTTP/1.1 200 OK\r\n\r\nbody",
                  Progress::NeedMore, true, 200, "OK", "body"},
        ReplyCase{"InterimOnly", "HTTP/1.1 100 Continue\r\n\r\n", Progress::NeedMore, false, 100, "Continue", ""},
        ReplyCase{"Chunked",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n0123456789\r\n3;name=value\r\nabc\r\n0\r\n\r\n",
                  Progress::Complete, false, 200, "OK", "0123456789abc"},
        // The chunks, not a length header, say where the body ends; what follows is no body.
        ReplyCase{"ChunkedWithALengthAndATrailer",
                  "HTTP/1.1 200 OK\r\nContent-Length: 2\r\ntransfer-encoding:  Chunked \r\n\r\n1A \r\n"
                  "abcdefghijklmnopqrstuvwxyz\r\n0\r\nX-Trailer: t\r\n\r\nafter",
                  Progress::Complete, false, 200, "OK", "abcdefghijklmnopqrstuvwxyz"},
        ReplyCase{"ChunkedWithLineFeedsOnly", "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n4\nab\r\n\n0\n\n",
                  Progress::Complete, false, 200, "OK", "ab\r\n"},
        ReplyCase{"ChunkedCutBeforeItsLastChunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n",
                  Progress::NeedMore, false, 200, "OK", "abcd"},
        ReplyCase{"AChunkSizeThatIsNoNumber", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
                  Progress::Failed, false, 0, "Invalid chunk size in the chunked reply", ""},
        ReplyCase{"ASignedChunkSize", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-4\r\nabcd\r\n0\r\n\r\n",
                  Progress::Failed, false, 0, "Invalid chunk size in the chunked reply", ""},
        ReplyCase{"AnEmptyChunkSize", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\n",
                  Progress::Failed, false, 0, "Invalid chunk size in the chunked reply", ""},
        ReplyCase{"AChunkLongerThanItsSize", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n",
                  Progress::Failed, false, 0, "A chunk of the chunked reply is longer than its size", ""},
        ReplyCase{"AChunkOverTheCap", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffffffffffffff\r\n",
                  Progress::Failed, false, 0, "Reply longer than 1000 bytes", ""},
        ReplyCase{"ACodingThatCannotBeRead", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n",
                  Progress::Failed, false, 0, "The reply's transfer coding \"gzip, chunked\" cannot be read", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The cap counts every byte of the reply: the status line and the header as much as the body.
TEST(HttpReplyReader, NoPartOfAReplyGrowsOverTheCap)
{
    // Each part alone exceeds 100 bytes: a 213-byte status line, a 200-byte header value, 240
    // bytes of header lines, or 200 body bytes with or without a declared length of 500.
    const std::pair<const char*, QByteArray> cases[] = {
        {"status line", "HTTP/1.0 200 " + QByteArray(200, 'O')},
        {"header line", "HTTP/1.0 200 OK\r\nX-Filler: " + QByteArray(200, 'x')},
        {"header lines", "HTTP/1.0 200 OK\r\n" + QByteArray("X: y\r\n").repeated(40)},
        {"body", "HTTP/1.0 200 OK\r\n\r\n" + QByteArray(200, 'b')},
        {"sized body", "HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\n" + QByteArray(200, 'b')},
    };
    for (const auto& [part, reply] : cases) {
        SCOPED_TRACE(part);
        HttpReplyReader reader(100);
        // Pieces of 30 bytes mean the cap is crossed inside a piece.
        EXPECT_EQ(FeedInPieces(reader, reply, 30), Progress::Failed);
        EXPECT_EQ(reader.failure(), QStringLiteral("Reply longer than 100 bytes"));
        // The test allows the cap plus one piece of 30, since the reader stops within the piece
        // that crossed the cap.
        EXPECT_LE(reader.receivedBytes(), 130);
        EXPECT_FALSE(reader.endsWithConnection());
        EXPECT_EQ(reader.takeBody(), QByteArray());
        // A failure is final: more bytes still give Failed.
        EXPECT_EQ(reader.feed("more"), Progress::Failed);
    }
}

} // namespace
