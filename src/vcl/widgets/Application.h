#pragma once
// The application object of both programs. The program ends when its main window's close is
// accepted (SetMainForm). Initialize() installs the real message boxes; an
// exception that reaches the event loop by any way other than an event is caught here and shown
// by the standard exception display, and the program goes on.

#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    void Initialize();
    bool notify(QObject* receiver, QEvent* event) override;

    // The program is to end and nobody may be left to answer: the boxes and modal windows
    // showing are answered as their Cancel answers them, and from now on every later one is
    // answered so at once, unseen.
    void SetEnding();
    // True once SetEnding ran in this program's application object.
    static bool Ending();

private:
    bool m_ending = false;
};

// Minimises every visible top-level window of the program.
void MinimizeApplication();
// Shows every top-level window that is minimised, or hidden in the tray, as it was before,
// and activates the active or first of them.
void RestoreApplication();
// Marks a window that the tray icon hid, so RestoreApplication shows it again.
void SetHiddenInTray(QWidget* window, bool hidden);
// Whether the window is in the tray, where it stays until RestoreApplication.
bool IsHiddenInTray(const QWidget* window);
