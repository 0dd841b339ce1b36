#pragma once
// Points ALSA at a test configuration in tests/support/alsa. ALSA reads its configuration once,
// at the process's first ALSA call, so call one of these before anything opens a device.

#include <QString>

// The default PCM writes what is played, raw and without real-time pacing, to outputFile.
void UseTestAlsaFileOutput(const QString& outputFile);
// The default PCM records the raw bytes of inputFile, without real-time pacing.
void UseTestAlsaFileCapture(const QString& inputFile);
// The default PCM plays and records through the sound server PULSE_SERVER names (a
// SoundServer's).
void UseTestAlsaSoundServer();
// The default PCM cannot open.
void UseTestAlsaNoOutput();
