#pragma once
// A PulseAudio server of the test's own: one null sink (paced in real time, heard by nobody), its
// socket in a folder of the test's, no cookie asked. While it lives, this process's sound
// clients (libmpv's output) and the pactl it runs reach it through PULSE_SERVER.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

class SoundServer {
public:
    // The server's files go into folder, which must exist.
    explicit SoundServer(const QString& folder);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // It answered pactl within ten seconds; otherwise Errors() says why.
    bool Started() const { return m_started; }
    QString Errors() const { return m_errors; }

    // A stream playing into the server, as pactl lists it.
    struct SinkInput {
        int index = -1;
        QString applicationName;
        QString mediaName;
        int volume = -1; // the first channel's, 65536 for the full level
    };
    QList<SinkInput> SinkInputs() const;
    // Sets a stream's volume as another program (a desktop's mixer) would; false when refused.
    bool SetSinkInputVolume(int index, int volume) const;

    // Takes the sink away, with the source that records what it plays, as a device unplugged.
    bool UnloadSink() const;
    // Stops the server where it is (SIGSTOP), as a sound server that hangs: its clients' requests
    // get no answer until it ends.
    void Freeze();
    // Lets a frozen server run again (SIGCONT), as a server that was stuck and recovers.
    void Thaw();
    // Ends the server, as a desktop's sound server that stops or crashes; waits for its end.
    void End();

private:
    QProcess m_server;
    QByteArray m_previousServer;
    bool m_started = false;
    QString m_errors;
};
