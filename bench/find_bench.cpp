// The Find command end to end: the real main window (offscreen), its cmdFind button over a tree,
// the closing pause skipped. Prints the files listed, one path a line, and on standard error the
// time from the click to the list being filled.
//
// Usage: find_bench ROOT

#include "benchwindow.h"
#include "support/mainaccess.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>

int main(int argc, char** argv) {
    using namespace tunelet;
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ROOT\n", argv[0]);
        return 2;
    }
    bench::BenchWindow window;
    TfrmMain& m = window.main();
    m.show();
    QApplication::processEvents();
    F::strFindDrive(m) = QByteArray(argv[1]);
    F::intFileType(m) = 0;

    QElapsedTimer timer;
    timer.start();
    m.cmdFind->click();
    const qint64 ns = timer.nsecsElapsed();

    const TrackList& list = m.trackList();
    for (int i = 0; i < list.count(); ++i) {
        const QByteArray path = list.FullPath(i);
        std::fwrite(path.constData(), 1, static_cast<std::size_t>(path.size()), stdout);
        std::fputc('\n', stdout);
    }
    std::fprintf(stderr, "window find: %d files, %.1f ms, %lld boxes\n", list.count(),
                 static_cast<double>(ns) / 1e6,
                 static_cast<long long>(window.dialogs.messages.size()));
    return 0;
}
