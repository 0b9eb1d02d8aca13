#pragma once

#include <QByteArray>
#include <QDBusContext>
#include <QList>
#include <QObject>

#include <functional>

namespace tunelet {

class CallQueue;

// Files started with while a copy runs go to that copy over the session bus: the running copy
// serves the program's id (kAppId), and a second start calls its Open with the files' full paths
// as byte arrays (file names need not be text). No session bus is no error: every start then
// keeps its files.
class FileHandOver : public QObject, protected QDBusContext {
    Q_OBJECT

  public:
    using Receiver = std::function<void(const QList<QByteArray>& paths)>;

    // receiver takes the files handed over, on the UI thread, after the caller has its answer,
    // one call after another through calls.
    FileHandOver(Receiver receiver, CallQueue& calls, QObject* parent = nullptr);

    // Serves the name on the session bus; a later copy waits in the bus's queue for it and takes
    // over when this one ends. False when there is no session bus.
    bool serve();

    // What became of a second start's files.
    enum class Outcome {
        Taken,     // the running copy has them, or takes them once done with a long command
        NoCopy,    // no copy serves them (none runs, or the one that did has gone): keep them
        NoAnswer,  // a copy holds the name but answers nothing: it is frozen, or its bus is
    };
    static Outcome handToRunningCopy(const QList<QByteArray>& paths);
    // What a second start says when the running copy did not answer: the files, one a line.
    static QString noAnswerText(const QList<QByteArray>& paths);

  public slots:
    // Absolute paths only, each shorter than PATH_MAX: a caller's own folder means nothing here.
    Q_SCRIPTABLE void Open(const QList<QByteArray>& paths);

  private:
    Receiver receiver_;
    CallQueue& calls_;
};

}  // namespace tunelet
