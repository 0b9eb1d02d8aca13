#include "windows/main/tfrmmain.h"

#include "engine/audiooutput.h"
#include "engine/mediaplayer.h"
#include "platform/dialogs.h"
#include "windows/common/accessibles.h"
#include "windows/common/afterfirstpaint.h"
#include "windows/common/announcer.h"
#include "windows/common/guard.h"
#include "windows/common/labelledcombobox.h"
#include "windows/common/mediaglyphs.h"
#include "windows/common/plaintooltip.h"
#include "windows/common/statusbar.h"
#include "windows/common/trackbar.h"
#include "windows/common/windowstyle.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tunelet {

namespace {

constexpr int kClientWidth = 225;
constexpr int kClientHeight = 134;
constexpr int kItemHeight = 12;  // of the drop-down's list, for the face it was drawn for
constexpr int kGlyphSize = 12;

// Every item of the drop-down's list is one height: the design's, or as much as the font needs
// to show every glyph whole (an underscore sits below the baseline), whatever the scale.
class FontHighItems : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(),
                std::max(kItemHeight, option.fontMetrics.height())};
    }
};

// The drop-down's list opens as a plain list, not as a menu: a menu is made as wide as its
// widest item, and measuring every name of a list of a whole volume held the window for most of
// a second.
class PlainListPopup : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_ComboBox_Popup) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// The parent owns the button. Screen readers get the caption without its mnemonic mark, so "&Find"
// is announced as "Find"; a button without a caption is announced by its hint instead.
QPushButton* makeButton(QWidget* parent, const QString& caption, const QString& hint) {
    auto* button = new QPushButton(caption, parent);
    button->setToolTip(hint);
    button->setAccessibleName(caption.isEmpty() ? hint : QString(caption).remove(QLatin1Char('&')));
    button->setAccessibleDescription(hint);
    button->setAutoDefault(true);  // Enter presses the button that has the focus, as Space does
    return button;
}

// The empty caption makes makeButton use the hint as the accessible name. The button has no
// picture yet: showGlyphs sets it once all four transport buttons exist.
QPushButton* makeGlyphButton(QWidget* parent, const QString& hint) {
    QPushButton* button = makeButton(parent, QString(), hint);
    button->setIconSize(QSize(kGlyphSize, kGlyphSize));
    return button;
}

// Right clicks anywhere belong to the window's pop-up menu, not to the controls' own menus.
void leaveRightClicksToWindow(QWidget* parent) {
    // The search goes down through all levels but finds just the children that exist now, so a
    // widget created later needs another call. With NoContextMenu a child leaves the event
    // unhandled and Qt passes it up the parents to the window.
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        child->setContextMenuPolicy(Qt::NoContextMenu);
    }
}

// A disabled button keeps the mouse to itself, right clicks included, so that no click falls
// through it; this hands its right clicks on to the window.
class DisabledButtonsRightClicks : public QObject {
  public:
    // The window is also the QObject parent, so the filter is deleted with it. Buttons added after
    // this point are not watched.
    explicit DisabledButtonsRightClicks(QWidget* window) : QObject(window), window_(window) {
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            button->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* button = qobject_cast<QWidget*>(watched);
        // Enabled buttons need no help here: their NoContextMenu policy already lets the event
        // travel up to the window.
        if (event->type() != QEvent::ContextMenu || button == nullptr || button->isEnabled()) {
            return false;
        }
        const auto* click = static_cast<QContextMenuEvent*>(event);
        // The event's local position is relative to the button, so it is worked out again for the
        // window from the global one. Returning true afterwards ends the event at the button, so
        // the window gets it once.
        QContextMenuEvent forwarded(click->reason(), window_->mapFromGlobal(click->globalPos()),
                                    click->globalPos(), click->modifiers());
        QCoreApplication::sendEvent(window_, &forwarded);
        return true;
    }

  private:
    QWidget* window_;
};

}  // namespace

