// The drop-down with a large list, side by side with a bare QComboBox holding the same names
// (filled with addItems, as Qt's own way): the heap each entry takes, the time to fill, and the
// time from asking for the list to the list's first paint. Rounds alternate between the two.
// Then the window's own figures: its first paint with the list filled, and a fill while shown.
//
// Usage: dropdown_bench [entries] [rounds]

#include "benchwindow.h"
#include "support/maincontrols.h"
#include "support/mainseam.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using namespace tunelet;

// Watches a widget for its first paint.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintWatch() override { widget_->removeEventFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    // Runs the event loop until the widget has painted; false after ten seconds without.
    bool wait() {
        QElapsedTimer limit;
        limit.start();
        while (!painted_ && limit.elapsed() < 10'000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return painted_;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            painted_ = true;
        }
        return false;
    }

  private:
    QWidget* widget_;
    bool painted_ = false;
};

double ms(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The heap in use, in bytes, mapped blocks included.
double heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Half the names need decoding beyond ASCII, as a Japanese collection would; fifty to a folder.
QByteArray nameOf(int i) {
    return (i % 2 != 0 ? QByteArray("曲 ") : QByteArray("Track ")) + QByteArray::number(i);
}

std::vector<TrackList::Entry> entriesOf(int count) {
    std::vector<TrackList::Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    QByteArray folder;
    for (int i = 0; i < count; ++i) {
        if (i % 50 == 0) {
            folder = "/music/Folder " + QByteArray::number(i / 50);
        }
        const QByteArray name = nameOf(i);
        // As a folder's listing gives a name: held in as many bytes as it has.
        QByteArray fileName = name + ".mid";
        fileName.squeeze();
        entries.push_back({name, fileName, folder, {}});
    }
    return entries;
}

// As a Find hands them over.
void fill(TrackList& list, const std::vector<TrackList::Entry>& entries) {
    constexpr std::size_t kAtOnce = 256;
    for (std::size_t first = 0; first < entries.size(); first += kAtOnce) {
        list.Append(std::span(entries).subspan(first, std::min(kAtOnce, entries.size() - first)));
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Time from showPopup() to the list's first paint.
double openMs(QComboBox& box) {
    PaintWatch listPaint(box.view()->viewport());
    QElapsedTimer t;
    t.start();
    box.showPopup();
    if (!listPaint.wait()) {
        std::fprintf(stderr, "the list never painted\n");
        std::exit(1);
    }
    const double took = ms(t);
    box.hidePopup();
    return took;
}

struct Figures {
    std::vector<double> bytesPerEntry, fillMs, openMs;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 200'000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    Figures bare;
    Figures ours;
    std::vector<double> shows;
    std::vector<double> shownFills;
    for (int round = 0; round < rounds; ++round) {
        {
            // The names made before the count starts; what stays of them is what the box holds.
            QStringList names;
            names.reserve(entries);
            for (int i = 0; i < entries; ++i) {
                names.append(QString::fromUtf8(nameOf(i)));
            }
            const double before = heapBytes();
            QComboBox box;
            QElapsedTimer t;
            t.start();
            box.addItems(names);
            bare.fillMs.push_back(ms(t));
            names = QStringList();
            bare.bytesPerEntry.push_back((heapBytes() - before) / entries);
            box.show();
            bare.openMs.push_back(openMs(box));
        }
        {
            bench::BenchWindow window;
            TfrmMain& m = window.main();
            const double empty = heapBytes();
            std::vector<TrackList::Entry> made = entriesOf(entries);
            QElapsedTimer t;
            t.start();
            fill(Seam::trackList(m), made);
            ours.fillMs.push_back(ms(t));
            std::vector<TrackList::Entry>().swap(made);  // what the list does not hold goes
            // The window itself is not the list's: counted from the window made empty.
            ours.bytesPerEntry.push_back((heapBytes() - empty) / entries);

            PaintWatch windowPaint(&m);
            t.start();
            m.show();
            if (!windowPaint.wait()) {
                std::fprintf(stderr, "the window never painted\n");
                return 1;
            }
            shows.push_back(ms(t));
            auto* cboFileName = testing::control<QComboBox>(m, "cboFileName");
            cboFileName->setEnabled(true);
            ours.openMs.push_back(openMs(*cboFileName));
        }
        {
            bench::BenchWindow window;
            TfrmMain& m = window.main();
            PaintWatch windowPaint(&m);
            m.show();
            windowPaint.wait();
            const std::vector<TrackList::Entry> made = entriesOf(entries);
            QElapsedTimer t;
            t.start();
            fill(Seam::trackList(m), made);
            QApplication::processEvents();
            shownFills.push_back(ms(t));
        }
        std::printf(
            "round %d: bytes/entry %.0f vs bare %.0f, fill %.1f vs addItems %.1f ms, open %.1f vs "
            "bare %.1f ms; first paint %.1f ms, fill on screen %.1f ms\n",
            round + 1, ours.bytesPerEntry.back(), bare.bytesPerEntry.back(), ours.fillMs.back(),
            bare.fillMs.back(), ours.openMs.back(), bare.openMs.back(), shows.back(),
            shownFills.back());
    }
    const double bytes = median(ours.bytesPerEntry);
    const double bareBytes = median(bare.bytesPerEntry);
    const double fillMs = median(ours.fillMs);
    const double addItemsMs = median(bare.fillMs);
    std::printf(
        "median of %d rounds, %d entries:\n"
        "  memory per entry %.0f bytes, bare QComboBox %.0f: %.2fx (goal <= 1.0x)\n"
        "  fill %.1f ms, addItems %.1f ms: %.2fx (goal <= 1.5x)\n"
        "  list open %.1f ms (goal <= 100), bare QComboBox %.1f ms\n"
        "  first paint with the list %.1f ms, fill on screen %.1f ms\n",
        rounds, entries, bytes, bareBytes, bytes / bareBytes, fillMs, addItemsMs,
        fillMs / addItemsMs, median(ours.openMs), median(bare.openMs), median(shows),
        median(shownFills));
    return 0;
}
