#pragma once
// The dialogs that ask the user for a file name, a folder, a colour or a line of text. They go
// through a seam so that tests answer them; the real implementation uses Qt's dialogs.
// GUI thread only.

#include "vcl/widgets/Component.h"
#include "vcl/widgets/Graphics.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // The file name the user chose to save to, exactly as typed, starting from fileName;
    // nothing when cancelled. filter is in Qt's form ("Text (*.txt);;All (*)").
    virtual std::optional<QString> SaveFileName(QWidget* owner, const QString& title, const QString& fileName,
                                                const QString& filter) = 0;
    // The line the user typed, starting from defaultText; nothing when cancelled.
    virtual std::optional<QString> InputText(QWidget* owner, const QString& caption, const QString& prompt,
                                             const QString& defaultText) = 0;
    // A file to open, a folder, or a colour, each starting from the one given; nothing when
    // cancelled.
    virtual std::optional<QString> OpenFileName(QWidget* owner, const QString& title, const QString& fileName) = 0;
    // The folder dialog starts in the home folder when folder is empty or no folder.
    virtual std::optional<QString> SelectDirectory(QWidget* owner, const QString& title, const QString& folder) = 0;
    virtual std::optional<TColor> ChooseColor(QWidget* owner, TColor color) = 0;
    // Several existing files to open, in the order chosen; nothing when cancelled.
    virtual std::optional<QStringList> OpenFileNames(QWidget* owner, const QString& title, const QString& filter) = 0;
    // A file to save to (save) or to open, with the filter the user picked: filterIndex counts
    // the filter's entries from 1, in as the one to start with and out as the one chosen.
    virtual std::optional<QString> FilteredFileName(QWidget* owner, bool save, const QString& title,
                                                    const QString& fileName, const QString& filter,
                                                    int& filterIndex) = 0;
};

IDialogs& Dialogs();
// Returns the implementation installed before, so it can be put back.
std::unique_ptr<IDialogs> InstallDialogs(std::unique_ptr<IDialogs> dialogs);

// A filter of the component library ("Text files (*.txt)|*.TXT|All files (*.*)|*.*") in Qt's
// form: each description with the patterns of its pair.
QString QtFileFilter(const QString& filter);

// The input box: the typed text, or defaultText when the user cancels.
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText);

// The save dialog component: Execute asks for a file name, starting from FileName, and keeps
// the chosen one in FileName; a name that gains DefaultExt and then names an existing file is
// asked about once more.
class TSaveDialog : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TSaveDialog(TComponent* owner);
    // True when the user chose a name.
    bool Execute();

    QString Title;
    QString Filter;
    // Added, after a dot, to a chosen name that has no extension.
    QString DefaultExt;
    QString FileName;
    // The chosen filter, counted from 1.
    int FilterIndex = 1;
};

// The open dialog component: one file, or several with AllowMultiSelect, kept in FileName and
// Files in the order chosen.
class TOpenDialog : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TOpenDialog(TComponent* owner);
    // True when the user chose a file.
    bool Execute();

    QString Title;
    QString Filter;
    int FilterIndex = 1;
    bool AllowMultiSelect = false;
    QString FileName;
    QStringList Files;
};

// The colour dialog component: opens on Color, and keeps the colour the user confirms.
class TColorDialog : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TColorDialog(TComponent* owner);
    // True when the user chose a colour.
    bool Execute();

    TColor Color = clBlack;
};
