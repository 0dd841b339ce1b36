#pragma once
// An X server of the test's own (Xvfb on a free display it picks itself, kept up when its
// last client leaves) that DISPLAY points at while it runs, and xdotool to type on it. Skips
// nothing itself: Started() says whether it came up.

#include <QProcess>
#include <QString>
#include <QStringList>

class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    bool Started() const { return !m_display.isEmpty(); }
    QString Display() const { return m_display; }
    // Runs xdotool with arguments on this display; true when it succeeded.
    bool XdoTool(const QStringList& arguments) const;
    // Stops the server where it is (SIGSTOP), as a display that is slow to answer: a client
    // that connects waits for its answer until Thaw.
    void Freeze();
    // Lets a frozen server run again (SIGCONT).
    void Thaw();

private:
    QProcess m_server;
    QString m_display;
    QByteArray m_previousDisplay;
};
