/*
 * Starts Xvfb with -displayfd 1, so the server writes the display number it chose to standard
 * output. The constructor reads that number and sets DISPLAY to it. Any failure leaves m_display
 * empty. The destructor restores DISPLAY, then thaws and terminates the server.
 */
#include "support/XvfbServer.h"

#include "support/WaitFor.h"

#include <QStandardPaths>
#include <csignal>

XvfbServer::XvfbServer() : m_previousDisplay(qgetenv("DISPLAY"))
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    m_server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
    if (!m_server.waitForReadyRead(GenerousWaitMs))
        return;
    // A number such as 99 becomes the display name :99.
    m_display = QStringLiteral(":") + QString::fromLatin1(m_server.readAllStandardOutput()).trimmed();
    qputenv("DISPLAY", m_display.toLatin1());
}

XvfbServer::~XvfbServer()
{
    // An unset and an empty previous DISPLAY are both restored as unset.
    if (m_previousDisplay.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", m_previousDisplay);
    // A frozen server would hold its end until it ran again.
    Thaw();
    m_server.terminate();
    m_server.waitForFinished(5000);
}

bool XvfbServer::XdoTool(const QStringList& arguments) const
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    // A tool that has not finished within ten seconds counts as failed.
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

void XvfbServer::Freeze()
{
    if (m_server.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_server.processId()), SIGSTOP);
}

void XvfbServer::Thaw()
{
    if (m_server.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_server.processId()), SIGCONT);
}
