#pragma once
// The program's constant texts that the framework prints (about box, error report): set once
// by main before any window exists. GUI thread only.

#include <QString>

struct TProgramInfo {
    QString ProgramName;
    QString ProgramVersion;
    QString ArcVersion;
};

const TProgramInfo& ProgramInfo();
void SetProgramInfo(const TProgramInfo& info);
