// A bare Qt Widgets program with the main window's controls, ending at its first paint: the
// yardstick for the player's start-up.
#include "firstpaint.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tunelet"));
    window.setFixedSize(225, 134);
    (new QLabel(QStringLiteral("ﾌｧｲﾙの名前"), &window))->setGeometry(2, 10, 81, 17);
    (new QLabel(QStringLiteral("ﾌｧｲﾙの場所"), &window))->setGeometry(2, 33, 81, 17);
    (new QComboBox(&window))->setGeometry(88, 8, 129, 20);
    (new QLineEdit(&window))->setGeometry(88, 32, 129, 20);
    (new QSlider(Qt::Horizontal, &window))->setGeometry(0, 56, 225, 17);
    // Buttons placed in the panel use its coordinates: y = 5 there is y = 74 in the window.
    auto* panel = new QFrame(&window);
    panel->setGeometry(0, 69, 225, 47);
    const char* captions[] = {"", "", "", "", "&Find", "&Open", "&Clear", "&Setup", "&Exit"};
    int i = 0;
    // Starts run from x = 8 to 8 + 23 * 8 = 192, closer than the 41-pixel width, so each later
    // button covers part of the one before.
    for (const char* caption : captions) {
        (new QPushButton(QString::fromLatin1(caption), panel))->setGeometry(8 + 23 * i, 5, 41, 17);
        ++i;
    }
    for (int p = 0; p < 3; ++p) {
        (new QLabel(&window))->setGeometry(p * 75, 115, 75, 19);
    }
    // Must be in place before show(), or the first paint could pass unseen; the filter calls _exit
    // there, so no destructor runs.
    window.installEventFilter(new QuitAtFirstPaint(&window));
    window.show();
    return QApplication::exec();
}
