#pragma once
// Reading a small file of the user's (a list, a scheme) whose name anything may stand under: a
// FIFO would block the open, a device may never end, a huge file would fill the memory. Only a
// regular file (judged through links) within a bound is read. Any thread.

#include <QByteArray>
#include <QString>
#include <optional>

// Why a file gave nothing.
struct TFileRefusal {
    // NotText is for readers that take text only.
    enum class Reason { Missing, NotRegular, TooLarge, NotText, System };
    Reason Why = Reason::System;
    // The system's words, for Reason::System.
    QString SystemReason;
    // The bound that was passed, for Reason::TooLarge.
    qint64 MaxBytes = 0;
};

// The bytes of path when it is a regular file of no more than maxBytes; nothing, with the
// reason in refusal, otherwise.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, TFileRefusal& refusal);
