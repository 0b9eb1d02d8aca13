// The Find command end to end: the real main window (offscreen), its cmdFind button over a tree,
// the closing pause skipped. Prints the files listed, one path a line, and on standard error the
// time from the click to the list being filled, then the resident memory of the window idle
// before the click and at its peak during the click.
//
// Usage: find_bench ROOT

#include "benchwindow.h"
#include "support/maincontrols.h"
#include "support/mainseam.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>

#include <QFile>

#include <cstdio>

namespace {

// A field of /proc/self/status in kB, such as "VmRSS" or "VmHWM".
long long statusKb(const char* field) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// Starts the peak (VmHWM) afresh from the present size.
void resetPeak() {
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write("5");
    }
}

}  // namespace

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
    m.setFindDrive(QByteArray(argv[1]));
    m.setFileType(0);

    const long long idleKb = statusKb("VmRSS");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    testing::control<QPushButton>(m, "cmdFind")->click();
    const qint64 ns = timer.nsecsElapsed();
    const long long peakKb = statusKb("VmHWM");

    const TrackList& list = m.trackList();
    for (int i = 0; i < list.count(); ++i) {
        const QByteArray path = list.FullPath(i);
        std::fwrite(path.constData(), 1, static_cast<std::size_t>(path.size()), stdout);
        std::fputc('\n', stdout);
    }
    std::fprintf(stderr, "window find: %d files, %.1f ms, %lld boxes\n", list.count(),
                 static_cast<double>(ns) / 1e6,
                 static_cast<long long>(window.dialogs.messages.size()));
    std::fprintf(stderr, "memory: idle %lld kB, peak during the click %lld kB\n", idleKb, peakKb);
    return 0;
}
