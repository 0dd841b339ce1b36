#pragma once
// What the framework shares between its units and the programs: the error report's sender.
// GUI thread only.

class TStrings;

// Takes a full error report somewhere on the user's behalf (mail, upload). The programs
// install none, so nothing leaves the machine; the framework never owns or frees one.
class TExceptionReportSender {
public:
    virtual ~TExceptionReportSender() = default;
    // lines: the report text; attachments: paths of the files to send with it.
    virtual void Send(const TStrings& lines, const TStrings& attachments) = 0;
};

// Null: no sender is installed.
extern TExceptionReportSender* ExceptionReportSender;