TfrmMain::TfrmMain(MainWindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      cboFileName(new LabelledComboBox(this)),
      services_(std::move(services)),
      // The drop-down's own list waits for the first entry: an empty list is never shown.
      trackList_(cboFileName, [this] { buildFileList(); }) {
    if (!services_.sleepMs) {
        services_.sleepMs = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    }
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tunelet"));
    setWindowIcon(programIcon());
    setFont(windowFont());
    setAttribute(Qt::WA_AlwaysShowToolTips);
    installAccessibles();
    buildControls();
    buildPopupMenu();
    nameControls();
    transport_.setPlayer(mpPlayer);
    move(kDesignLeft, kDesignTop);
    run(&TfrmMain::FormCreate, this);
    connectHandlers();
    connectKeys();
    idleAttached_ = true;
}

// One call drops all of the player's connections to this window: notify and both SoundFont
// signals.
TfrmMain::~TfrmMain() {
    // The player goes with the window's children and reports a play it cuts short; by then this
    // window can no longer take the notice.
    mpPlayer->disconnect(this);
}

// Only the pointers are kept; the destructor does not delete the windows. Both pointers are null
// until this has been called.
void TfrmMain::setSecondaryWindows(TfrmSetup* setup, TfrmAbout* about) {
    setupWindow_ = setup;
    aboutWindow_ = about;
}

void TfrmMain::buildControls() {
    Label1 = makeCaptionLabel(this, tr("ﾌｧｲﾙの名前"));
    Label2 = makeCaptionLabel(this, tr("ﾌｧｲﾙの場所"));

    announcer_ = new Announcer(this);
    // The drop-down, made with the list in the constructor, says the user's item through it.
    static_cast<LabelledComboBox*>(cboFileName)->speakThrough(announcer_);
    cboFileName->setAccessibleName(Label1->text());
    Label1->setBuddy(cboFileName);

    txtFilePath = new QLineEdit(this);
    txtFilePath->setReadOnly(true);
    txtFilePath->setCursor(Qt::ArrowCursor);
    txtFilePath->setAccessibleName(Label2->text());
    Label2->setBuddy(txtFilePath);

    tkbPosition = new TrackBar(this);
    tkbPosition->setAccessibleName(tr("再生位置"));
    tkbPosition->speakThrough(announcer_);
    // Their hints carry file and folder names.
    for (QWidget* named : {static_cast<QWidget*>(cboFileName), static_cast<QWidget*>(txtFilePath),
                           static_cast<QWidget*>(tkbPosition)}) {
        showToolTipAsPlainText(named);
    }

    pnlCommand = new QFrame(this);
    pnlCommand->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlCommand->setLineWidth(2);
    pnlCommand->setAccessibleName(tr("操作"));
    cmdBack = makeGlyphButton(pnlCommand, tr("前の曲"));
    cmdPlay = makeGlyphButton(pnlCommand, tr("再生"));
    cmdNext = makeGlyphButton(pnlCommand, tr("次の曲"));
    cmdStop = makeGlyphButton(pnlCommand, tr("停止"));
    // Unless a theme may have them, the style would search it (the generic one takes milliseconds)
    // only to give Qt's own glyphs: those are read straight away.
    showGlyphs(iconThemeMayHoldMediaGlyphs());
    cmdFind = makeButton(pnlCommand, tr("&Find"), tr("ファイルの検索"));
    cmdOpen = makeButton(pnlCommand, tr("&Open"), tr("ファイルを開く"));
    cmdClear = makeButton(pnlCommand, tr("&Clear"), tr("曲リストの初期化"));
    cmdSetup = makeButton(pnlCommand, tr("&Setup"), tr("設定"));
    cmdExit = makeButton(pnlCommand, tr("&Exit"), tr("終わり"));
    cmdStop->setGeometry(169, 5, 41, 17);  // FormCreate widens it to 49

    sbInfo = new StatusBar(
        {StatusBar::PanelSpec{189, Qt::AlignLeft}, StatusBar::PanelSpec{18, Qt::AlignRight},
         StatusBar::PanelSpec{50, Qt::AlignLeft}},
        this);
    sbInfo->setGeometry(0, 115, 225, 19);
    sbInfo->setAccessibleName(tr("状態"));
    sbInfo->panel(0)->setAccessibleName(tr("メッセージ"));
    sbInfo->panel(1)->setAccessibleName(tr("連続再生"));
    sbInfo->panel(2)->setAccessibleName(tr("リピート"));

    mpPlayer = new media::MediaPlayer(std::move(services_.audioOutput), this);

    tmrTime = new QTimer(this);
    tmrTime->setInterval(500);

    //: Pairs of a name shown and its patterns (parted by ";"), all parted by "|".
    opdFileOpen.Filter = tr("MIDI ﾌｧｲﾙ (*.mid)|*.mid;*.midi;*.kar;*.rmi|WAV ﾌｧｲﾙ (*.wav)|*.wav");

    leaveRightClicksToWindow(this);
    new DisabledButtonsRightClicks(this);
}

void TfrmMain::buildFileList() {
    // The view first: a size policy set before it would build the box's default view, only to
    // have it replaced.
    auto* listView = new QListView(cboFileName);
    listView->setUniformItemSizes(true);
    cboFileName->setView(listView);
    cboFileName->setItemDelegate(new FontHighItems(cboFileName));
    // On the application's own style, so that the box looks as every other control does.
    auto* popupStyle = new PlainListPopup(QApplication::style()->name());
    popupStyle->setParent(cboFileName);
    cboFileName->setStyle(popupStyle);
    // Measuring every item of a long list would make showing the box take seconds.
    cboFileName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    leaveRightClicksToWindow(cboFileName);
}

// Each button gets Qt's own glyph, or the style's icon if askStyle is set or a needed picture
// cannot be added. At a ratio of 1.0 a glyph covers 12 pixels and the 16-pixel picture is enough,
// so the 32-pixel one is put off. At 1.5 it covers 18 and needs the larger picture at once. The
// test is simply "above 1.0", so 1.25 (15 pixels) also loads both now.
void TfrmMain::showGlyphs(bool askStyle) {
    const std::pair<QPushButton*, QStyle::StandardPixmap> glyphs[] = {
        {cmdBack, QStyle::SP_MediaSkipBackward},
        {cmdPlay, QStyle::SP_MediaPlay},
        {cmdNext, QStyle::SP_MediaSkipForward},
        {cmdStop, QStyle::SP_MediaStop},
    };
    // Drawn 12 pixels high, a glyph takes the 16-pixel picture unless the screen scales by more
    // than 4/3: the larger one can wait behind the first paint on an unscaled screen.
    const QList<QScreen*> screens = QGuiApplication::screens();
    // One scaled screen among several is enough to load the large pictures straight away.
    const bool scaled = std::any_of(screens.cbegin(), screens.cend(),
                                    [](const QScreen* s) { return s->devicePixelRatio() > 1.0; });
    bool largeLater = false;
    for (const auto& [button, glyph] : glyphs) {
        QIcon icon;
        // When the 16-pixel picture was added but the 32-pixel one fails, the half-filled icon is
        // dropped and the style's takes its place.
        if (askStyle || !addQtMediaGlyph(icon, glyph, 16) ||
            (scaled && !addQtMediaGlyph(icon, glyph, 32))) {
            icon = style()->standardIcon(glyph);
        } else {
            largeLater = largeLater || !scaled;
            icon = inkedGlyph(icon, button->palette());
        }
        button->setIcon(icon);
    }
    if (!largeLater) {
        return;
    }
    // The callback runs after this function has returned, so it captures the glyph table by copy.
    new AfterFirstPaint(
        this,
        [this, glyphs] {
            for (const auto& [button, glyph] : glyphs) {
                // Starts from the icon already on the button, so the 16-pixel picture is kept and
                // the larger one joins it. If that fails, the style's icon replaces both.
                QIcon icon = button->icon();
                icon = addQtMediaGlyph(icon, glyph, 32) ? inkedGlyph(icon, button->palette())
                                                        : style()->standardIcon(glyph);
                button->setIcon(icon);
            }
        },
        this);
}

void TfrmMain::buildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    auto item = [this](const QString& caption, bool checkable) {
        QAction* action = PopupMenu1->addAction(caption);
        action->setCheckable(checkable);
        return action;
    };
    cmdContinue = item(tr("連続再生 (&N)"), true);
    cmdAllRepeat = item(tr("全曲ﾘﾋﾟｰﾄ再生 (&A)"), true);
    cmdRepeat = item(tr("一曲ﾘﾋﾟｰﾄ再生 (&R)"), true);
    cmdLoops = item(tr("ループ再生 (&O)"), true);
    N3 = PopupMenu1->addSeparator();
    cmdChangeName = item(tr("この曲の名を変更 (&F)"), false);
    cmdDelete = item(tr("この曲を削除する (&D)"), false);
    cmdExport = item(tr("この曲を書き出す (&W)…"), false);
    N1 = PopupMenu1->addSeparator();
    cmdLyrics = item(tr("歌詞 (&L)"), false);
    N4 = PopupMenu1->addSeparator();
    cmdSetup2 = item(tr("設定 (&S)"), false);
    cmdVolume = item(tr("ﾎﾞﾘｭｰﾑｺﾝﾄﾛｰﾙ (&V)"), false);
    N2 = PopupMenu1->addSeparator();
    cmdExit2 = item(tr("終了 (&E)"), false);
    cmdChangeName->setEnabled(false);
    cmdDelete->setEnabled(false);
    cmdExport->setEnabled(false);
}

