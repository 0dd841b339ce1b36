#pragma once
// The common dialogs (colour, folder, file to open) behind one seam, so tests answer them
// instead of a person. The real Qt dialogs are installed by TApplication::Initialize; without
// them a dialog is written to the standard error stream and cancelled. GUI thread only.

#include "vcl/widgets/Component.h"
#include "vcl/widgets/Graphics.h"

#include <QObject>
#include <QString>
#include <memory>

class ICommonDialogs {
public:
    virtual ~ICommonDialogs() = default;
    // Each returns false when the user cancels and then leaves its value alone.
    virtual bool ChooseColor(QWidget* owner, TColor& color) = 0;
    virtual bool SelectDirectory(QWidget* owner, const QString& caption, QString& directory) = 0;
    virtual bool OpenFileName(QWidget* owner, const QString& caption, QString& fileName) = 0;
};

ICommonDialogs& CommonDialogs();
// Returns the implementation installed before, so it can be put back.
std::unique_ptr<ICommonDialogs> InstallCommonDialogs(std::unique_ptr<ICommonDialogs> dialogs);

class QtCommonDialogs : public ICommonDialogs {
public:
    bool ChooseColor(QWidget* owner, TColor& color) override;
    bool SelectDirectory(QWidget* owner, const QString& caption, QString& directory) override;
    bool OpenFileName(QWidget* owner, const QString& caption, QString& fileName) override;
};

// The colour dialog component: opens on Color, and keeps the colour the user confirms.
class TColorDialog : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TColorDialog(TComponent* owner);
    bool Execute();

    TColor Color = clBlack;
};
