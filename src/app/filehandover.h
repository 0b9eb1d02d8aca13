#pragma once

#include <QByteArray>
#include <QDBusContext>
#include <QList>
#include <QObject>

namespace tunelet {

class Transport;

// Files started with while a copy runs go to that copy over the session bus: the running copy
// serves the program's id (kAppId), and a second start calls its Open with the files' full paths
// as byte arrays (file names need not be text). The running copy raises its window and lists
// them through the transport model's intent. No session bus is no error: every start then keeps
// its files.
class FileHandOver : public QObject, protected QDBusContext {
    Q_OBJECT

  public:
    // The files handed over go to transport, which takes them on the UI thread after the caller
    // has its answer, one call after another.
    explicit FileHandOver(Transport& transport, QObject* parent = nullptr);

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
    Transport& transport_;
};

}  // namespace tunelet