void TfrmMain::nameControls() {
    const std::pair<QObject*, const char*> controls[] = {
        {Label1, "Label1"},
        {Label2, "Label2"},
        {cboFileName, "cboFileName"},
        {txtFilePath, "txtFilePath"},
        {tkbPosition, "tkbPosition"},
        {pnlCommand, "pnlCommand"},
        {cmdBack, "cmdBack"},
        {cmdPlay, "cmdPlay"},
        {cmdNext, "cmdNext"},
        {cmdStop, "cmdStop"},
        {cmdFind, "cmdFind"},
        {cmdOpen, "cmdOpen"},
        {cmdClear, "cmdClear"},
        {cmdSetup, "cmdSetup"},
        {cmdExit, "cmdExit"},
        {sbInfo, "sbInfo"},
        {mpPlayer, "mpPlayer"},
        {tmrTime, "tmrTime"},
        {PopupMenu1, "PopupMenu1"},
        {cmdContinue, "cmdContinue"},
        {cmdAllRepeat, "cmdAllRepeat"},
        {cmdRepeat, "cmdRepeat"},
        {cmdLoops, "cmdLoops"},
        {N3, "N3"},
        {cmdChangeName, "cmdChangeName"},
        {cmdDelete, "cmdDelete"},
        {cmdExport, "cmdExport"},
        {N1, "N1"},
        {cmdLyrics, "cmdLyrics"},
        {N4, "N4"},
        {cmdSetup2, "cmdSetup2"},
        {cmdVolume, "cmdVolume"},
        {N2, "N2"},
        {cmdExit2, "cmdExit2"},
    };
    for (const auto& [control, name] : controls) {
        control->setObjectName(QLatin1StringView(name));
    }
}

