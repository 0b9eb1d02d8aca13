// The Find command: every folder of a volume, then one pass per file type over them.
#include "windows/main/tfrmmain.h"

#include "platform/dialogs.h"
#include "platform/endrequest.h"
#include "platform/text.h"
#include "search/filescan.h"
#include "windows/common/statusbar.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStringBuilder>
#include <QStringList>

#include <algorithm>
#include <span>
#include <vector>

namespace tunelet {

namespace {

constexpr auto kMidiNames = "*.mid";
constexpr auto kWavNames = "*.wav";
constexpr qint64 kRepaintEveryMs = 100;
constexpr int kClosingPauseMs = 1000;
constexpr std::size_t kListAtOnce = 256;
// The folders that did not answer, named in the box that says so; the rest are counted.
constexpr std::size_t kFoldersNamed = 10;

QString nothingFoundText() {
    return TfrmMain::tr("見つけることが出来ませんでした");
}

}  // namespace

void TfrmMain::tellUnanswered(const std::vector<QByteArray>& folders) {
    if (folders.empty()) {
        return;
    }
    QStringList lines;
    for (std::size_t i = 0; i < std::min(folders.size(), kFoldersNamed); ++i) {
        lines.append(platform::decodeName(folders[i]));
    }
    if (folders.size() > kFoldersNamed) {
        lines.append(tr("ほか %1 個のフォルダー").arg(folders.size() - kFoldersNamed));
    }
    services_.dialogs->showMessage(
        tr("次のフォルダーは応答しなかったため、検索されませんでした:\n%1")
            .arg(lines.join(QLatin1Char('\n'))));
}

void TfrmMain::cmdFindClick(QObject* /*Sender*/) {
    QLabel* messagePanel = sbInfo->panel(0);
    sbInfo->setPanelText(0, tr(" 準備中････"));
    messagePanel->repaint();
    int midiCount = 0;
    int wavCount = 0;

    const bool midi = intFileType != 2;
    const bool wav = intFileType != 1;
    std::vector<QByteArray> patterns;
    if (midi) {
        patterns.emplace_back(kMidiNames);
    }
    if (wav) {
        patterns.emplace_back(kWavNames);
    }
    platform::FileScan scan(patterns);
    scan.walk(strFindDrive);

    // Looked up once: a volume can hold tens of thousands of files to count.
    const QString foundText = tr(" 個のﾌｧｲﾙを見つけました。");
    // Files found go to the list in insertions of many rather than one each; at each repaint too,
    // so that what the panel shows is listed. The window takes no input while the scan runs, but
    // its count must be seen to move.
    std::vector<TrackList::Entry> items;
    items.reserve(kListAtOnce);
    int shown = 0;  // the count the panel shows
    auto pass = [&](std::size_t index, int& counter, bool addMidi) {
        scan.pass(
            index, {kListAtOnce, kRepaintEveryMs},
            [&](std::span<platform::FoundFile> files, bool due) {
                for (platform::FoundFile& file : files) {
                    QByteArray display = platform::displayName(file.name);
                    items.push_back(
                        {display, std::move(file.name), std::move(file.folder), file.identity});
                    counter = counter + 1;
                    shown = addMidi ? midiCount + wavCount : counter;
                    sbInfo->setPanelText(0, QLatin1Char(' ') % QString::number(shown) % foundText);
                }
                trackList_.Append(items);
                items.clear();
                if (due) {
                    messagePanel->repaint();
                }
            });
    };
    std::size_t nextPass = 0;
    if (midi) {
        pass(nextPass++, midiCount, false);
    }
    if (wav) {
        pass(nextPass++, wavCount, midi);
    }
    messagePanel->repaint();
    if (platform::endRequested()) {
        return;  // the program ends: no pause, no message
    }

    services_.sleepMs(kClosingPauseMs);
    sbInfo->setPanelText(0, QString());
    selectFirstEntry(true);
    if (intFileCount() < 1) {
        services_.dialogs->showMessage(nothingFoundText());
    } else {
        if (intFileCount() != 1) {
            cmdNext->setEnabled(true);
        }
        for (QWidget* control :
             std::initializer_list<QWidget*>{cboFileName, cmdPlay, cmdStop, cmdClear}) {
            control->setEnabled(true);
        }
        cmdDelete->setEnabled(true);
        cmdChangeName->setEnabled(true);
        cmdExport->setEnabled(true);
        cboFileName->setToolTip(cboFileName->itemText(0));
        if (shown == 0) {
            services_.dialogs->showMessage(nothingFoundText());
        }
    }
    // After what the search says of what answered: the folders it could not search.
    tellUnanswered(scan.unanswered());
}

}  // namespace tunelet
