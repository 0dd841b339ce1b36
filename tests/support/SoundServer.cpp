/*
 * Runs pulseaudio as a child process with its HOME, runtime folder and socket inside the given
 * folder, and points this process's PULSE_SERVER at that socket until destruction, when the
 * earlier value is put back. The constructor waits until pactl info succeeds. Later queries and
 * changes also go through pactl via RunTool, which inherits PULSE_SERVER and so reaches this
 * server. Freeze, Thaw and End signal the child's process id, and End thaws first so that a
 * stopped server can act on its termination.
 */
#include "support/SoundServer.h"

#include "support/ExternalTools.h"
#include "support/WaitFor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>

// qgetenv gives a null array for an unset variable, which lets the destructor tell "unset" from
// "set but empty".
SoundServer::SoundServer(const QString& folder) : m_previousServer(qgetenv("PULSE_SERVER"))
{
    const QString runtime = QDir(folder).filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    // Mode 0700, as the XDG specification requires of XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString socket = QDir(folder).filePath(QStringLiteral("native"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_RUNTIME_DIR change only in the child's environment; PULSE_SERVER is removed
    // from it so that an inherited value does not reach the server.
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.remove(QStringLiteral("PULSE_SERVER"));
    m_server.setProcessEnvironment(environment);
    // Merging the channels puts stderr, where --log-target=stderr sends the log, into readAll for
    // the error text.
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // A test child killed for hanging takes its server (frozen, maybe) with it.
    m_server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // No start-up script: just the sink and the socket, nothing restored from earlier runs.
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--log-target=stderr"),
                    QStringLiteral("--load=module-null-sink sink_name=test"),
                    QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket)});
    // Set before the pactl calls below, so they and every later sound client of this process reach
    // this server.
    qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
    // Running from here on, also for a test that freezes it before its event loop turns.
    m_server.waitForStarted(GenerousWaitMs);
    const QDeadlineTimer deadline(GenerousWaitMs);
    // The loop ends on success, at the deadline, or once the child has exited, for example because
    // pulseaudio is missing or failed.
    while (!m_started && !deadline.hasExpired() && m_server.state() != QProcess::NotRunning) {
        m_started = RunTool(QStringLiteral("pactl"), {QStringLiteral("info")}).exitCode == 0;
        if (!m_started)
            QThread::msleep(50);
    }
    if (!m_started)
        m_errors = m_server.errorString() + QLatin1Char('\n') + QString::fromLocal8Bit(m_server.readAll());
}

SoundServer::~SoundServer()
{
    // The server is ended before PULSE_SERVER is restored.
    End();
    // A null value means it was unset before; a set but empty value is put back as empty.
    if (m_previousServer.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", m_previousServer);
}

// Output that is not a JSON array gives an empty list; missing fields keep -1 or an empty string.
QList<SoundServer::SinkInput> SoundServer::SinkInputs() const
{
    const ToolRun run = RunTool(QStringLiteral("pactl"), {QStringLiteral("--format=json"), QStringLiteral("list"),
                                                          QStringLiteral("sink-inputs")});
    QList<SinkInput> inputs;
    for (const QJsonValue& value : QJsonDocument::fromJson(run.output.toUtf8()).array()) {
        const QJsonObject input = value.toObject();
        SinkInput entry;
        entry.index = input.value(QStringLiteral("index")).toInt(-1);
        const QJsonObject properties = input.value(QStringLiteral("properties")).toObject();
        entry.applicationName = properties.value(QStringLiteral("application.name")).toString();
        entry.mediaName = properties.value(QStringLiteral("media.name")).toString();
        const QJsonObject channels = input.value(QStringLiteral("volume")).toObject();
        // The volume object maps channel names to objects holding a raw value. begin() is the
        // first key in QJsonObject's sorted order, so front-left is taken before front-right.
        if (!channels.isEmpty())
            entry.volume = channels.begin().value().toObject().value(QStringLiteral("value")).toInt(-1);
        inputs.append(entry);
    }
    return inputs;
}

bool SoundServer::SetSinkInputVolume(int index, int volume) const
{
    // volume is pactl's raw value, 65536 for full level; any nonzero exit code counts as refused.
    return RunTool(QStringLiteral("pactl"), {QStringLiteral("set-sink-input-volume"), QString::number(index),
                                             QString::number(volume)})
               .exitCode
        == 0;
}

bool SoundServer::UnloadSink() const
{
    // Unloads by module name rather than by index.
    const QStringList unload = {QStringLiteral("unload-module"), QStringLiteral("module-null-sink")};
    return RunTool(QStringLiteral("pactl"), unload).exitCode == 0;
}

void SoundServer::Freeze()
{
    // Only a running child has a process id to signal; before the start or after the exit nothing
    // is sent.
    if (m_server.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_server.processId()), SIGSTOP);
}

void SoundServer::Thaw()
{
    if (m_server.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_server.processId()), SIGCONT);
}

void SoundServer::End()
{
    // A frozen server hears the request to end only once it runs again.
    Thaw();
    // terminate sends SIGTERM; if the server has not ended within five seconds it gets SIGKILL,
    // and a second wait collects it.
    m_server.terminate();
    if (!m_server.waitForFinished(5000))
        m_server.kill();
    m_server.waitForFinished(5000);
}
