// Starts the ripper with the player's language as its one argument. The ripper's executable
// lies at a path the build fixed, relative to this launcher's folder.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString ripper = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(KESTRUN_FROM_LAUNCHER));
    return QProcess::startDetached(ripper, QCoreApplication::arguments().mid(1, 1)) ? 0 : 1;
}
