/*
 * Shows an exception's text, or a message, in an error box with an OK button over the active
 * window, under the program's title.
 */
#include "vcl/widgets/Events.h"

#include "vcl/core/ApplicationTitle.h"
#include "vcl/core/Exception.h"
#include "vcl/core/MessageBoxes.h"

#include <QApplication>
#include <QWidget>

void ShowException(const QString& message)
{
    MessageBoxes().Show(QApplication::activeWindow(), message, ApplicationTitle(),
                        MessageBoxFlags::Ok | MessageBoxFlags::IconError);
}

void ShowException(const std::exception& error)
{
    ShowException(ExceptionMessage(error));
}
