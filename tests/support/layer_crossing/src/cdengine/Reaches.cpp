// An engine that reaches across the layer table: the check must name each crossing.
#include "cdengine/Reaches.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/Forms.h"
#include "Support/gui/LogViewer.h"
#include "NotOurs.h"

#include <QString>
#include <QWidget>
#include <QtGui/QImage>
#include <vector>
