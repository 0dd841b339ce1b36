#pragma once
// Replacing a file whole. The new content goes to a temporary file beside it
// (".<file>.XXXXXXXX.replacing", created anew, so no one else's file is ever written), written
// unbuffered and checked write by write, and is renamed over the file only when every byte
// reached the disk; any failure discards the temporary and leaves the file as it was. A file
// reached through a link is replaced where the link leads, with its own permissions; a file
// its owner cannot write is not replaced. Each replacement first removes what killed
// replacements of the same file left (RemoveStaleTemporaries). Qt's own QSaveFile, opened
// buffered, would rename a cut file into place when its last write fails (a full disk), takes a
// short write for a complete one, and cannot be given the temporary's name: use this instead.
// Any thread.

#include <QByteArrayView>
#include <QString>
#include <memory>

class QIODevice;

class TFileReplacement {
public:
    // Creates the temporary beside path; a failure shows in ErrorString() and Commit().
    explicit TFileReplacement(const QString& path);
    // Discards the temporary when it was not committed.
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // The file to replace.
    QString FileName() const;
    // False once anything failed; then writes and the commit fail too.
    bool IsGood() const;
    // The device the content goes to, for writers that write to a device. A write that the
    // disk does not take whole fails and makes every later write fail too, so a writer that
    // ignores its writes' results cannot make a cut file look complete.
    QIODevice& Device();
    // Writes all of bytes; false when they could not all be written.
    bool Write(QByteArrayView bytes);
    // Puts the content in place of the file when everything written before reached the disk;
    // false otherwise, the temporary gone and the file unchanged.
    bool Commit();
    // The system's reason of the first failure; empty while none.
    QString ErrorString() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

// Replaces path with bytes; false with the system's reason in error (when given) when path
// keeps its earlier content.
bool ReplaceFileContent(const QString& path, QByteArrayView bytes, QString* error = nullptr);

// Removes the temporaries that replacements of path killed before their rename left beside it.
// Only those a minute old that this process is not writing go, and no file of any other name (a
// user's "<file>.backup" stays).
void RemoveStaleTemporaries(const QString& path);