// With the size fixed, no layout is needed and each control gets absolute bounds. The status bar
// is not in the table: it keeps the place from buildControls, where 115 + 19 ends exactly at the
// client height of 134.
void TfrmMain::FormCreate(QObject* /*Sender*/) {
    setFixedSize(kClientWidth, kClientHeight);
    struct Bounds {
        QWidget* control;
        QRect rect;
    };
    // Each rectangle is x, y, width, height within the control's parent. The cmd buttons sit in
    // pnlCommand, so cmdBack at y 5 appears at 69 + 5 = 74 in the window. The first three buttons
    // of the top row touch: 15 + 49 = 64 and 64 + 49 = 113. A change to one width therefore moves
    // its neighbours.
    const Bounds bounds[] = {
        {Label1, {2, 10, 81, 17}},       {Label2, {2, 33, 81, 17}},
        {cboFileName, {88, 8, 129, 20}}, {txtFilePath, {88, 32, 129, 20}},
        {tkbPosition, {0, 56, 225, 17}}, {pnlCommand, {0, 69, 225, 47}},
        {cmdBack, {15, 5, 49, 17}},      {cmdPlay, {64, 5, 49, 17}},
        {cmdNext, {113, 5, 49, 17}},     {cmdStop, {169, 5, 49, 17}},
        {cmdFind, {8, 25, 41, 17}},      {cmdOpen, {49, 25, 41, 17}},
        {cmdClear, {90, 25, 41, 17}},    {cmdSetup, {131, 25, 41, 17}},
        {cmdExit, {176, 25, 41, 17}},
    };
    for (const Bounds& b : bounds) {
        b.control->setGeometry(b.rect);
    }
}

