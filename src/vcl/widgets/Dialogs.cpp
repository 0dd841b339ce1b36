#include "vcl/widgets/Dialogs.h"

#include "vcl/core/Seam.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QTextStream>

namespace {

class ConsoleCommonDialogs : public ICommonDialogs {
public:
    bool ChooseColor(QWidget*, TColor&) override { return Cancelled(QStringLiteral("colour")); }
    bool SelectDirectory(QWidget*, const QString& caption, QString&) override { return Cancelled(caption); }
    bool OpenFileName(QWidget*, const QString& caption, QString&) override { return Cancelled(caption); }

private:
    static bool Cancelled(const QString& what)
    {
        QTextStream(stderr) << "dialog cancelled: " << what << Qt::endl;
        return false;
    }
};

SeamSlot<ICommonDialogs>& Slot()
{
    static SeamSlot<ICommonDialogs> slot(std::make_unique<ConsoleCommonDialogs>());
    return slot;
}

TColor FromQColor(const QColor& color)
{
    return RGBColor(color.red(), color.green(), color.blue());
}

} // namespace

ICommonDialogs& CommonDialogs()
{
    return Slot().Get();
}

std::unique_ptr<ICommonDialogs> InstallCommonDialogs(std::unique_ptr<ICommonDialogs> dialogs)
{
    return Slot().Install(std::move(dialogs));
}

bool QtCommonDialogs::ChooseColor(QWidget* owner, TColor& color)
{
    const QColor chosen = QColorDialog::getColor(ToQColor(color), owner);
    if (!chosen.isValid())
        return false;
    color = FromQColor(chosen);
    return true;
}

bool QtCommonDialogs::SelectDirectory(QWidget* owner, const QString& caption, QString& directory)
{
    const QString chosen = QFileDialog::getExistingDirectory(owner, caption, directory);
    if (chosen.isEmpty())
        return false;
    directory = chosen;
    return true;
}

bool QtCommonDialogs::OpenFileName(QWidget* owner, const QString& caption, QString& fileName)
{
    const QString chosen = QFileDialog::getOpenFileName(owner, caption, fileName);
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

TColorDialog::TColorDialog(TComponent* owner) : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner) {}

bool TColorDialog::Execute()
{
    return CommonDialogs().ChooseColor(OwnerWidget(Owner()), Color);
}
