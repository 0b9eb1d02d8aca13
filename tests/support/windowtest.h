#pragma once

#include "support/windowfixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tunelet::testing {

// A test on the shown windows with a folder of music of its own.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { w.show(); }

    QByteArray list(const QString& name, int lengthMs) {
        return w.listWav(music.path(), name, lengthMs);
    }
    void advance(int ms) { w.advance(ms); }
    TfrmMain& m() { return w.main(); }
    [[nodiscard]] const MainControls& ui() const { return w.ui(); }
    Transport& t() { return w.transport(); }

    Windows w;
    QTemporaryDir music;
};

}  // namespace tunelet::testing