void TfrmMain::connectHandlers() {
    auto onClick = [this](QPushButton* button, void (TfrmMain::*handler)(QObject*)) {
        connect(button, &QPushButton::clicked, this,
                [this, button, handler] { run(handler, button); });
    };
    auto onTrigger = [this](QAction* action, void (TfrmMain::*handler)(QObject*)) {
        connect(action, &QAction::triggered, this,
                [this, action, handler] { run(handler, action); });
    };
    onClick(cmdBack, &TfrmMain::cmdBackClick);
    onClick(cmdPlay, &TfrmMain::cmdPlayClick);
    onClick(cmdNext, &TfrmMain::cmdNextClick);
    onClick(cmdStop, &TfrmMain::cmdStopClick);
    onClick(cmdFind, &TfrmMain::cmdFindClick);
    onClick(cmdOpen, &TfrmMain::cmdOpenClick);
    onClick(cmdClear, &TfrmMain::cmdClearClick);
    onClick(cmdSetup, &TfrmMain::cmdSetupClick);
    onClick(cmdExit, &TfrmMain::cmdExitClick);
    onTrigger(cmdContinue, &TfrmMain::cmdContinueClick);
    onTrigger(cmdAllRepeat, &TfrmMain::cmdAllRepeatClick);
    onTrigger(cmdRepeat, &TfrmMain::cmdRepeatClick);
    onTrigger(cmdChangeName, &TfrmMain::cmdChangeNameClick);
    onTrigger(cmdDelete, &TfrmMain::cmdDeleteClick);
    onTrigger(cmdLyrics, &TfrmMain::cmdLyricsClick);
    onTrigger(cmdLoops, &TfrmMain::cmdLoopsClick);
    onTrigger(cmdExport, &TfrmMain::cmdExportClick);
    onTrigger(cmdSetup2, &TfrmMain::cmdSetupClick);
    onTrigger(cmdVolume, &TfrmMain::cmdVolumeClick);
    onTrigger(cmdExit2, &TfrmMain::cmdExitClick);
    connect(cboFileName, &QComboBox::activated, this,
            [this] { run(&TfrmMain::cboFileNameChange, cboFileName); });
    connect(tkbPosition, &TrackBar::userMoved, this,
            [this] { run(&TfrmMain::tkbPositionChange, tkbPosition); });
    connect(mpPlayer, &media::MediaPlayer::notify, this,
            [this] { run(&TfrmMain::mpPlayerNotify, mpPlayer); });
    connect(mpPlayer, &media::MediaPlayer::failed, this, [this](const QString& message) {
        // The play is over: the window says so, as after Stop, before the box tells why.
        runGuarded([this] {
            if (intPlayState == 1) {
                showStopped();
            }
        });
        services_.dialogs->showError(errorBoxText(message));
    });
    connect(mpPlayer, &media::MediaPlayer::soundFontChanged, this,
            [this](const QByteArray& path) { runGuarded([&] { soundFontTaken(path); }); });
    connect(mpPlayer, &media::MediaPlayer::soundFontFailed, this,
            [this](const QByteArray& /*path*/, const QString& message) {
                services_.dialogs->showError(errorBoxText(message));
            });
    connect(tmrTime, &QTimer::timeout, this, [this] { run(&TfrmMain::tmrTimeTimer, tmrTime); });

    // The intents of callers from outside run the handlers a click runs, without a sender.
    const std::pair<void (Transport::*)(), Handler> requests[] = {
        {&Transport::playRequested, &TfrmMain::cmdPlayClick},
        {&Transport::pauseRequested, &TfrmMain::pauseTrack},
        {&Transport::resumeRequested, &TfrmMain::resumeTrack},
        {&Transport::stopRequested, &TfrmMain::cmdStopClick},
        {&Transport::nextRequested, &TfrmMain::cmdNextClick},
        {&Transport::previousRequested, &TfrmMain::cmdBackClick},
        {&Transport::exitRequested, &TfrmMain::cmdExitClick},
    };
    for (const auto& [request, handler] : requests) {
        connect(&transport_, request, this, [this, command = handler] { run(command); });
    }
    connect(&transport_, &Transport::positionRequested, this, &TfrmMain::movePositionBar);
    connect(&transport_, &Transport::filesRequested, this,
            [this](const QList<QByteArray>& paths) { openFiles(paths, FirstPlays::Always); });
    connect(&transport_, &Transport::raiseRequested, this, &TfrmMain::raiseWindow);
    connect(&transport_, &Transport::loopRequested, this,
            [this](Loop wanted) { runGuarded([&] { setLoop(wanted); }); });
    connect(&transport_, &Transport::volumeRequested, this, [this](double linear) {
        runGuarded([&] { setVolume(static_cast<int>(std::lround(linear * kFullVolume))); });
    });

    // A track that starts is told to screen readers once, whatever has the focus, as the status
    // line shows it: the model says so once per command, however the track came to start.
    connect(&transport_, &Transport::trackChanged, this, [this] {
        const QString shown = sbInfo->panelText(0);
        if (transport_.playing() && transport_.track() && !shown.isEmpty()) {
            announcer_->say(shown);
        }
    });
}

