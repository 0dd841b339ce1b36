#pragma once
// The application object of both programs. Initialize() installs the real message boxes and
// common dialogs; an exception that reaches the event loop by any way other than an event is
// caught here and shown by the standard exception display, and the program goes on.

#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    void Initialize();
    bool notify(QObject* receiver, QEvent* event) override;
};
