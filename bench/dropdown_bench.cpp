// The drop-down with a large list: filling it through TrackList::Append, the window's first
// paint, and opening the list until the list has painted. Each round uses a fresh window; a
// second fill is timed on a window already on screen, as a Find started by the user fills it.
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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

void fill(TrackList& list, int entries) {
    for (int i = 0; i < entries; ++i) {
        // Half the names need decoding beyond ASCII, as a Japanese collection would.
        const QByteArray name =
            (i % 2 != 0 ? QByteArray("曲 ") : QByteArray("Track ")) + QByteArray::number(i);
        list.Append({name, name + ".mid", "/music/Folder " + QByteArray::number(i / 50), {}});
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    std::vector<double> fills;
    std::vector<double> shows;
    std::vector<double> popups;
    std::vector<double> shownFills;
    for (int round = 0; round < rounds; ++round) {
        {
            bench::BenchWindow window;
            TfrmMain& m = window.main();
            QElapsedTimer t;
            t.start();
            fill(Seam::trackList(m), entries);
            fills.push_back(ms(t));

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
            PaintWatch listPaint(cboFileName->view()->viewport());
            t.start();
            cboFileName->showPopup();
            if (!listPaint.wait()) {
                std::fprintf(stderr, "the list never painted\n");
                return 1;
            }
            popups.push_back(ms(t));
            cboFileName->hidePopup();
        }
        {
            bench::BenchWindow window;
            TfrmMain& m = window.main();
            PaintWatch windowPaint(&m);
            m.show();
            windowPaint.wait();
            QElapsedTimer t;
            t.start();
            fill(Seam::trackList(m), entries);
            QApplication::processEvents();
            shownFills.push_back(ms(t));
        }
        std::printf(
            "round %d: fill %.1f ms, first paint %.1f ms, list open %.1f ms, "
            "fill on screen %.1f ms\n",
            round + 1, fills.back(), shows.back(), popups.back(), shownFills.back());
    }
    std::printf(
        "median of %d rounds, %d entries: fill %.1f ms (goal <= 1000), first paint %.1f "
        "ms, list open %.1f ms, fill on screen %.1f ms\n",
        rounds, entries, median(fills), median(shows), median(popups), median(shownFills));
    return 0;
}