void TfrmMain::connectKeys() {
    // Shift+F10 opens the pop-up menu as the Menu key does, at the control with the focus.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        QWidget* focus = focusWidget() != nullptr ? focusWidget() : this;
        // Where the Menu key puts it: at the text cursor, or amid the control; a long path's
        // cursor can lie past the field's end.
        QPoint at = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        if (!focus->rect().contains(at)) {
            at = focus->rect().center();
        }
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
        QCoreApplication::sendEvent(focus, &menu);
    });
    // The media keys, pressed on this window, do what the desktop's media controls do. Most
    // keyboards' one play/pause key is Play, which desktops take as play-pause: so here too.
    const std::pair<Qt::Key, bool (Transport::*)()> mediaKeys[] = {
        {Qt::Key_MediaPlay, &Transport::playPause},
        {Qt::Key_MediaTogglePlayPause, &Transport::playPause},
        {Qt::Key_MediaPause, &Transport::pause},
        {Qt::Key_MediaStop, &Transport::stop},
        {Qt::Key_MediaNext, &Transport::next},
        {Qt::Key_MediaPrevious, &Transport::previous},
    };
    for (const auto& [key, intent] : mediaKeys) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this,
                [this, press = intent] { (void)(transport_.*press)(); });
    }
}

void TfrmMain::raiseWindow() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TfrmMain::setVisible(bool visible) {
    // Hiding the window before its first showing leaves the flag alone, because the test of
    // visible comes first. The flag is set before FormShow runs, so a further show from within it
    // does not start it again.
    if (visible && !std::exchange(shownOnce_, true)) {
        run(&TfrmMain::FormShow, this);
        // The idle handler: the first moment the event queue has nothing else to do.
        QTimer::singleShot(0, this, [this] { run(&TfrmMain::AppIdle, nullptr); });
    }
    QWidget::setVisible(visible);
}

void TfrmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Qt sends this event both when the window gains and when it loses activation;
    // isActiveWindow() lets just the gain through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        run(&TfrmMain::FormActivate, this);
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // run() shows an error box for what escapes FormClose and then returns, so accept() below is
    // reached either way.
    run(&TfrmMain::FormClose, this);
    // Closing goes on even when the place could not be stored: a window that cannot close traps
    // the user.
    event->accept();
}

// Clicks passed up by enabled controls and those forwarded from disabled buttons both end here.
// The global position is right for either, whichever widget was clicked. popup() returns at once;
// the chosen command arrives later through the connections to triggered().
void TfrmMain::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->popup(event->globalPos());
}

}  // namespace tunelet
