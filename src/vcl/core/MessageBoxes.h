#pragma once
// Every message box of the programs goes through this seam. Flags and results are the
// Windows values the programs were designed with, so callers keep their meaning.
// The real implementation is installed by the widget layer; without it, boxes are written
// to the standard error stream and answered with their default button.

#include <QObject>
#include <QString>
#include <memory>

namespace MessageBoxFlags {
// Buttons (low four bits)
inline constexpr unsigned Ok = 0x0;
inline constexpr unsigned OkCancel = 0x1;
inline constexpr unsigned AbortRetryIgnore = 0x2;
inline constexpr unsigned YesNoCancel = 0x3;
inline constexpr unsigned YesNo = 0x4;
inline constexpr unsigned RetryCancel = 0x5;
inline constexpr unsigned ButtonMask = 0xF;
// Icons
inline constexpr unsigned IconError = 0x10;
inline constexpr unsigned IconQuestion = 0x20;
inline constexpr unsigned IconWarning = 0x30;
inline constexpr unsigned IconInformation = 0x40;
inline constexpr unsigned IconMask = 0xF0;
// Default button
inline constexpr unsigned DefaultButton2 = 0x100;
inline constexpr unsigned DefaultButton3 = 0x200;
inline constexpr unsigned DefaultMask = 0xF00;
} // namespace MessageBoxFlags

namespace MessageBoxResult {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace MessageBoxResult

class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // Shows a modal box over owner (may be null) and returns the button the user chose.
    virtual int Show(QObject* owner, const QString& text, const QString& caption, unsigned flags) = 0;
};

// The result of the default button of a box with these flags.
int DefaultButtonResult(unsigned flags);

IMessageBoxes& MessageBoxes();
// Returns the implementation installed before, so it can be put back.
std::unique_ptr<IMessageBoxes> InstallMessageBoxes(std::unique_ptr<IMessageBoxes> boxes);

// The standard exception display for code without windows of its own: an error box with the
// exception's text, captioned with the application title, over the program's window.
void ShowExceptionBox(const QString& message);
