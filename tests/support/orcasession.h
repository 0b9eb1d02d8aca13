#pragma once

#include "support/pulseserver.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace tunelet::testing {

// The real screen reader, Orca, listening to this program as a blind user's does: on the test's X
// server under a window manager (which gives the windows the focus), speaking through
// speech-dispatcher into a sound server of its own (PulseServer), on the accessibility bus of the
// test's session bus. What Orca says is read from its debug log, where each utterance is a
// "SPEECH OUTPUT: '…'" line; its own words (role names) are English. Keys are pressed as a user
// presses them, through the X server (xdotool).
class OrcaSession {
  public:
    OrcaSession();
    ~OrcaSession();
    OrcaSession(const OrcaSession&) = delete;
    OrcaSession& operator=(const OrcaSession&) = delete;

    // Why Orca cannot run here (it is not installed, or it runs already for this user: it runs
    // once a user), for the test to skip; empty when it can.
    [[nodiscard]] const QString& whyNot() const { return whyNot_; }
    // What went wrong starting it where it should run; empty once it speaks.
    [[nodiscard]] const QString& failure() const { return failure_; }

    // Forgets what Orca said so far.
    void forget();
    // What Orca said since it was last forgotten, utterance by utterance, as it logged them.
    [[nodiscard]] QStringList said();
    // Handles the program's events until Orca has said text (also with the period it adds at a
    // pause) since it was last forgotten, or some seconds passed.
    bool hears(const QString& text);
    // Handles the program's events for ms, then tells what Orca said meanwhile.
    QStringList saysWithin(int ms);
    // Waits until Orca has said nothing for a moment: what it says next is about what comes next.
    void waitUntilQuiet();

    // Presses keys one after the other (xdotool's names, parted by blanks: "Tab space",
    // "shift+Tab") on the window that has the focus.
    static void press(const QString& keys);

  private:
    bool start(QProcess& process, const QString& program, const QStringList& arguments);
    void readLog();
    bool waitFor(const std::function<bool()>& done);

    QString whyNot_;
    QString failure_;
    QTemporaryDir dir_;
    std::unique_ptr<PulseServer> pulse_;
    QProcess windowManager_;
    QProcess orca_;
    int logMaster_ = -1;  // the debug log: a terminal, so that Orca writes it line by line
    int logSlave_ = -1;
    std::unique_ptr<QSocketNotifier> logReady_;
    QByteArray pending_;  // the end of the log, short of a line
    QStringList utterances_;
    qsizetype forgotten_ = 0;
};

}  // namespace tunelet::testing
