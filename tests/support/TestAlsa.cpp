/*
 * Picks a test ALSA configuration by setting ALSA_CONFIG_PATH to the system alsa.conf followed by
 * one file from TEST_ALSA_CONFIG_DIR. The file modes first set the variable that holds the wave
 * file's path.
 */
#include "support/TestAlsa.h"

#include <QByteArray>

namespace {

void UseTestAlsaConfig(const char* fileName)
{
    qputenv("ALSA_CONFIG_PATH", QByteArray("/usr/share/alsa/alsa.conf:") + TEST_ALSA_CONFIG_DIR "/" + fileName);
}

} // namespace

void UseTestAlsaFileOutput(const QString& outputFile)
{
    qputenv("KESTRUN_TEST_WAVE_FILE", outputFile.toLocal8Bit());
    UseTestAlsaConfig("file-output.conf");
}

void UseTestAlsaFileCapture(const QString& inputFile)
{
    qputenv("KESTRUN_TEST_WAVE_INFILE", inputFile.toLocal8Bit());
    UseTestAlsaConfig("file-capture.conf");
}

void UseTestAlsaSoundServer()
{
    UseTestAlsaConfig("sound-server.conf");
}

void UseTestAlsaNoOutput()
{
    UseTestAlsaConfig("no-output.conf");
}
