#include "windows/lyrics/lyricswindow.h"

#include "engine/filetexts.h"
#include "windows/common/guard.h"
#include "windows/common/windowstyle.h"
#include "windows/lyrics/lyricline.h"
#include "windows/main/setupkeys.h"
#include "windows/main/tfrmmain.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tunelet {

namespace {

constexpr int kLinePixels = 20;
constexpr int kNextPixels = 14;
constexpr int kMinimumWidth = 160;
constexpr int kMinimumHeight = 90;
constexpr int kMaximumSide = 8192;  // a stored size past this is not a window's
// The player's position moves in the output's blocks (some 20 ms): woken for a syllable the
// position has not reached yet, the window looks again this soon rather than a whole wait later.
constexpr int kLookAgainMs = 4;

QLabel* makeLabel(QWidget* parent, int pixels, bool bold) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

}  // namespace

LyricsWindow::LyricsWindow(TfrmMain& frmMain, platform::Dialogs& dialogs)
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      frmMain_(frmMain),
      dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmLyrics"));
    setWindowTitle(tr("Tunelet <歌詞>"));
    setWindowIcon(programIcon());
    setFont(windowFont());
    setModal(false);
    // Closing the main window ends the program, this one open or not.
    setAttribute(Qt::WA_QuitOnClose, false);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kDefaultWidth, kDefaultHeight);

    lblTitle = makeLabel(this, windowFont().pixelSize(), true);
    lblTitle->setAccessibleName(tr("曲名"));
    lblLine = new LyricLine(this);
    QFont lineFont = lblLine->font();
    lineFont.setPixelSize(kLinePixels);
    lblLine->setFont(lineFont);
    lblLine->setAccessibleName(tr("歌詞"));
    lblNext = makeLabel(this, kNextPixels, false);
    lblNext->setAccessibleName(tr("次の行"));
    QPalette quieter = lblNext->palette();
    quieter.setColor(QPalette::WindowText, quieter.color(QPalette::PlaceholderText));
    lblNext->setPalette(quieter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(lblLine, 1);
    layout->addWidget(lblNext);

    wake_.setObjectName(QStringLiteral("wake"));
    wake_.setParent(this);
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    connect(&wake_, &QTimer::timeout, this, [this] {
        woken_ = true;
        follow();
    });
    // A new track (a start, Next, Back, the next in continuous play, a repeat), a stop or a
    // pause, a seek.
    const Transport& transport = frmMain_.transport();
    for (const auto changed : {&Transport::trackChanged, &Transport::statusChanged}) {
        connect(&transport, changed, this, &LyricsWindow::follow);
    }
    connect(&transport, &Transport::seeked, this, &LyricsWindow::follow);
}

void LyricsWindow::follow() {
    if (!isVisible()) {
        wake_.stop();
        return;
    }
    wake_.stop();
    const bool woken = std::exchange(woken_, false);
    const Transport& transport = frmMain_.transport();
    const std::optional<Track>& track = transport.track();
    if (!track) {
        lblTitle->clear();
        lblLine->showLine(tr("再生している曲はありません"), 0);
        lblNext->clear();
        return;
    }
    const media::FileTexts* texts = track->texts.get();
    // The song's own title where the file gives one; the window's name for it otherwise.
    lblTitle->setText(texts != nullptr && !texts->title.isEmpty() ? texts->title
                                                                  : track->displayName);
    if (texts == nullptr || texts->lyrics.empty()) {
        lblLine->showLine(tr("この曲には歌詞がありません"), 0);
        lblNext->clear();
        return;
    }
    const media::Lyrics& lyrics = texts->lyrics;
    const int positionMs = transport.positionMs();
    // Before the first line is sung, it waits unmarked.
    const int sung = lyrics.lineAt(positionMs);
    const auto shown = static_cast<std::size_t>(std::max(sung, 0));
    const auto& lines = lyrics.lines();
    lblLine->showLine(lines[shown].text, lyrics.sungLength(sung, positionMs));
    lblNext->setText(shown + 1 < lines.size() ? lines[shown + 1].text : QString());
    if (transport.playing()) {
        if (const std::optional<int> nextMs = lyrics.nextChangeAfter(positionMs)) {
            const int waitMs = *nextMs - positionMs;
            const bool early = woken && *nextMs == wokenFor_;
            wake_.start(std::max(1, early ? std::min(waitMs, kLookAgainMs) : waitMs));
            wokenFor_ = *nextMs;
        }
    }
}

void LyricsWindow::storePlace() {
    if (!isVisible()) {
        return;
    }
    const QRect place(framePlace(this), size());
    storedPlace_ = place;
    frmMain_.storeSettings({{setupkeys::kLyricsLeft, place.x()},
                            {setupkeys::kLyricsTop, place.y()},
                            {setupkeys::kLyricsWidth, place.width()},
                            {setupkeys::kLyricsHeight, place.height()}});
}

void LyricsWindow::setVisible(bool visible) {
    if (visible && !isVisible()) {
        setStayOnTop(this, frmMain_.front() == 1);
        if (storedPlace_) {
            move(storedPlace_->topLeft());
            resize(std::clamp(storedPlace_->width(), kMinimumWidth, kMaximumSide),
                   std::clamp(storedPlace_->height(), kMinimumHeight, kMaximumSide));
        } else {
            move(framePlace(&frmMain_));
        }
    }
    QDialog::setVisible(visible);
    follow();
}

void LyricsWindow::done(int result) {
    guarded(dialogs_, [this] { storePlace(); });
    QDialog::done(result);
}

}  // namespace tunelet
