#pragma once

#include <QByteArray>
#include <QList>

namespace tunelet {

// The files named on the command line, after Qt took its own options out, each made absolute
// against currentDir, as bytes: a name need not be text, and the running copy that may take them
// has another current folder.
QList<QByteArray> commandLineFiles(int argc, char** argv, const QByteArray& currentDir);

}  // namespace tunelet
