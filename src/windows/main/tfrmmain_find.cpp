// The Find command: every folder of a volume, then one pass per file type over them.
#include "windows/main/tfrmmain.h"

#include "platform/dialogs.h"
#include "platform/directorycache.h"
#include "platform/dirsearch.h"
#include "platform/endrequest.h"
#include "platform/text.h"
#include "windows/common/statusbar.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringBuilder>

#include <vector>

namespace tunelet {

namespace {

using platform::faAnyFile;
using platform::faArchive;
using platform::faDirectory;

constexpr auto kAllNames = "*.*";
constexpr auto kMidiNames = "*.mid";
constexpr auto kWavNames = "*.wav";
constexpr qint64 kRepaintEveryMs = 100;
constexpr int kClosingPauseMs = 1000;
constexpr std::size_t kListAtOnce = 256;

// The subfolders a search of dir returns, in its order; only plain folders count. dir becomes
// the cache's own copy of the same path, which it holds for the later passes anyway: a volume's
// folder paths are then held once, not twice.
std::vector<QByteArray> subfolders(platform::DirectoryCache& cache, QByteArray& dir) {
    std::vector<QByteArray> found;
    platform::SearchRec rec;
    if (platform::FindFirst(cache, platform::joinPath(dir, kAllNames), faDirectory, rec) == 0) {
        if (QByteArray held = rec.folder(); held == dir) {
            dir = std::move(held);
        }
        do {
            // The attribute test first: it rules out a file without copying its name.
            if (rec.attrIs(faDirectory)) {
                const QByteArray name = rec.name();
                if (name != "." && name != "..") {
                    found.push_back(platform::joinPath(dir, name));
                }
            }
        } while (platform::FindNext(rec) == 0);
    }
    platform::FindClose(rec);
    return found;
}

}  // namespace

void TfrmMain::GetDirList(platform::DirectoryCache& cache, QList<QByteArray>& list,
                          const QByteArray& directory) {
    // Pre-order, as a recursion would list them, but with a stack of our own: a tree nested
    // deeper than the call stack must not bring the program down.
    struct Level {
        std::vector<QByteArray> folders;
        size_t next = 0;
    };
    std::vector<Level> stack;
    QByteArray root = directory;
    stack.push_back({subfolders(cache, root)});
    // A signal to end stops the walk between folders: a logout must not wait for a whole volume.
    while (!stack.empty() && !platform::endRequested()) {
        Level& level = stack.back();
        if (level.next == level.folders.size()) {
            stack.pop_back();
            continue;
        }
        QByteArray folder = std::move(level.folders[level.next++]);
        std::vector<QByteArray> below = subfolders(cache, folder);
        list.append(std::move(folder));
        stack.push_back({std::move(below)});
    }
}

void TfrmMain::cmdFindClick(QObject* /*Sender*/) {
    QLabel* messagePanel = sbInfo->panel(0);
    sbInfo->setPanelText(0, tr(" 準備中････"));
    messagePanel->repaint();
    int midiCount = 0;
    int wavCount = 0;

    const bool midi = intFileType != 2;
    const bool wav = intFileType != 1;
    std::vector<platform::Search> searches{{platform::NamePattern(kAllNames), faDirectory}};
    if (midi) {
        searches.push_back({platform::NamePattern(kMidiNames), faAnyFile});
    }
    if (wav) {
        searches.push_back({platform::NamePattern(kWavNames), faAnyFile});
    }
    platform::DirectoryCache cache(std::move(searches));
    QList<QByteArray> dirList;
    dirList.append(strFindDrive);
    GetDirList(cache, dirList, strFindDrive);

    // The window takes no input while the scan runs, but its count must be seen to move.
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    // Looked up once: a volume can hold tens of thousands of files to count.
    const QString foundText = tr(" 個のﾌｧｲﾙを見つけました。");
    // Files found go to the list in insertions of many rather than one each; at each repaint too,
    // so that what the panel shows is listed.
    std::vector<TrackList::Item> pending;
    pending.reserve(kListAtOnce);
    auto listPending = [&] {
        trackList_.Append(pending);
        pending.clear();
    };
    int shown = 0;  // the count the panel shows
    auto pass = [&](const char* names, int& counter, bool addMidi) {
        const QByteArray ending = QByteArray("/") + names;
        for (const QByteArray& dir : std::as_const(dirList)) {
            if (platform::endRequested()) {
                break;
            }
            platform::SearchRec rec;
            if (platform::FindFirst(cache, dir + ending, faAnyFile, rec) == 0) {
                do {
                    if (!rec.attrIs(faArchive)) {
                        continue;
                    }
                    QByteArray name = rec.name();
                    QByteArray display = platform::displayName(name);
                    pending.push_back({std::move(display), std::move(name), dir, rec.identity()});
                    counter = counter + 1;
                    shown = addMidi ? midiCount + wavCount : counter;
                    sbInfo->setPanelText(0, QLatin1Char(' ') % QString::number(shown) % foundText);
                    if (pending.size() == kListAtOnce) {
                        listPending();
                    }
                    if (sinceRepaint.elapsed() >= kRepaintEveryMs) {
                        listPending();
                        messagePanel->repaint();
                        sinceRepaint.restart();
                    }
                } while (platform::FindNext(rec) == 0);
            }
            platform::FindClose(rec);
        }
        listPending();
    };
    if (midi) {
        pass(kMidiNames, midiCount, false);
    }
    if (wav) {
        pass(kWavNames, wavCount, midi);
    }
    messagePanel->repaint();
    if (platform::endRequested()) {
        intFileCount = trackList_.count();
        return;  // the program ends: no pause, no message
    }

    intFileCount = trackList_.count();
    services_.sleepMs(kClosingPauseMs);
    sbInfo->setPanelText(0, QString());
    trackList_.Select(0);
    intNowIndex = trackList_.Selected();
    prepareSelected();
    const QString top = topDirectory();
    txtFilePath->setText(top);
    txtFilePath->setToolTip(top);
    if (intFileCount < 1) {
        services_.dialogs->showMessage(tr("見つけることが出来ませんでした"));
        return;
    }
    if (intFileCount != 1) {
        cmdNext->setEnabled(true);
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{cboFileName, cmdPlay, cmdStop, cmdClear}) {
        control->setEnabled(true);
    }
    cmdDelete->setEnabled(true);
    cmdChangeName->setEnabled(true);
    cboFileName->setToolTip(cboFileName->itemText(0));
    if (shown == 0) {
        services_.dialogs->showMessage(tr("見つけることが出来ませんでした"));
    }
}

}  // namespace tunelet
