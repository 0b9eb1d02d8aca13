#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>

class QMimeData;
class QWidget;

namespace tunelet {

// Lets files be dropped on a window and hands their paths on.
class FileDrop : public QObject {
    Q_OBJECT
  public:
    using Receiver = std::function<void(const QList<QByteArray>& paths)>;

    FileDrop(QWidget* window, Receiver receiver);

    // The dropped addresses as paths, bytes as the file system has them. An address that is
    // not a local file stands as an empty path, which names no file.
    static QList<QByteArray> droppedPaths(const QMimeData& data);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Receiver receiver_;
};

}  // namespace tunelet
