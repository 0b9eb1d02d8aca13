#include "app/commandline.h"

namespace tunelet {

QList<QByteArray> commandLineFiles(int argc, char** argv, const QByteArray& currentDir) {
    QList<QByteArray> files;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        files << (arg.startsWith('/') ? arg
                                      : currentDir + (currentDir.endsWith('/') ? "" : "/") + arg);
    }
    return files;
}

}  // namespace tunelet
