#include "app/filedrop.h"

#include "platform/fileurl.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace tunelet {

FileDrop::FileDrop(QWidget* window, Receiver receiver)
    : QObject(window), receiver_(std::move(receiver)) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

QList<QByteArray> FileDrop::droppedPaths(const QMimeData& data) {
    QList<QByteArray> paths;
    for (const QUrl& url : data.urls()) {
        // Taken as the media controls take a URL: Qt counts file://host/path and file:name as
        // local files too, which would name /path here, or a file in the program's own folder.
        paths << platform::pathOfFileUrl(url.toString(QUrl::FullyEncoded)).value_or(QByteArray());
    }
    return paths;
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasUrls()) {
                break;
            }
            drop->acceptProposedAction();
            const QList<QByteArray> paths = droppedPaths(*drop->mimeData());
            if (!paths.isEmpty()) {
                receiver_(paths);
            }
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tunelet
