/*
 * Checks that TColor packs its channels as 0x00BBGGRR, and that a system colour takes its value
 * from the application's palette.
 */
#include "platform/window/tcolor.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

TEST(TColor, KeepsRedInTheLowByte) {
    const TColor olive(128, 128, 0);
    EXPECT_EQ(olive.GetValue(), 0x00008080u);
    EXPECT_EQ(olive.Rgb(), 0x00008080u);
    EXPECT_EQ(olive.ToQColor(), QColor(128, 128, 0));
    EXPECT_EQ(TColor::FromQColor(QColor(1, 2, 3)).GetValue(), 0x00030201u);
    EXPECT_FALSE(olive.IsSysColor());
}

TEST(TColor, SystemColoursResolveThroughThePalette) {
    QPalette palette = QApplication::palette();
    // SysWindow is expected to follow the palette's Base role, so that is the one given an
    // unmistakable colour.
    palette.setColor(QPalette::Base, QColor(10, 20, 30));
    QApplication::setPalette(palette);
    const TColor window(TColor::SysWindow);
    EXPECT_TRUE(window.IsSysColor());
    EXPECT_EQ(window.Rgb(), TColor(10, 20, 30).GetValue());
}

} // namespace
