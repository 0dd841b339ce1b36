#pragma once
// What the encoder benchmarks share: the program runs, the 5-minute test WAV, and the best of
// several timed runs of ours against a reference program.

#include <QString>
#include <QStringList>
#include <functional>

// True when the program ran and exited with 0.
bool RunProgram(const QString& program, const QStringList& arguments);
// A 5-minute 44.1 kHz 16-bit stereo WAV (pink noise and a tone) made by sox; exits on failure.
void MakeFiveMinuteWav(const QString& path);
// Nanoseconds that work took.
qint64 TimeOf(const std::function<void()>& work);

struct BestTimes {
    qint64 ours;
    qint64 reference;
    double Ratio() const { return double(ours) / double(reference); }
};
// The shortest of runs timings of each, the two taking turns.
BestTimes BestOf(int runs, const std::function<void()>& ours, const std::function<void()>& reference);
