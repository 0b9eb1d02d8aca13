// The player as it starts, ending at its main window's first paint.
#include "app/application.h"
#include "firstpaint.h"
#include "windows/main/tfrmmain.h"

int main(int argc, char** argv) {
    return tunelet::runApplication(argc, argv, [](tunelet::TfrmMain& frmMain) {
        frmMain.installEventFilter(new QuitAtFirstPaint(&frmMain));
    });
}
