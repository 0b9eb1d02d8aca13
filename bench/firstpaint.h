#pragma once

#include <QEvent>
#include <QObject>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include <unistd.h>

// At the watched window's first paint: prints the milliseconds since TUNELET_BENCH_T0 (the
// launcher's CLOCK_REALTIME in nanoseconds, taken just before exec) and the peak resident memory
// so far in kB, then ends the process at once, so that nothing after the first paint counts.
class QuitAtFirstPaint : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            const char* t0 = std::getenv("TUNELET_BENCH_T0");
            const double startNs = t0 != nullptr ? std::strtod(t0, nullptr) : 0.0;
            const double nowNs =
                static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
            std::printf("%.1f %ld\n", (nowNs - startNs) / 1e6, peakKb());
            std::fflush(stdout);
            _exit(0);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    static long peakKb() {
        std::ifstream status("/proc/self/status");
        std::string key;
        while (status >> key) {
            if (key == "VmHWM:") {
                long kb = 0;
                status >> kb;
                return kb;
            }
            status.ignore(1 << 12, '\n');
        }
        return 0;
    }
};
